#include "framework/graphics/CParticleAction.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <cmath>

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CParticleAction)

namespace kv::graphics {

int TruncateToInt(float value) {
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    if (std::isnan(value))
        return 0;
    if (value > kLimit)
        return static_cast<int>(kLimit);
    if (value < -kLimit)
        return static_cast<int>(-kLimit);
    return static_cast<int>(value);
}

void CParticleAction::Do(CParticleNode* /*node*/, float dt) { AdvanceClock(dt); }

void CParticleAction::StartActionTime(float t) {
    mMode = window;
    mStart = t;
}

void CParticleAction::EndActionTime(float t) {
    mMode = window;
    mEnd = t;
}

void CParticleAction::OnceActionTime(float t) {
    mMode = once;
    mStart = t;
}

void CParticleAction::PeriodActionTime(float period, float start, float end) {
    mMode = periodic;
    mPeriodValue = period;
    mStart = start;
    mEnd = end;
}

void CParticleAction::AdvanceClock(float dt) {
    mTime += dt;
    if (mMode == periodic && mTime > mEnd)
        mTime = mStart;
}

bool CParticleAction::IsActive() {
    if (mTime < 0)
        mTime = 0;
    switch (mMode) {
    case always:
        return true;
    case window:
    case periodic:
        if ((mStart == mEnd && mEnd != 0) || mTime < mStart || (mEnd != 0 && mTime > mEnd))
            return false;
        return true;
    case once:
        if (mFired || mTime < mStart)
            return false;
        mFired = true;
        return true;
    }
    return true;  // a mode value read from an archive that names no mode
}

float CParticleAction::Fraction() const {
    const float span = mEnd - mStart;
    if (!(span > 0))
        return 1.0f;
    return (mTime - mStart) / span;
}

}  // namespace kv::graphics
