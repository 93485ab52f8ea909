#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/meta/CAmuletPlace.h"

#include <cmath>
#include <cstdlib>

#include "framework/graphics/CParticleAction.h"
#include "game/app/CConstantsRegistry.h"
#include "game/board/BoardImages.h"
#include "game/meta/OffscreenImage.h"
#include "platform/Graphics.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CAmuletPlace)

namespace tg {

namespace {

using kv::graphics::TruncateToInt;

float gScoreUpSpeed = 0;
float gScoreDownSpeed = 0;
float gShowTime = 0;

CAmuletPlace* gCurrent = nullptr;

// A missing key reads as the empty text, that is 0; "nan" reads as 0 too, so
// that no comparison with it is always false.
float FloatConstant(const CConstantsRegistry::Group& group, const char* key) {
    const auto it = group.find(key);
    const float value = it == group.end() ? 0.0f : static_cast<float>(std::atof(it->second.c_str()));
    return std::isnan(value) ? 0.0f : value;
}

void ReadAmuletPlaceConstants(const CConstantsRegistry::Group& group) {
    gScoreUpSpeed = FloatConstant(group, "score_up_speed");
    gScoreDownSpeed = FloatConstant(group, "score_down_speed");
    gShowTime = FloatConstant(group, "show_time");
}

const CConstantsGroupRegistrar gAmuletPlaceConstants(CAmuletPlace::kConstantsGroup,
                                                     &ReadAmuletPlaceConstants);

// distance / seconds per second; false when that is no finite rate (no
// positive time, or one so short the rate overflows): the move is then made
// at once.
bool Rate(float distance, float seconds, float& rate) {
    if (!(seconds > 0))
        return false;
    rate = distance / seconds;
    return std::isfinite(rate);
}

// value kept to 0..1; NaN counts as 0.
float Unit(float value) {
    if (!(value > 0))
        return 0;
    return value > 1 ? 1 : value;
}

int Alpha(float value) {
    const int alpha = TruncateToInt(value);
    return alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
}

}  // namespace

float CAmuletPlace::GetScoreUpSpeed() { return gScoreUpSpeed; }
float CAmuletPlace::GetScoreDownSpeed() { return gScoreDownSpeed; }
float CAmuletPlace::GetShowTime() { return gShowTime; }

CAmuletPlace* CAmuletPlace::GetCurrent() { return gCurrent; }

CAmuletPlace::CAmuletPlace(const kv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0), mAmulet(-1) {
    gCurrent = this;
    if (t)
        LoadTemplate(*t);
}

CAmuletPlace::CAmuletPlace() : CWidgetComposition("", 0), mAmulet(-1) { gCurrent = this; }

CAmuletPlace::~CAmuletPlace() {
    if (gCurrent == this)
        gCurrent = nullptr;
}

void CAmuletPlace::LoadTemplate(const kv::gui::CLoader::CTemplate& t) {
    mValid = false;
    CWidgetComposition::LoadTemplate(t);
    t.GetAttribute("amuletx", mBar.mX);
    t.GetAttribute("amulety", mBar.mY);
    t.GetAttribute("amuletwidth", mBar.mWidth);
    t.GetAttribute("amuletheight", mBar.mHeight);
    t.GetAttribute("backimage", mBackImageId);
    MakeBlankAmuletImages();
    UpdateBackImage();
}

void CAmuletPlace::MakeBlankAmuletImages() {
    MakeBlankImage(mColourAmulet, mBar.mWidth, mBar.mHeight);
    MakeBlankImage(mGreyAmulet, mBar.mWidth, mBar.mHeight);
}

void CAmuletPlace::UpdateAmuletImage() {
    Sexy::Image* picture = FindBoardImage(mAmulet.GetImage());
    if (!picture)
        return;
    MakeBlankAmuletImages();
    DrawColourAndGrey(mColourAmulet, mGreyAmulet, picture);
}

void CAmuletPlace::UpdateBackImage() {
    MakeBlankImage(mColourBack, mBar.mWidth, mBar.mHeight);
    MakeBlankImage(mGreyBack, mBar.mWidth, mBar.mHeight);
    DrawColourAndGrey(mColourBack, mGreyBack, FindBoardImage(mBackImageId));
}

void CAmuletPlace::SetAmulet(const CAmulet& amulet) {
    mValid = true;
    mAmulet = amulet;
    mShowTimer = 0;
    mShowing = true;
    UpdateAmuletImage();
}

void CAmuletPlace::AddScore(float score) {
    if (!std::isfinite(score))
        return;
    if (mTargetScore < mShownScore)
        mShownScore = mTargetScore;
    mTargetScore += score;
    if (!Rate(mTargetScore - mShownScore, gScoreUpSpeed, mFillRate)) {
        mFillRate = 0;
        if (mTargetScore > mShownScore)
            mShownScore = mTargetScore;
    }
}

void CAmuletPlace::ClearScore(bool atOnce) {
    mTargetScore = 0;
    if (atOnce || !Rate(mShownScore, gScoreDownSpeed, mDrainRate)) {
        mDrainRate = 0;
        mShownScore = 0;
    }
}

float CAmuletPlace::GetCompletePercent() const {
    const int value = mAmulet.GetScoreValue();
    return value == 0 ? 0.0f : Unit(mTargetScore / static_cast<float>(value));
}

bool CAmuletPlace::IsCompleted() const {
    return mValid && mShownScore >= static_cast<float>(mAmulet.GetScoreValue());
}

void CAmuletPlace::Flash(float time) {
    mFlashing = true;
    mFlashTime = time;
    mFlashTimer = 0;
}

Sexy::FRect CAmuletPlace::GetAmuletBarRect() const {
    const int value = mAmulet.GetScoreValue();
    const float f = value == 0 ? 0.0f : Unit(mShownScore / static_cast<float>(value));
    return Sexy::FRect(mBar.mX, mBar.mY + (1 - f) * mBar.mHeight, mBar.mWidth, f * mBar.mHeight);
}

int CAmuletPlace::ShowAlpha() const {
    // A fade-in without a scale is drawn at full strength.
    return gShowTime > 0 ? Alpha(mShowTimer * 255 / gShowTime) : 255;
}

int CAmuletPlace::FlashAlpha() const {
    if (!(mFlashTime > 0))
        return 0;
    const float v = mFlashTimer < mFlashTime / 2 ? mFlashTimer : mFlashTime - mFlashTimer;
    return Alpha(v * 255 / mFlashTime * 0.5f);
}

void CAmuletPlace::Update(float dt) {
    if (mShowing) {
        mShowTimer += gShowTime * dt / 1000;
        // Written so that a timer that is no number ends the fade-in too.
        if (!(mShowTimer < gShowTime))
            mShowing = false;
    }
    if (mTargetScore > mShownScore) {
        mShownScore += mFillRate * dt / 1000;
        if (!(mShownScore < mTargetScore))
            mShownScore = mTargetScore;
    }
    if (mTargetScore < mShownScore) {
        mShownScore -= mDrainRate * dt / 1000;
        if (!(mShownScore > mTargetScore))
            mShownScore = mTargetScore;
    }
    if (mFlashing) {
        mFlashTimer += dt;
        if (!(mFlashTimer < mFlashTime)) {
            mFlashing = false;
            mFlashTimer = 0;
        }
    }
    CWidgetComposition::Update(dt);
}

void CAmuletPlace::Draw(Sexy::Graphics* g) {
    CWidgetComposition::Draw(g);
    if (!g)
        return;
    Sexy::GraphicsState state(g);
    const Sexy::FRect& r = GetRect();
    g->Translate(static_cast<float>(TruncateToInt(r.mX)), static_cast<float>(TruncateToInt(r.mY)));

    const int value = mAmulet.GetScoreValue();
    const float f = value == 0 ? 0.0f : mShownScore / static_cast<float>(value);
    const int barX = TruncateToInt(mBar.mX);
    const int barY = TruncateToInt(mBar.mY);
    const Sexy::Color white(255, 255, 255, 255);
    if (!mValid) {
        Sexy::DDImage& back = f != 0 ? mColourBack : mGreyBack;
        g->DrawImage(&back, barX, barY,
                     Sexy::Rect(0, 0, TruncateToInt(mBar.mWidth), TruncateToInt(mBar.mHeight)));
    }
    // A full (or overfull) bar is no longer drawn.
    if (!(f >= 0 && f < 1))
        return;
    const int width = TruncateToInt(mBar.mWidth);
    const int upperHeight = TruncateToInt((1 - f) * mBar.mHeight);
    const Sexy::Rect upper(0, 0, width, upperHeight);
    // One pixel short of the filled height, leaving room for the level line.
    const Sexy::Rect lower(0, upperHeight, width, TruncateToInt(f * mBar.mHeight - 1));
    const int level = TruncateToInt(mBar.mHeight * (1 - f) + mBar.mY);
    const int lineEnd = TruncateToInt(mBar.mX + mBar.mWidth);
    if (mValid) {
        const Sexy::Color faded(255, 255, 255, mShowing ? ShowAlpha() : 255);
        if (mShowing)
            g->SetColorizeImages(true);
        g->SetColor(white);
        g->DrawImage(&mGreyBack, barX, barY, upper);
        g->SetColor(faded);
        g->DrawImage(&mGreyAmulet, barX, barY, upper);
        g->SetColor(white);
        g->DrawImage(&mColourBack, barX, level, lower);
        g->SetColor(faded);
        g->DrawImage(&mColourAmulet, barX, level, lower);
        g->SetColor(white);
        g->DrawLine(barX, level, lineEnd, level);
        g->SetColorizeImages(false);
        if (mFlashing) {
            const int alpha = FlashAlpha();
            if (alpha > 0) {
                g->SetColorizeImages(true);
                g->SetDrawMode(Sexy::Graphics::DRAWMODE_ADDITIVE);
                g->SetColor(Sexy::Color(255, 255, 255, alpha));
                for (int i = 0; i < 2; ++i) {
                    g->DrawImage(&mColourBack, barX, barY);
                    g->DrawImage(&mColourAmulet, barX, barY);
                }
            }
        }
    } else {
        g->DrawImage(&mGreyBack, barX, barY, upper);
        g->DrawImage(&mColourBack, barX, level, lower);
        g->SetColor(white);
        g->DrawLine(barX, level, lineEnd, level);
    }
}

}  // namespace tg
