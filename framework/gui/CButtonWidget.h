#pragma once
// The toolkit's push button: four state pictures, one of them visible, and a
// centred one-line caption whose colour follows the state.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

#include "framework/gui/CFont.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "platform/Color.h"

namespace kv::gui {

// Reports to its parent through OnAction with itself as the source: "over"
// when the pointer enters, "down" on a press inside, "pressed" on a release
// inside after a press there, "disabled" on a press while in the disabled
// state. MouseDown never claims the click.
class CButtonWidget : public CWidgetComposition {
public:
    enum States : int32_t {
        normal = 0,
        over = 1,
        pressed = 2,
        disabled = 3,
        state_count = 4,
    };

    // The image is a strip of four columns: normal, over, pressed, disabled.
    CButtonWidget(const CImage& image, const CFont& font, const std::string& text, const std::string& name,
                  int layer);
    explicit CButtonWidget(const CLoader::CTemplate* t);
    // For archive loading: no caption, no pictures.
    CButtonWidget();

    // Shows the state's picture and caption colour; a value outside 0 to 3
    // changes nothing.
    void SetState(int state);
    int GetState() const { return mState; }
    // The disabled state, not the widget's own disabled flag: a disabled
    // button still gets input and answers a click with "disabled".
    void DisableButton(bool disable);
    // Fit mode 2 never resizes the button; 1 grows it to the right, 0 on
    // both sides, any other value to the left.
    void SetText(const std::string& text, int fitMode);
    void SetInsets(const CInsets<float>& insets);
    const CInsets<float>& GetInsets() const { return mInsets; }
    void SetHoverCursor(bool hoverCursor) { mHoverCursor = hoverCursor; }
    bool GetHoverCursor() const { return mHoverCursor; }
    void SetLabelColor(int state, const Sexy::Color& color);
    const Sexy::Color& GetLabelColor(int state) const;
    const boost::shared_ptr<CLabelWidget>& GetLabel() const { return mLabel; }
    const boost::shared_ptr<CImageWidget>& GetStateImage(int state) const;
    bool IsHovering() const { return mHovering; }

    void Draw(Sexy::Graphics* g) override;
    const std::string& GetTypeId() const override;
    // The caption gets the room inside the insets; the pictures the whole size.
    void Resize(float width, float height) override;
    // Nothing: the parent simply stops drawing a hidden button.
    void OnHide(bool hide) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    bool MouseDown(int x, int y, int button, int mods) override;
    void MouseUp(int x, int y, int button) override;
    void LoadTemplate(const CLoader::CTemplate& t) override;

private:
    friend class boost::serialization::access;

    void Report(const char* action);
    void ShowOnly(int state);
    void RemoveParts(bool pictures, bool caption);
    void AddStateImage(int state, const boost::shared_ptr<CImageWidget>& picture);
    void MakeCaption(const CFont& font, const std::string& text);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<CWidgetComposition>(*this);
        ar & mLabel;
        ar & mStateImages;
        ar & mState;
        ar & mHovering;
        ar & mHoverCursor;
        ar & mInsets;
        ar & mLabelColors;
    }

    boost::shared_ptr<CLabelWidget> mLabel;
    boost::shared_ptr<CImageWidget> mStateImages[state_count];
    int32_t mState = normal;
    CInsets<float> mInsets;
    Sexy::Color mLabelColors[state_count];
    bool mHovering = false;
    bool mHoverCursor = true;
};

}  // namespace kv::gui

BOOST_CLASS_EXPORT_KEY2(kv::gui::CButtonWidget, "kv::gui::CButtonWidget")
