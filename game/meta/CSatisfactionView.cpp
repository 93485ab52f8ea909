#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/meta/CSatisfactionView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "framework/graphics/CParticleAction.h"
#include "game/app/CConstantsRegistry.h"
#include "game/board/BoardHelpers.h"
#include "platform/Graphics.h"
#include "platform/MessageBox.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CSatisfactionView)

namespace tg {

namespace {

using kv::graphics::TruncateToInt;

// The pulses' full turn, as the gauge has always timed it.
constexpr float kTurn = 6.283f;

struct Constants {
    float changeSpeed = 0;        // "satchangespeed", units per second
    float glowSatisfaction = 0;   // "glowsatisfaction"
    float flashSatisfaction = 0;  // "flashsatisfaction"
    float flashPeriodAtTop = 0;   // "aflashperiod", ms at "flashsatisfaction"
    float flashPeriodAtZero = 0;  // "bflashperiod", ms at 0
    float alphaVariation = 0;     // "alphavar"
    float glowPeriod = 0;         // "glow_period", ms
};

Constants gConstants;

// A missing key reads as 0, and so does a text that is no finite number:
// "nan" or "inf" would stay in every later step of the pulses.
float FloatConstant(const CConstantsRegistry::Group& group, const char* key) {
    const auto it = group.find(key);
    if (it == group.end())
        return 0;
    const float value = static_cast<float>(std::atof(it->second.c_str()));
    return std::isfinite(value) ? value : 0.0f;
}

void ReadSatisfactionConstants(const CConstantsRegistry::Group& group) {
    Constants c;
    // A negative speed would drive the shown value away from the one it
    // follows, without end.
    c.changeSpeed = std::max(0.0f, FloatConstant(group, "satchangespeed"));
    c.glowSatisfaction = FloatConstant(group, "glowsatisfaction");
    c.flashSatisfaction = FloatConstant(group, "flashsatisfaction");
    c.flashPeriodAtTop = FloatConstant(group, "aflashperiod");
    c.flashPeriodAtZero = FloatConstant(group, "bflashperiod");
    c.alphaVariation = FloatConstant(group, "alphavar");
    c.glowPeriod = FloatConstant(group, "glow_period");
    gConstants = c;
}

const CConstantsGroupRegistrar gSatisfactionConstants(CSatisfactionView::kConstantsGroup,
                                                      &ReadSatisfactionConstants);

// 0..100; NaN counts as 0.
float ClampValue(float value) {
    if (!(value > 0))
        return 0;
    return value < 100 ? value : 100;
}

int ClampAlpha(int alpha) { return std::max(0, std::min(255, alpha)); }

// The integer part of the timer modulo the period's integer part; 0 when
// the period is shorter than a millisecond, which has no remainder to take.
float Remainder(float timer, float period) {
    const int whole = TruncateToInt(period);
    return whole > 0 ? static_cast<float>(TruncateToInt(timer) % whole) : 0.0f;
}

// Where in its turn a pulse of that period is; a period under a
// millisecond stands at the start of its turn.
float Phase(float timer, float period) {
    return TruncateToInt(period) > 0 ? Remainder(timer, period) / period * kTurn : 0.0f;
}

// The roll's clock, kept to the roll's length: the roll ends at its end
// value, whatever step its last update takes.
float RollClock(float timer, float time) {
    if (!(timer > 0))
        return 0;
    return timer < time ? timer : time;
}

CSatisfactionView::ImagePtr MakePart(const kv::gui::CLoader::CTemplate& t, const char* attribute) {
    std::string id;
    if (!t.GetAttribute(attribute, id))
        return boost::make_shared<kv::gui::CImageWidget>(kv::gui::CImage(), "", 0);
    return boost::make_shared<kv::gui::CImageWidget>(id, "", 0);
}

// Template floats are read with atof, which takes "nan" and "inf" too.
float FinitePlace(float value) { return std::isfinite(value) ? value : 0.0f; }

// A roll time that is no finite number would never end: it counts as 0.
float FiniteTime(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

CSatisfactionView::CSatisfactionView(const kv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    if (t)
        LoadTemplate(*t);
    mSatisfaction = 0;
    if (!HasParts())
        throw std::runtime_error(kMissingPartsText);
}

CSatisfactionView::CSatisfactionView() : CWidgetComposition("", 0) {}

CSatisfactionView::~CSatisfactionView() = default;

void CSatisfactionView::LoadTemplate(const kv::gui::CLoader::CTemplate& t) {
    CWidgetComposition::LoadTemplate(t);
    int left = 0, right = 0;
    float stripeX = 0, stripeY = 0;
    t.GetAttribute("left", left);
    t.GetAttribute("right", right);
    t.GetAttribute("stripex", stripeX);
    t.GetAttribute("stripey", stripeY);
    // All five are made before any is added, so a picture lookup that
    // throws leaves the view as it was.
    const ImagePtr back = MakePart(t, "back_image");
    const ImagePtr slider = MakePart(t, "slider_image");
    const ImagePtr glow = MakePart(t, "glow_image");
    const ImagePtr blue = MakePart(t, "blue_image");
    const ImagePtr red = MakePart(t, "red_image");
    red->GetImage().SetColor(Sexy::Color(0, 0, 0, 0));

    mLeft = left;
    mRight = right;
    mStripeX = FinitePlace(stripeX);
    mStripeY = FinitePlace(stripeY);
    ReleaseParts();
    mBack = back;
    mSlider = slider;
    mGlow = glow;
    mBlue = blue;
    mRed = red;
    for (const ImagePtr& part : {mBlue, mRed, mBack, mSlider, mGlow})
        AddWidget(part);
    mBlue->MoveTo(mStripeX, mStripeY);
    mRed->MoveTo(mStripeX, mStripeY);
}

void CSatisfactionView::ReleaseParts() {
    for (const ImagePtr& part : {mBack, mSlider, mGlow, mBlue, mRed})
        ReleaseChild(*this, part);
}

void CSatisfactionView::ShowSatisfaction(float time, float value) {
    mMode = rolling_in;
    mShowTime = FiniteTime(time);
    mTimer = 0;
    mTarget = ClampValue(value);
}

void CSatisfactionView::HideSatisfaction(float time) {
    mMode = rolling_out;
    mHideTime = FiniteTime(time);
    mTimer = 0;
    mTarget = mShown;
}

void CSatisfactionView::SetSatisfaction(float value, bool immediate) {
    mSatisfaction = ClampValue(value);
    if (!immediate)
        return;
    mShown = mSatisfaction;
    UpdateGauge();
}

void CSatisfactionView::Update(float dt) {
    CWidgetComposition::Update(dt);
    mBlinkTimer += dt;
    mGlowTimer += dt;

    if (mMode == rolling_in || mMode == rolling_out) {
        mTimer += dt;
        // A roll of no length (0 or less) ends at this update and leaves
        // the value as it is.
        if (mMode == rolling_in && mShowTime > 0)
            mSatisfaction = ClampValue(mTarget * RollClock(mTimer, mShowTime) / mShowTime);
        if (mMode == rolling_out && mHideTime > 0)
            mSatisfaction = ClampValue((mHideTime - RollClock(mTimer, mHideTime)) * mTarget / mHideTime);
        mShown = mSatisfaction;
        if (mMode == rolling_in && mShowTime < mTimer) {
            mTimer = 0;
            mMode = shown;
        } else if (mMode == rolling_out && mHideTime < mTimer) {
            mTimer = 0;
            mMode = hidden;
        }
    }
    if (mMode == shown) {
        const float step = gConstants.changeSpeed * dt / 1000;
        if (mSatisfaction < mShown)
            mShown = std::max(mSatisfaction, mShown - step);
        if (mSatisfaction > mShown)
            mShown = std::min(mSatisfaction, mShown + step);
    }

    if (!HasParts()) {
        if (!mMissingPartsReported) {
            mMissingPartsReported = true;
            platform::ShowMessageBox(kMissingPartsText, "Message");
        }
        return;
    }
    UpdateGauge();
}

void CSatisfactionView::UpdateGauge() {
    if (!HasParts())
        return;
    const Constants& k = gConstants;
    const float v = mShown;

    int glowAlpha = 0;
    if (v < k.glowSatisfaction) {
        mGlowTimer = 0;
    } else {
        // With the threshold at 100 or above there is no rise left: the glow
        // stands at its brightest from the threshold on.
        const float range = 100 - k.glowSatisfaction;
        const float rise = range > 0 ? (v - k.glowSatisfaction) / range : 1.0f;
        const float base = k.alphaVariation + (255 - 2 * k.alphaVariation) * rise;
        const float phase = Phase(mGlowTimer, k.glowPeriod);
        glowAlpha = ClampAlpha(TruncateToInt(base - std::cos(phase) * k.alphaVariation));
    }
    mGlow->GetImage().SetColor(Sexy::Color(255, 255, 255, glowAlpha));

    // In floats: the track's ends may be any two ints.
    const Sexy::FRect slider = mSlider->GetRect();
    const float left = static_cast<float>(mLeft);
    const float right = static_cast<float>(mRight);
    mSlider->MoveTo(left - slider.mWidth + (right - left) * v / 100, slider.mY);
    const Sexy::FRect& placed = mSlider->GetRect();
    const Sexy::FRect& glow = mGlow->GetRect();
    mGlow->MoveTo(placed.mX + placed.mWidth * 0.5f - glow.mWidth * 0.5f,
                  placed.mY + placed.mHeight * 0.5f - glow.mHeight * 0.5f);
    const float centre = placed.mX + placed.mWidth * 0.5f;

    if (mMode == shown) {
        int redAlpha = 0;
        if (v > k.flashSatisfaction) {
            mBlinkTimer = 0;
        } else {
            if (mBlinkPeriod == 0 || mBlinkTimer >= mBlinkPeriod) {
                const float old = mBlinkPeriod;
                mBlinkTimer = old == 0 ? 0 : Remainder(mBlinkTimer, old);
                // At a threshold of 0 only the threshold itself blinks.
                const float share = k.flashSatisfaction != 0 ? v / k.flashSatisfaction : 1.0f;
                const float period = k.flashPeriodAtZero + (k.flashPeriodAtTop - k.flashPeriodAtZero) * share;
                if (old != 0)
                    mBlinkTimer *= period / old;
                mBlinkPeriod = period;
            }
            redAlpha = ClampAlpha(TruncateToInt(std::cos(Phase(mBlinkTimer, mBlinkPeriod)) * 127 + 128));
        }
        mRed->GetImage().SetColor(Sexy::Color(255, 255, 255, redAlpha));
    } else if (mMode == rolling_in || mMode == rolling_out) {
        mRed->GetImage().SetColor(Sexy::Color(255, 255, 255, 0));
    }

    // The bars show the left part of their pictures up to the slider's
    // centre, unscaled; left of the track's start nothing of them shows.
    const int width = std::max(0, TruncateToInt(centre));
    for (const ImagePtr& bar : {mRed, mBlue}) {
        const int height = bar->GetImage().GetSize().y;
        bar->GetImage().SetSourceRect(Sexy::TRect<int>(0, 0, width, height));
        bar->Resize(static_cast<float>(width), static_cast<float>(height));
    }
}

void CSatisfactionView::Draw(Sexy::Graphics* g) {
    Sexy::GraphicsState state(g);
    g->Translate(GetRect().mX, GetRect().mY);
    for (const ImagePtr& part : {mBlue, mRed, mBack})
        if (part)
            part->Draw(g);
    g->SetDrawMode(Sexy::Graphics::DRAWMODE_ADDITIVE);
    for (const ImagePtr& part : {mSlider, mGlow})
        if (part)
            part->Draw(g);
    g->SetDrawMode(Sexy::Graphics::DRAWMODE_NORMAL);
}

}  // namespace tg
