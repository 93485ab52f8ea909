#pragma once
// A one-line text entry field over a stretchable background picture, with a
// caret, a selection, a character limit and three colours.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <string>

#include "framework/gui/CFont.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/CIntVector.h"
#include "framework/gui/CWidgetComposition.h"
#include "platform/Color.h"

namespace kv::gui {

// The toolkit has no keyboard focus: every enabled widget gets the keys, and
// a field acts on them only while it is active. A click inside activates it,
// a click or release outside deactivates it, unless it is forced active.
// Reports to its parent, with itself as the source: "activated" whenever the
// active flag changes (either way) and "text_changed" whenever the text
// changes by typing, deleting or SetText.
//
// Text is code-page bytes; printable means 33 to 126 (isgraph in the "C"
// locale), so no byte above 127 can be typed.
class CEditWidget : public CWidgetComposition {
public:
    enum Colors : int32_t {
        color_text = 0,
        color_selected_text = 1,
        color_selection = 2,
    };

    // Sized to the picture's width and the font's height plus its descent (the
    // picture's height without a font).
    CEditWidget(const std::string& text, const CImage& back, const CFont& font, const CInsets<float>& insets,
                const std::string& name, int layer);
    explicit CEditWidget(const CLoader::CTemplate* t);
    // For archive loading: no picture, no colours.
    CEditWidget();

    // Does nothing while forced active. "activated" comes before the change;
    // deactivating also ends a drag selection and clears the selection.
    void Activate(bool active);
    bool IsActive() const { return mActive; }
    bool IsForceActive() const { return mForceActive; }
    // Reports "text_changed". The caret and the selection are kept where they
    // were, but never past the end of the new text.
    void SetText(const std::string& text);
    const std::string& GetText() const { return mText; }
    // Both ends clamped to the text and ordered; the caret moves to b when it
    // is at neither end.
    void SelectText(int a, int b);
    int GetSelectionStart() const { return mSelectionStart; }
    int GetSelectionEnd() const { return mSelectionEnd; }
    // Clamped to the text; restarts the blink. The selection stays.
    void SetCaret(int position);
    int GetCaret() const { return mCaret; }
    float GetCaretTime() const { return mCaretTime; }
    // -1 left, 0 centre, 1 right.
    void SetJustification(int justification);
    int GetJustification() const { return mJustification; }
    // Any index is accepted; a missing one reads as opaque black.
    void SetColor(int index, const Sexy::Color& color);
    const Sexy::Color& GetColor(int index);
    // 0: no limit.
    void SetMaxChars(unsigned maxChars) { mMaxChars = maxChars; }
    unsigned GetMaxChars() const { return mMaxChars; }
    const CInsets<float>& GetInsets() const { return mInsets; }
    const CFont& GetFont() const { return mFont; }
    const boost::shared_ptr<CImageWidget>& GetBack() const { return mBack; }
    // The left end and the baseline of the text inside the widget.
    const CIntVector& GetTextPosition() const { return mTextPosition; }
    bool IsHovering() const { return mHovering; }
    bool IsSelecting() const { return mSelecting; }

    // The caret index for a pointer x in the parent's coordinates: after a
    // character only when at least 5 pixels right of its middle.
    int HitTest(int x) const;
    // Reports "text_changed", then lays the text out again.
    void TextChanged();
    // Places the text by the justification and stands it on the inner bottom edge.
    void LayoutText();

    void Draw(Sexy::Graphics* g) override;
    // Runs the caret's 700 ms blink while active.
    void Update(float dt) override;
    const std::string& GetTypeId() const override;
    void Resize(float width, float height) override;
    void KeyChar(char ch, int mods) override;
    void KeyDown(int key, int mods) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    bool MouseDown(int x, int y, int button, int mods) override;
    void MouseUp(int x, int y, int button) override;
    void LoadTemplate(const CLoader::CTemplate& t) override;

private:
    friend class boost::serialization::access;

    bool HasSelection() const { return mSelectionStart < mSelectionEnd; }
    int Length() const { return static_cast<int>(mText.size()); }
    int ClampToText(int position) const;
    // Keeps every index within the text, so no draw or key reads past it.
    void ClampIndexes();
    // The selection grows or shrinks with a caret move when shift is held,
    // and collapses onto it otherwise.
    void Extend(int oldCaret, int oldStart, bool shift);
    // Erases the selection, leaving the caret at its start.
    void EraseSelection();
    void SetBack(const CImage& picture);
    void ResetColors();
    int TextWidth(int count) const;

    // The one field list, in archive order, for both directions; `Self` is
    // const when saving.
    template <class Archive, class Self>
    static void SerializeFields(Archive& ar, Self& self) {
        ar & boost::serialization::base_object<CWidgetComposition>(self);
        ar & self.mText;
        ar & self.mTextPosition;
        ar & self.mJustification;
        ar & self.mFont;
        ar & self.mBack;
        ar & self.mActive;
        ar & self.mCaret;
        ar & self.mCaretTime;
        ar & self.mSelectionStart;
        ar & self.mSelectionEnd;
        ar & self.mColors;
        ar & self.mHovering;
        ar & self.mMaxChars;
        ar & self.mInsets;
        ar & self.mForceActive;
        ar & self.mSelecting;
    }
    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        SerializeFields(ar, *this);
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        SerializeFields(ar, *this);
        // A damaged save must not leave indexes that reach past the text.
        ClampIndexes();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    std::string mText;
    CIntVector mTextPosition;
    int32_t mJustification = -1;
    CFont mFont;
    boost::shared_ptr<CImageWidget> mBack;
    CInsets<float> mInsets;
    bool mActive = false;
    bool mForceActive = false;
    int32_t mCaret = 0;
    float mCaretTime = 0;
    int32_t mSelectionStart = 0;
    int32_t mSelectionEnd = 0;
    uint32_t mMaxChars = 0;
    bool mHovering = false;
    bool mSelecting = false;
    std::map<int32_t, Sexy::Color> mColors;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CEditWidget, "kv::gui::CEditWidget")
