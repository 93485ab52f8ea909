#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/board/CHole.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "game/board/BoardImages.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/ShapeLoader.h"
#include "platform/Graphics.h"
#include "platform/MessageBox.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CHole)

namespace tg {

namespace {

const float kTwoPi = 6.283f;

int ClampComponent(int value) { return std::max(0, std::min(255, value)); }

}  // namespace

CHole::CHole(int id) : kv::gui::CWidgetComposition("", 0), mBonus(new CBonus()), mShapeId(id) {}

CHole::CHole() : kv::gui::CWidgetComposition("", 0) {}

CHole::~CHole() = default;

void CHole::MouseMove(int /*x*/, int /*y*/) {}

bool CHole::InsertShape(const boost::shared_ptr<CShape>& shape) {
    if (mMarked || !shape || shape->GetShapeID() == CShape::kNoShape || mFilled)
        return false;
    mFilled = true;
    mShapeColour = shape->GetShapeColor();
    mFlashTime = 0;
    mFlashPeriod = 0;
    mState = inserted;
    if (CStripe* stripe = dynamic_cast<CStripe*>(GetParent()))
        stripe->OnShapeInserted(this);
    return true;
}

bool CHole::InsertShapeInMarked(const boost::shared_ptr<CShape>& shape) {
    mMarked = false;
    return InsertShape(shape);
}

void CHole::SetBonus(const CBonus& bonus) {
    try {
        if (mBonus)
            RemoveWidget(mBonus.get());
        mBonus.reset(new CBonus(bonus));
        AddWidget(mBonus);
        const kv::gui::CIntVector size = mBonus->GetImage().GetImageSize();
        mBonus->MoveTo(GetRect().mWidth * 0.5f - static_cast<float>(size.x / 2),
                       GetRect().mHeight * 0.5f - static_cast<float>(size.y / 2));
    } catch (const std::exception& e) {
        platform::ShowMessageBox(std::string("Cannot add widget to CHole!: ") + e.what(), "Message");
    }
}

void CHole::Flash(float period, const Sexy::Color& colour1, const Sexy::Color& colour2) {
    if (mFlashPeriod != 0 || mFlashTime != 0)
        return;
    mFlashPeriod = period;
    mFlashTime = 0;
    mFlashAmplitude = Sexy::Color((colour2.mRed - colour1.mRed) / 2, (colour2.mGreen - colour1.mGreen) / 2,
                                  (colour2.mBlue - colour1.mBlue) / 2, (colour2.mAlpha - colour1.mAlpha) / 2);
    mFlashMiddle =
        Sexy::Color(colour1.mRed + mFlashAmplitude.mRed, colour1.mGreen + mFlashAmplitude.mGreen,
                    colour1.mBlue + mFlashAmplitude.mBlue, colour1.mAlpha + mFlashAmplitude.mAlpha);
}

void CHole::StopFlash(bool immediately) {
    if (immediately) {
        mFlashTime = 0;
        mFlashPeriod = 0;
    } else {
        mStopping = true;
        mStopTime = mFlashTime;
    }
}

void CHole::UpdateF(float dt) {
    kv::gui::CWidgetComposition::UpdateF(dt);
    if (mFlashPeriod == 0)
        return;
    mFlashTime += dt;
    if (mStopping && std::trunc(mFlashTime / mFlashPeriod) > std::trunc(mStopTime / mFlashPeriod)) {
        mFlashTime = 0;
        mFlashPeriod = 0;
    }
}

Sexy::Color CHole::GetFlashColor() const {
    // The phase is the whole milliseconds into the pulse; a period under one
    // millisecond has no whole phase, so the colour stays at the middle.
    const double period = std::trunc(static_cast<double>(mFlashPeriod));
    const double phase = period == 0 ? 0 : std::fmod(std::trunc(static_cast<double>(mFlashTime)), period);
    const float f = period == 0 ? 0.0f : -std::sin(static_cast<float>(phase) / mFlashPeriod * kTwoPi);
    auto component = [f](int amplitude, int middle) {
        return ClampComponent(static_cast<int>(static_cast<float>(amplitude) * f) + middle);
    };
    return Sexy::Color(component(mFlashAmplitude.mRed, mFlashMiddle.mRed),
                       component(mFlashAmplitude.mGreen, mFlashMiddle.mGreen),
                       component(mFlashAmplitude.mBlue, mFlashMiddle.mBlue),
                       component(mFlashAmplitude.mAlpha, mFlashMiddle.mAlpha));
}

void CHole::Draw(Sexy::Graphics* g) {
    if (mFlashPeriod != 0 && g) {
        if (Sexy::Image* mask = FindBoardImage(GetShapeMaskName(mShapeId))) {
            Sexy::GraphicsState state(g);
            g->SetColor(GetFlashColor());
            g->SetColorizeImages(true);
            g->DrawImage(mask, static_cast<int>(GetRect().mX), static_cast<int>(GetRect().mY));
        }
    }
    kv::gui::CWidgetComposition::Draw(g);
}

}  // namespace tg
