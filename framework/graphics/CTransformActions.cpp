#include "framework/graphics/CTransformActions.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <boost/serialization/base_object.hpp>

#include "framework/graphics/CParticleNode.h"

namespace kv::graphics {

void CRotateAction::Do(CParticleNode* node, float dt) {
    if (!Step(dt) || !node)
        return;
    float a = node->GetAngle() + dt * mSpeed / 1000;
    if (mSpeed > 0 && a >= 6.283f)
        a -= 6.283f;
    if (mSpeed < 0 && a < 0)
        a += 6.283f;
    node->SetAngle(a);
}

template <class Archive>
void CRotateAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    ar & mSpeed;
}

void CScaleAction::Do(CParticleNode* node, float dt) {
    if (!Step(dt) || !node)
        return;
    float s;
    if (GetMode() == periodic) {
        const float half = (GetEnd() - GetStart()) * 0.5f;
        float d = GetTime() - GetStart();
        if (d > half)
            d = 2 * half - d;
        // A period without length stands at the far value.
        s = half > 0 ? mFrom + d * (mTo - mFrom) / half : mTo;
    } else {
        s = mFrom + (mTo - mFrom) * Fraction();
    }
    if (s > 0)
        node->SetScale(s);
}

template <class Archive>
void CScaleAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    ar & mFrom;
    ar & mTo;
}

void CChangeSizeAction::Do(CParticleNode* node, float dt) {
    if (!Step(dt) || !node)
        return;
    const float f = Fraction();
    node->SetSize(mFrom.x + (mTo.x - mFrom.x) * f, mFrom.y + (mTo.y - mFrom.y) * f);
}

template <class Archive>
void CChangeSizeAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    ar & mFrom;
    ar & mTo;
}

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CRotateAction)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CScaleAction)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CChangeSizeAction)
