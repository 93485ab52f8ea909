#pragma once
// A vertical list of one-line texts over a background picture, with a scroll
// bar on the right when the lines do not fit.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/gui/CFont.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CScrollWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "platform/Color.h"

namespace kv::gui {

// The pointer highlights the line under it and a click selects one, which is
// reported to the parent as "line_selected" (source: the list). The lines are
// labels the list draws and hit-tests itself, not children; the background
// and the scroll bar are children.
//
// The selected and hovered lines are -1 or a valid index at all times, and
// the text offset always follows the scroll bar's value, so removing or
// clearing lines never leaves the list pointing at a line that is gone or
// scrolled past its last line.
class CListWidget : public CWidgetComposition {
public:
    enum Colors : int32_t {
        text_normal = 0,
        text_selected = 1,
        text_over = 2,
        selection = 3,
    };

    explicit CListWidget(const CLoader::CTemplate* t);
    // For archive loading: no parts and no colours.
    CListWidget();

    // Nothing without a framework font.
    void AddLine(const std::string& text);
    int EnumLines() const { return static_cast<int>(mLines.size()); }
    // Throws std::out_of_range for an index at or past the end.
    std::string GetLine(unsigned index) const;
    // An index at or past the end is ignored.
    void SetLine(unsigned index, const std::string& text);
    // The first line whose text is exactly that; -1 when none.
    int FindLine(const std::string& text) const;
    // Ignored past the end; otherwise reports "line_selected" to the parent.
    void SelectLine(unsigned index);
    int SelectedLine() const { return mSelectedLine; }
    int HoveredLine() const { return mHoveredLine; }
    // Ignored past the end. The lines below move up and the indexes stay, so
    // a removed selected line passes the selection to the line now in its
    // place. An index left past the end goes to the new last line (when the
    // removed line was the selected one, with "line_selected"), or to none
    // when the list is empty.
    void RemoveLine(unsigned index);
    void ClearLines();
    // -1 left, 0 centre, 1 right; passed to every line.
    void SetJustification(int justification);
    int GetJustification() const { return mJustification; }
    // Colour indices beyond this are refused, as the hyperlink's are: nothing
    // needs them, and a large number from a script would ask for gigabytes.
    static constexpr unsigned kMaxColorIndex = 255;
    // Grows the colours with opaque black up to the index. Lines take the new
    // colour at their next refresh. Throws std::out_of_range past
    // kMaxColorIndex.
    void SetColor(unsigned index, const Sexy::Color& color);
    const std::vector<Sexy::Color>& GetColors() const { return mColors; }

    const boost::shared_ptr<CScrollWidget>& GetScrollBar() const { return mScrollBar; }
    const boost::shared_ptr<CImageWidget>& GetBackground() const { return mBackground; }
    const std::vector<boost::shared_ptr<CLabelWidget>>& GetLines() const { return mLines; }
    const CFont& GetFont() const { return mFont; }
    const CInsets<float>& GetInsets() const { return mInsets; }
    bool IsHovering() const { return mHovering; }
    float GetTextOffset() const { return mTextOffset; }
    // The font's line spacing; 0 without a font.
    float GetLineHeight() const;
    // The list less the insets and the scroll bar's column, in the list's
    // own coordinates.
    Sexy::FRect GetTextArea() const;

    void Draw(Sexy::Graphics* g) override;
    const std::string& GetTypeId() const override;
    // w is the width of the background and the text; the scroll bar's
    // column is added to it.
    void Resize(float width, float height) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    bool MouseDown(int x, int y, int button, int mods) override;
    void MouseUp(int x, int y, int button) override;
    void MouseWheel(int delta) override;
    void LoadTemplate(const CLoader::CTemplate& t) override;
    // "value_changed" from the own scroll bar scrolls the lines.
    void OnAction(const std::string& action, CBaseWidget* source) override;

private:
    friend class boost::serialization::access;

    float ScrollBarWidth() const;
    // Shows the scroll bar only when the lines do not fit, and keeps the text
    // offset where the bar's value says.
    void UpdateScrollBar();
    void LayoutLines();
    // Hover wins over selection.
    void RefreshColors();
    const Sexy::Color& ColorAt(int index) const;
    // The first line under a point in the parent's coordinates, or -1.
    int LineAt(int x, int y) const;
    // Inside the list and left of the scroll bar's column.
    bool InTextColumn(int x, int y) const;
    // The hover after a move or release; the cursor request only for a move.
    void TrackHover(int x, int y, bool requestCursor);
    void RemoveParts();
    // Keeps the line indexes valid after damaged input.
    void ClampIndexes();

    // The one field list, in archive order, for both directions; `Self` is
    // const when saving.
    template <class Archive, class Self>
    static void SerializeFields(Archive& ar, Self& self) {
        ar & boost::serialization::base_object<CWidgetComposition>(self);
        ar & self.mScrollBar;
        ar & self.mBackground;
        ar & self.mFont;
        ar & self.mLines;
        ar & self.mColors;
        ar & self.mInsets;
        ar & self.mHovering;
        ar & self.mJustification;
        ar & self.mSelectedLine;
        ar & self.mHoveredLine;
        ar & self.mTextOffset;
    }
    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        SerializeFields(ar, *this);
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        SerializeFields(ar, *this);
        ClampIndexes();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    boost::shared_ptr<CScrollWidget> mScrollBar;
    boost::shared_ptr<CImageWidget> mBackground;
    CFont mFont;
    std::vector<boost::shared_ptr<CLabelWidget>> mLines;
    std::vector<Sexy::Color> mColors;
    CInsets<float> mInsets;
    bool mHovering = false;
    int32_t mJustification = -1;
    int32_t mSelectedLine = -1;
    int32_t mHoveredLine = -1;
    float mTextOffset = 0;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CListWidget, "kv::gui::CListWidget")
