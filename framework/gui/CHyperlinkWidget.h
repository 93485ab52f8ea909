#pragma once
// A clickable underlined text: one caption whose colour follows the pointer.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/gui/CFont.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "platform/Color.h"

namespace kv::gui {

// Only the caption's rectangle reacts to the pointer. Releasing on the
// caption after pressing there reports "pressed" to the parent.
class CHyperlinkWidget : public CWidgetComposition {
public:
    // Colour states, the indices of the colours.
    enum ColorStates : int32_t { color_normal = 0, color_over = 1, color_pressed = 2 };
    // Colour indices beyond this are refused: nothing needs them, and a
    // negative number from a script would otherwise ask for gigabytes.
    static constexpr unsigned kMaxColorIndex = 255;

    // Shows a black caption until colours are set.
    CHyperlinkWidget(const CFont& font, const std::string& text, const std::string& name, int layer);
    explicit CHyperlinkWidget(const CLoader::CTemplate* t);
    // For archive loading: no colours, no caption.
    CHyperlinkWidget();

    // Grows the list with opaque black as needed; the caption shows the new
    // colour at the next change of colour state. Throws std::out_of_range
    // past kMaxColorIndex.
    void SetColor(unsigned index, const Sexy::Color& color);
    // Opaque black for an index that has no colour.
    Sexy::Color GetColor(unsigned index) const;
    size_t GetColorCount() const { return mColors.size(); }
    // Where the caption sits horizontally: -1 left, 0 centre, 1 right.
    void SetJustification(int justification);
    int GetJustification() const { return mJustification; }
    void SetColorState(int state);
    int GetColorState() const { return mColorState; }
    // Moves the caption inside the widget by the justification, centred vertically.
    void PlaceLabel();
    const boost::shared_ptr<CLabelWidget>& GetLabel() const { return mLabel; }
    bool IsHovering() const { return mHovering; }

    void Draw(Sexy::Graphics* g) override;
    const std::string& GetTypeId() const override;
    // Never smaller than the caption.
    void Resize(float width, float height) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    bool MouseDown(int x, int y, int button, int mods) override;
    void MouseUp(int x, int y, int button) override;
    void LoadTemplate(const CLoader::CTemplate& t) override;

    // Process-wide: hyperlinks outline their bounds in green ("show_rect").
    static void SetShowRect(bool show);
    static bool GetShowRect();

private:
    friend class boost::serialization::access;

    bool OnCaption(int x, int y) const;
    void ShowColor(int index);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CWidgetComposition>(*this);
        ar & mColors;
        ar & mLabel;
        ar & mColorState;
        ar & mJustification;
        ar & mHovering;
    }

    std::vector<Sexy::Color> mColors;
    boost::shared_ptr<CLabelWidget> mLabel;
    int32_t mColorState = color_normal;
    int32_t mJustification = -1;
    bool mHovering = false;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CHyperlinkWidget, "kv::gui::CHyperlinkWidget")
