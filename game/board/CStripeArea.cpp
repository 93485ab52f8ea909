#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "game/board/CStripeArea.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "game/app/CConstantsRegistry.h"
#include "platform/MessageBox.h"
#include "platform/ResourceManager.h"
#include "platform/SexyAppBase.h"

BOOST_CLASS_EXPORT_IMPLEMENT(tg::CStripeArea)

namespace tg {

namespace {

CStripeArea::Speeds& SpeedSettings() {
    static CStripeArea::Speeds speeds;
    return speeds;
}

const CConstantsGroupRegistrar gStripesConstants("stripes", &CStripeArea::ReadStripesConstants);

// By resource name through the running application, which is the
// framework's application; nothing without one or for an unknown name.
void PlayAreaSound(const char* name) {
    Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    if (app && app->mResourceManager)
        app->PlaySample(app->mResourceManager->GetSound(name));
}

float ReadNumber(const std::map<std::string, std::string>& group, const char* key) {
    const auto it = group.find(key);
    return it == group.end() ? 0.0f : static_cast<float>(std::atof(it->second.c_str()));
}

}  // namespace

CStripeArea::CStripeArea(const kv::gui::CLoader::CTemplate* t) : kv::gui::CWidgetComposition("", 0) {
    if (t)
        CStripeArea::LoadTemplate(*t);
    SetClip(true);
}

CStripeArea::CStripeArea() : kv::gui::CWidgetComposition("", 0) {}

CStripeArea::~CStripeArea() = default;

void CStripeArea::LoadTemplate(const kv::gui::CLoader::CTemplate& t) {
    kv::gui::CWidgetComposition::LoadTemplate(t);
}

// ---------------------------------------------------------------- constants

const CStripeArea::Speeds& CStripeArea::GetSpeeds() { return SpeedSettings(); }

void CStripeArea::ReadStripesConstants(const std::map<std::string, std::string>& group) {
    Speeds& speeds = SpeedSettings();
    speeds.drop = ReadNumber(group, "drop_speed");
    speeds.up = ReadNumber(group, "up_speed");
    speeds.start = ReadNumber(group, "start_speed");
    speeds.end = ReadNumber(group, "end_speed");
}

// ---------------------------------------------------------------- stripes

void CStripeArea::InsertStripe(const StripePtr& stripe) {
    if (!stripe)
        return;
    bool queued = false;
    try {
        // A stripe with a place elsewhere is refused before it is moved, so
        // that the area it belongs to keeps it where it was.
        CheckAddable(stripe.get());
        const Sexy::FRect& area = GetRect();
        float y = area.mHeight;
        if (!mStripes.empty()) {
            const Sexy::FRect& lowest = mStripes.front()->GetRect();
            // Truncated as an integer would be, without the int.
            y = std::max(std::trunc(lowest.mY) + lowest.mHeight, area.mHeight);
        }
        mStripes.push_front(stripe);
        queued = true;
        stripe->MoveTo(stripe->GetRect().mX, y);
        AddWidget(stripe);
    } catch (const std::exception& e) {
        // Not a child, so not a stripe of this area: laid out by two owners,
        // or by an area that never draws it, otherwise.
        if (queued)
            mStripes.pop_front();
        platform::ShowMessageBox(std::string("Error in InsertStripe: ") + e.what(), "Message");
        return;
    }
    if (mState == playing)
        stripe->StartMoving();
}

void CStripeArea::RemoveStripe(const CStripe* stripe) {
    const auto it = std::find_if(mStripes.begin(), mStripes.end(),
                                 [stripe](const StripePtr& s) { return s.get() == stripe; });
    if (it == mStripes.end())
        return;
    // Held until the queue lets go of it, whatever its removal does.
    const StripePtr held = *it;
    try {
        RemoveWidget(held.get());
    } catch (const std::exception& e) {
        platform::ShowMessageBox(std::string("Error in RemoveStripe: ") + e.what(), "Message");
    }
    const auto again = std::find(mStripes.begin(), mStripes.end(), held);
    if (again != mStripes.end())
        mStripes.erase(again);
}

void CStripeArea::Clear() {
    // The queue is walked as it was: a removal may reach back into the area.
    const StripeQueue stripes = mStripes;
    for (const StripePtr& stripe : stripes)
        RemoveWidget(stripe.get());
    mStripes.clear();
    StopFlash(true);
}

CStripe* CStripeArea::GetStripe(int index) const {
    if (index < 0 || index >= EnumStripes())
        return nullptr;
    return mStripes[static_cast<size_t>(index)].get();
}

int CStripeArea::GetStripeNum(const CStripe* stripe) const {
    for (size_t i = 0; i < mStripes.size(); ++i)
        if (mStripes[i].get() == stripe)
            return static_cast<int>(i);
    return -1;
}

bool CStripeArea::HasFreeHoles(int id, bool visibleOnly) const {
    for (const StripePtr& stripe : mStripes)
        if (stripe->HasFreeHole(id, visibleOnly))
            return true;
    return false;
}

int CStripeArea::CountFreeHoles(int id) const {
    int count = 0;
    for (const StripePtr& stripe : mStripes)
        count += stripe->CountFreeHoles(id);
    return count;
}

// ---------------------------------------------------------------- play

void CStripeArea::StartPlay() {
    if (mState == idle)
        PlayAreaSound("sound_stripe_arrive");
    mState = arriving;
    mArrivalDistance = 0;
}

void CStripeArea::EndPlay() {
    if (mState == idle || mState == leaving)
        return;
    mPauseTime = 0;
    mSlowDownTime = 0;
    mPauseElapsed = 0;
    PlayAreaSound("sound_stripe_deploy");
    mState = leaving;
    mLeavingDistance = 0;
}

void CStripeArea::Pause(float slowDown, float time) {
    if (mState == arriving || mState == leaving || mState == paused) {
        mPauseTime += time;
        return;
    }
    mSlowDownTime = slowDown;
    mPauseTime = time;
    // The standstill counts from this pause, also after an Unpause that
    // came before the last one was over.
    mPauseElapsed = 0;
    mState = paused;
    for (const StripePtr& stripe : mStripes)
        stripe->SlowDown(mSlowDownTime);
}

void CStripeArea::Unpause() {
    mState = playing;
    for (const StripePtr& stripe : mStripes)
        stripe->SpeedUp(mSlowDownTime);
}

// ---------------------------------------------------------------- flashing

void CStripeArea::FlashHoles(float time, float period, const Sexy::Color& colour1,
                             const Sexy::Color& colour2) {
    mFlashOn = true;
    mFlashTime += time;
    mFlashPeriod = period;
    mFlashColour1 = colour1;
    mFlashColour2 = colour2;
}

void CStripeArea::ChangeFlashID(int id) {
    if (!mFlashOn)
        return;
    for (const StripePtr& stripe : mStripes)
        stripe->StopFlashOf(mFlashId, true);
    mFlashId = id;
    for (const StripePtr& stripe : mStripes)
        stripe->FlashHolesOf(mFlashId, mFlashPeriod, mFlashColour1, mFlashColour2);
}

void CStripeArea::StopFlash(bool immediately) {
    for (const StripePtr& stripe : mStripes)
        stripe->StopFlashOf(mFlashId, immediately);
    mFlashTime = 0;
    mFlashOn = false;
    mFlashId = kNoFlashId;
}

void CStripeArea::PlayGrayscaleEffect(float time) {
    PlayAreaSound("sound_stripe_gray");
    for (const StripePtr& stripe : mStripes)
        stripe->StartGrayscale(time);
}

// ---------------------------------------------------------------- input

bool CStripeArea::MouseDown(int x, int y, int button, int mods) {
    if (!Inside(static_cast<float>(x), static_cast<float>(y)))
        return false;
    return kv::gui::CWidgetComposition::MouseDown(x, y, button, mods);
}

void CStripeArea::MouseUp(int x, int y, int button) {
    if (Inside(static_cast<float>(x), static_cast<float>(y)))
        kv::gui::CWidgetComposition::MouseUp(x, y, button);
}

// ---------------------------------------------------------------- motion

// In float: the magnitude of the most negative int is no int.
float CStripeArea::HighestSpeed() const { return std::fabs(static_cast<float>(mStripes.back()->GetSpeed())); }

void CStripeArea::UpdateF(float dt) {
    // The area stays alive through its children's updates and its own.
    const boost::shared_ptr<kv::gui::CBaseWidget> self = weak_from_this().lock();
    kv::gui::CWidgetComposition::UpdateF(dt);

    if (mFlashOn) {
        mFlashTime -= dt;
        if (mFlashTime < 0)
            StopFlash(true);
    }
    if (mStripes.empty())
        return;
    if (mState == arriving)
        UpdateArriving(dt);
    if (mState == leaving)
        UpdateLeaving(dt);
    if (mState == playing)
        Settle(dt);
    if (mState == paused) {
        Settle(dt);
        mPauseElapsed += dt;
        if (mSlowDownTime + mPauseTime < mPauseElapsed) {
            mPauseElapsed = 0;
            Unpause();
        }
    }
}

void CStripeArea::UpdateArriving(float dt) {
    const float s = HighestSpeed();
    const float w = GetRect().mWidth;
    const float startSpeed = SpeedSettings().start;
    // The speed goes from the start speed down to the stripes' own as they
    // come in. An area without width has no way to go; past its width (a
    // stripe wider than the area) the speed stays the stripes' own rather
    // than falling to nothing, so that the arrival ends.
    const float share = w > 0 ? std::max(0.0f, (w - mArrivalDistance) / w) : 0.0f;
    const float v = s + share * std::abs(startSpeed - s);
    mArrivalDistance += v * dt / 1000;

    const float highestH = mStripes.back()->GetRect().mHeight;
    const float h = GetRect().mHeight;
    bool arrived = false;
    int counter = 0;
    for (const StripePtr& stripe : mStripes) {
        ++counter;
        const float x = stripe->GetSpeed() >= 0 ? mArrivalDistance - w : w - mArrivalDistance;
        stripe->MoveTo(x, h - static_cast<float>(counter) * highestH);
        if (stripe->GetRect().mWidth <= mArrivalDistance)
            arrived = true;
    }
    if (arrived) {
        mState = playing;
        for (const StripePtr& stripe : mStripes)
            stripe->StartMoving();
    }
}

void CStripeArea::UpdateLeaving(float dt) {
    if (mLeavingDistance == 0)
        for (const StripePtr& stripe : mStripes)
            stripe->Freeze();
    const float w = GetRect().mWidth;
    // Nothing left to slide out of (no width, or one that shrank below the
    // distance gone): the leaving is over.
    if (w <= mLeavingDistance) {
        mState = idle;
        return;
    }
    const float s = HighestSpeed();
    const float v = s + w / (w - mLeavingDistance) * std::abs(SpeedSettings().end - s);
    mLeavingDistance += v * dt / 1000;
    int count = 0;
    for (const StripePtr& stripe : mStripes) {
        stripe->MoveTo(count % 2 == 0 ? mLeavingDistance : -mLeavingDistance, stripe->GetRect().mY);
        ++count;
    }
    if (w <= mLeavingDistance)
        mState = idle;
}

void CStripeArea::Settle(float dt) {
    const float up = dt * SpeedSettings().up / 1000;
    const float drop = dt * SpeedSettings().drop / 1000;
    const size_t n = mStripes.size();

    // Upper stripes fall onto the ones below.
    for (size_t i = 0; i + 1 < n; ++i) {
        const Sexy::FRect& lower = mStripes[i]->GetRect();
        CStripe& upper = *mStripes[i + 1];
        const float bottom = upper.GetRect().mY + upper.GetRect().mHeight;
        float y = upper.GetRect().mY;
        if (lower.mY > bottom) {
            if (lower.mY - bottom < drop)
                y = lower.mY - lower.mHeight;
            else
                y += drop;
        }
        upper.MoveTo(upper.GetRect().mX, y);
    }

    // The top one rises to the top edge.
    CStripe& top = *mStripes.back();
    const float topY = top.GetRect().mY - up;
    top.MoveTo(top.GetRect().mX, topY < 0 ? 0 : topY);

    // Lower stripes rise to the ones above.
    for (size_t k = n - 1; k >= 1; --k) {
        const Sexy::FRect& upper = mStripes[k]->GetRect();
        CStripe& lower = *mStripes[k - 1];
        const float bottom = upper.mY + upper.mHeight;
        float y = lower.GetRect().mY;
        if (y > bottom)
            y = y - up < bottom ? bottom : y - up;
        lower.MoveTo(lower.GetRect().mX, y);
    }
}

}  // namespace tg
