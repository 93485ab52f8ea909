#pragma once
// The satisfaction gauge: a slider travels along a track over a back panel
// while a blue and a red bar fill up to it and a glow sits on it. The glow
// brightens and breathes above one value, the red bar blinks below another,
// faster the lower the value. The gauge rolls in from 0 to a value, follows
// the value it is given at a fixed speed, and rolls out to 0.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/shared_ptr.hpp>

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "framework/gui/CImageWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/app/ArchiveChecks.h"

namespace tg {

class CSatisfactionView : public kv::gui::CWidgetComposition {
public:
    enum Mode : int32_t { hidden = 0, rolling_in = 1, rolling_out = 2, shown = 3 };
    using ImagePtr = boost::shared_ptr<kv::gui::CImageWidget>;

    static constexpr const char* kConstantsGroup = "satisfaction";
    static constexpr const char* kMissingPartsText = "Cannot initialize panel or slider!";

    // Hidden at 0, built by LoadTemplate. Without a template there are no
    // parts, and that throws std::runtime_error (kMissingPartsText).
    explicit CSatisfactionView(const kv::gui::CLoader::CTemplate* t);
    // For archive loading: no parts until the archive gives them.
    CSatisfactionView();
    ~CSatisfactionView() override;

    // The five parts only, in their fixed order: bars and panel normally,
    // slider and glow added onto them. Other children are not drawn.
    void Draw(Sexy::Graphics* g) override;
    void Update(float dt) override;
    // The track and the bars' place; every application makes five new parts
    // (an attribute left out gives a part without picture) in place of the
    // old ones, as children: blue, red, back, slider, glow.
    void LoadTemplate(const kv::gui::CLoader::CTemplate& t) override;

    // Rolls in from 0 to value (kept to 0..100) over time ms, from any mode.
    void ShowSatisfaction(float time, float value);
    // Rolls out from the shown value to 0 over time ms, from any mode.
    void HideSatisfaction(float time);
    // The value to follow, kept to 0..100 (NaN counts as 0); immediate puts
    // the gauge there at once.
    void SetSatisfaction(float value, bool immediate);
    // Lays the parts out for the shown value: slider, glow, bar widths, the
    // glow's breathing and the red bar's blinking. Nothing without parts.
    void UpdateGauge();

    // True when all five parts are there.
    bool HasParts() const { return mBack && mSlider && mGlow && mBlue && mRed; }

    Mode GetMode() const { return mMode; }
    float GetShowTime() const { return mShowTime; }
    float GetHideTime() const { return mHideTime; }
    float GetTimer() const { return mTimer; }
    float GetSatisfaction() const { return mSatisfaction; }
    float GetTarget() const { return mTarget; }
    float GetShown() const { return mShown; }
    int GetLeft() const { return mLeft; }
    int GetRight() const { return mRight; }
    float GetStripeX() const { return mStripeX; }
    float GetStripeY() const { return mStripeY; }
    float GetBlinkTimer() const { return mBlinkTimer; }
    float GetBlinkPeriod() const { return mBlinkPeriod; }
    float GetGlowTimer() const { return mGlowTimer; }
    const ImagePtr& GetBack() const { return mBack; }
    const ImagePtr& GetSlider() const { return mSlider; }
    const ImagePtr& GetGlow() const { return mGlow; }
    const ImagePtr& GetBlue() const { return mBlue; }
    const ImagePtr& GetRed() const { return mRed; }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        ar & mSatisfaction;
        ar & mShown;
        ar & mTarget;
        ar & mLeft;
        ar & mRight;
        ar & mStripeX;
        ar & mStripeY;
        ar & mBlinkTimer;
        ar & mBlinkPeriod;
        ar & mGlowTimer;
        ar & mBack;
        ar & mSlider;
        ar & mGlow;
        ar & mBlue;
        ar & mRed;
        ar & mShowTime;
        ar & mHideTime;
        ar & mTimer;
        const int32_t mode = mMode;
        ar & mode;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        ar & mSatisfaction;
        ar & mShown;
        ar & mTarget;
        // Every value a view can reach lies in 0..100; anything else would
        // put the slider off its track, or past what a pixel position holds.
        for (const float value : {mSatisfaction, mShown, mTarget})
            if (!(value >= 0 && value <= 100))
                throw CDamagedArchive("a satisfaction view's value is out of range");
        ar & mLeft;
        ar & mRight;
        ar & mStripeX;
        ar & mStripeY;
        if (!std::isfinite(mStripeX) || !std::isfinite(mStripeY))
            throw CDamagedArchive("a satisfaction view's bars have no place");
        ar & mBlinkTimer;
        ar & mBlinkPeriod;
        ar & mGlowTimer;
        ar & mBack;
        ar & mSlider;
        ar & mGlow;
        ar & mBlue;
        ar & mRed;
        ar & mShowTime;
        ar & mHideTime;
        ar & mTimer;
        int32_t mode = 0;
        ar & mode;
        if (mode < hidden || mode > shown)
            throw CDamagedArchive("a satisfaction view's mode is out of range");
        mMode = static_cast<Mode>(mode);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    // Takes the parts off the children, unless a script took them already.
    void ReleaseParts();

    float mShowTime = 0;
    float mHideTime = 0;
    float mTimer = 0;
    Mode mMode = hidden;
    float mSatisfaction = 0;
    float mTarget = 0;
    float mShown = 0;
    int32_t mLeft = 0;
    int32_t mRight = 0;
    float mStripeX = 0;
    float mStripeY = 0;
    float mBlinkTimer = 0;
    float mBlinkPeriod = 0;
    float mGlowTimer = 0;
    ImagePtr mBack;
    ImagePtr mSlider;
    ImagePtr mGlow;
    ImagePtr mBlue;
    ImagePtr mRed;
    // A view without its parts (only a damaged save gives one) says so once,
    // from its first update; not saved.
    bool mMissingPartsReported = false;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CSatisfactionView, "tg::CSatisfactionView")
