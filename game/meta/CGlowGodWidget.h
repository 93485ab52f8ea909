#pragma once
// A clickable portrait overlay: one picture drawn additively that brightens
// while the pointer is over it and dims when it leaves, and that the scripts
// can flash once or keep lit. It reports "over" and "pressed" to its parent.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>

#include "framework/gui/CImageWidget.h"
#include "framework/gui/CWidgetComposition.h"

namespace tg {

class CGlowGodWidget : public kv::gui::CWidgetComposition {
public:
    explicit CGlowGodWidget(const kv::gui::CLoader::CTemplate* t);
    // For archive loading.
    CGlowGodWidget();
    ~CGlowGodWidget() override;

    // The picture alone, added to what lies beneath; the children are not
    // drawn.
    void Draw(Sexy::Graphics* g) override;
    void UpdateF(float dt) override;
    // The picture takes the same size.
    void Resize(float width, float height) override;
    // Reports "over" on entering; asks for the hand cursor while over it.
    void MouseMove(int x, int y) override;
    // Reports "pressed" for any button inside, then the composition's
    // answer.
    bool MouseDown(int x, int y, int button, int mods) override;
    // "image" (the widget takes its cel size), "over_glow_time", then the
    // composition's own attributes.
    void LoadTemplate(const kv::gui::CLoader::CTemplate& t) override;

    // A flash over time ms: brightest at half time. A plain flash does not
    // restart a running one; an eternal one keeps the running phase and holds
    // at its brightest until RemoveEternalFlash. A time that is no finite
    // number starts nothing.
    void Flash(float time, bool eternal);
    void RemoveEternalFlash() { mEternalFlash = false; }
    // Disabling also ends a running flash at once.
    void DisableGlow(bool disabled);
    bool IsGlowDisabled() const { return mGlowDisabled; }

    const kv::gui::CImageWidget& GetImage() const { return mImage; }
    bool IsHovered() const { return mHovered; }
    float GetGlow() const { return mGlow; }
    float GetOverGlowTime() const { return mOverGlowTime; }
    float GetFlashTimer() const { return mFlashTimer; }
    float GetFlashTime() const { return mFlashTime; }
    bool IsEternalFlash() const { return mEternalFlash; }

private:
    friend class boost::serialization::access;

    void Report(const char* action);

    // Only the picture and the composition: the glow and flash start anew.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & mImage;
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
    }

    kv::gui::CImageWidget mImage;
    bool mHovered = false;
    float mGlow = 0;
    float mOverGlowTime = 100.0f;
    float mFlashTimer = 0;
    float mFlashTime = 0;
    bool mEternalFlash = false;
    bool mGlowDisabled = false;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CGlowGodWidget, "tg::CGlowGodWidget")
