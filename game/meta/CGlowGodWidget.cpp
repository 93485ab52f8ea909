/*
 * Shows one picture additively and steers its brightness through the alpha of its colour. UpdateF
 * recomputes that alpha from one of two sources: the flash while mFlashTime is not 0, otherwise
 * the hover glow. Hovering, Flash and DisableGlow change only the state that the next UpdateF
 * turns into brightness. Entering and pressing go to the parent's OnAction.
 */
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/meta/CGlowGodWidget.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/gui/CCursorManager.h"
#include "platform/Graphics.h"

// Instantiates the serialization code for the archive types whose headers are included above, so
// those includes must stay ahead of it.
BOOST_CLASS_EXPORT_IMPLEMENT(tg::CGlowGodWidget)

namespace tg {

namespace {

// Half a turn, with the factor the game's pulses have always used.
constexpr double kPi = 3.1415;

// floor(value) kept to 0..255; NaN gives 0.
int AlphaOf(double value) {
    const double alpha = std::floor(value);
    // The negated test also catches NaN, which is not greater than 0.
    if (!(alpha > 0))
        return 0;
    return alpha >= 255 ? 255 : static_cast<int>(alpha);
}

}  // namespace

CGlowGodWidget::CGlowGodWidget(const kv::gui::CLoader::CTemplate* t)
    : CWidgetComposition("", 0), mImage(kv::gui::CImage(), "", 0) {
    // During construction this runs the version of this class, not an override in a derived one.
    if (t)
        LoadTemplate(*t);
}

CGlowGodWidget::CGlowGodWidget() : CWidgetComposition("", 0), mImage(kv::gui::CImage(), "", 0) {}

CGlowGodWidget::~CGlowGodWidget() = default;

void CGlowGodWidget::LoadTemplate(const kv::gui::CLoader::CTemplate& t) {
    std::string id;
    if (t.GetAttribute("image", id)) {
        mImage.SetImage(id);
        const kv::gui::CIntVector size = mImage.GetImage().GetImageSize();
        Resize(static_cast<float>(size.x), static_cast<float>(size.y));
    }
    t.GetAttribute("over_glow_time", mOverGlowTime);
    CWidgetComposition::LoadTemplate(t);
}

void CGlowGodWidget::Resize(float width, float height) {
    CWidgetComposition::Resize(width, height);
    mImage.Resize(width, height);
}

void CGlowGodWidget::UpdateF(float dt) {
    mImage.UpdateF(dt);
    int alpha = 0;
    if (mFlashTime != 0) {
        // The hover glow starts again from 0 once the flash is over.
        mGlow = 0;
        if (!mEternalFlash) {
            mFlashTimer -= dt;
        } else {
            // Toward the middle, the brightest point, and no further.
            const float middle = mFlashTime / 2;
            if (mFlashTimer < middle)
                mFlashTimer = std::min(mFlashTimer + dt, middle);
            else if (mFlashTimer > middle)
                mFlashTimer = std::max(mFlashTimer - dt, middle);
        }
        if (mFlashTimer <= 0) {
            mFlashTimer = 0;
            mFlashTime = 0;
        }
        // The flash may have ended just above, and the division would then be 0 / 0. With time
        // 1000 and timer 250 the alpha is 180.
        if (mFlashTime != 0)
            alpha = AlphaOf(std::sin(mFlashTimer / mFlashTime * kPi) * 255.0);
    } else {
        const bool rising = mHovered && !mGlowDisabled;
        if (mOverGlowTime > 0) {
            mGlow = std::clamp(mGlow + (rising ? dt : -dt), 0.0f, mOverGlowTime);
            // With 100 ms to rise over, 40 ms of hovering give 40 * 255 / 100 = 102.
            alpha = AlphaOf(mGlow * 255.0f / mOverGlowTime);
        } else {
            // No time to rise over: the glow is full or gone at once.
            mGlow = 0;
            alpha = rising ? 255 : 0;
        }
    }
    mImage.GetImage().SetColor(Sexy::Color(255, 255, 255, alpha));
}

void CGlowGodWidget::Flash(float time, bool eternal) {
    // A NaN time would never end: it differs from 0, and its timer never compares as <= 0.
    if (!std::isfinite(time))
        return;
    float ratio = 1;
    if (mFlashTime <= 0 && !eternal)
        ratio = 1;
    else if (!eternal)
        return;  // a running flash goes on
    else
        ratio = mFlashTime > 0 ? mFlashTimer / mFlashTime : 1;
    mEternalFlash = eternal;
    // Keeps the phase when the length changes: at 600 of 1000, an eternal flash of 2000 continues
    // at 1200.
    mFlashTimer = ratio * time;
    mFlashTime = time;
}

void CGlowGodWidget::DisableGlow(bool disabled) {
    mGlowDisabled = disabled;
    // A hover glow is not cut off here; it fades in UpdateF.
    if (disabled)
        mFlashTime = 0;
}

void CGlowGodWidget::Draw(Sexy::Graphics* g) {
    Sexy::GraphicsState state(g);
    BeginDraw(g);
    g->SetDrawMode(Sexy::Graphics::DRAWMODE_ADDITIVE);
    mImage.Draw(g);
}

void CGlowGodWidget::Report(const char* action) {
    // The parent's script may take this widget away while it is told.
    const boost::shared_ptr<kv::gui::CBaseWidget> keepAlive = weak_from_this().lock();
    if (kv::gui::CWidgetComposition* parent = GetParent())
        parent->OnAction(action, this);
}

void CGlowGodWidget::MouseMove(int x, int y) {
    CWidgetComposition::MouseMove(x, y);
    const bool was = mHovered;
    mHovered = Inside(static_cast<float>(x), static_cast<float>(y));
    if (mHovered && !was)
        Report("over");
    if (mHovered)
        kv::gui::CCursorManager::Instance().SetCursor(1, false);
}

bool CGlowGodWidget::MouseDown(int x, int y, int button, int mods) {
    // The base call below still needs this widget after the report.
    const boost::shared_ptr<kv::gui::CBaseWidget> keepAlive = weak_from_this().lock();
    if (Inside(static_cast<float>(x), static_cast<float>(y)))
        Report("pressed");
    return CWidgetComposition::MouseDown(x, y, button, mods);
}

}  // namespace tg
