#include "framework/graphics/CColorActions.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <boost/serialization/base_object.hpp>

#include <algorithm>
#include <cmath>

#include "framework/graphics/CParticleNode.h"

namespace kv::graphics {

namespace {

void SetAlpha(CParticleNode* node, int alpha) {
    Sexy::Color color = node->GetColor();
    color.mAlpha = alpha;
    node->SetColor(color);
}

// A channel moved by e from a to b, truncated; the difference is taken in
// float so that channels scripts set far outside 0..255 cannot overflow.
int Blend(int from, int to, float e) {
    return TruncateToInt((static_cast<float>(to) - static_cast<float>(from)) * e +
                         static_cast<float>(from));
}

}  // namespace

void CFadeAction::Do(CParticleNode* node, float dt) {
    const bool active = Step(dt);
    if (!node)
        return;
    if (active) {
        SetAlpha(node, std::clamp(Blend(mFrom, mTo, Fraction()), 0, 255));
    } else if (GetTime() > GetEnd() && !mDone) {
        mDone = true;
        SetAlpha(node, mTo);
    }
}

template <class Archive>
void CFadeAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    ar & mFrom;
    ar & mTo;
    ar & mDone;
}

void CCycleFadeAction::Do(CParticleNode* node, float dt) {
    const bool active = Step(dt);
    if (!node)
        return;
    int alpha = 255;
    if (active) {
        const float start = GetStart(), end = GetEnd(), time = GetTime();
        const float mid = (start + end) * 0.5f;
        const float half = (end - start) * 0.5f;
        // A window without length has no ramp: it stands at the far value.
        float ramp = 1.0f;
        if (half > 0)
            ramp = time < mid ? (time - start) / half : (end - time) / half;
        alpha = TruncateToInt(mFrom + (mTo - mFrom) * ramp);
    }
    SetAlpha(node, alpha);
    if (GetTime() > GetEnd())
        SetAlpha(node, 0);
}

template <class Archive>
void CCycleFadeAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    ar & mFrom;
    ar & mTo;
}

void CColorAction::Do(CParticleNode* node, float dt) {
    if (!Step(dt) || !node)
        return;
    float e;
    if (mPeriod == 0) {
        e = Fraction();
    } else {
        e = 1 - (std::cos(GetTime() / mPeriod * 6.283f) + 1) * 0.5f;
        e = std::clamp(e, 0.0f, 1.0f);
    }
    const Sexy::Color current = node->GetColor();
    node->SetColor(Sexy::Color(Blend(mFrom.mRed, mTo.mRed, e), Blend(mFrom.mGreen, mTo.mGreen, e),
                               Blend(mFrom.mBlue, mTo.mBlue, e), current.mAlpha));
}

template <class Archive>
void CColorAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    ar & mPeriod;
    ar & mFrom;
    ar & mTo;
}

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CFadeAction)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CCycleFadeAction)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CColorAction)
