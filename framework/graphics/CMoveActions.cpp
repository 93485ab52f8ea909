#include "framework/graphics/CMoveActions.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <boost/serialization/base_object.hpp>

#include <cmath>

#include "framework/graphics/CParticleNode.h"

namespace kv::graphics {

void CMoveAction::Do(CParticleNode* node, float dt) {
    if (!Step(dt) || !node)
        return;
    const float g = dt / 1000;
    const Sexy::SexyVector2 accel = node->GetAccel();
    Sexy::SexyVector2 speed = node->GetSpeed();
    speed.x += accel.x * g;
    speed.y += accel.y * g;
    node->SetSpeed(speed.x, speed.y);
    const Sexy::SexyVector2 position = node->GetPosition();
    node->SetPosition(position.x + speed.x * g, position.y + speed.y * g);
}

template <class Archive>
void CMoveAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
}

void CLineMoveAction::Do(CParticleNode* node, float dt) {
    if (!Step(dt) || !node)
        return;
    const float f = Fraction();
    node->SetPosition(mFrom.x + (mTo.x - mFrom.x) * f, mFrom.y + (mTo.y - mFrom.y) * f);
}

template <class Archive>
void CLineMoveAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    ar & mFrom;
    ar & mTo;
}

Sexy::SexyVector2 CBezierMoveAction::Evaluate(const Sexy::SexyVector2& p0,
                                              const Sexy::SexyVector2& p1,
                                              const Sexy::SexyVector2& p2,
                                              const Sexy::SexyVector2& p3, float t) {
    const float c = 1 - t;
    const float a = c * c * c, b = 3 * c * c * t, d = 3 * c * t * t, e = t * t * t;
    return Sexy::SexyVector2(a * p0.x + b * p1.x + d * p2.x + e * p3.x,
                             a * p0.y + b * p1.y + d * p2.y + e * p3.y);
}

void CBezierMoveAction::Do(CParticleNode* node, float dt) {
    if (!Step(dt) || !node)
        return;
    const Sexy::SexyVector2 p = Evaluate(mP0, mP1, mP2, mP3, Fraction());
    node->SetPosition(p.x, p.y);
}

template <class Archive>
void CBezierMoveAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    ar & mP0;
    ar & mP1;
    ar & mP2;
    ar & mP3;
}

CSpiralMoveAction::CSpiralMoveAction(float x0, float y0, float x1, float y1, float speed,
                                     bool inward)
    : mCentre(x0, y0), mPoint(x1, y1), mInward(inward), mSpeed(speed) {
    if (inward) {
        if (x1 == x0)
            mPhase = y0 >= y1 ? 1.5707963f : 4.712389f;
        else
            mPhase = std::atan((y0 - y1) / (x0 - x1));
    } else {
        if (x1 == x0)
            mPhase = y0 <= y1 ? 1.5707963f : 4.712389f;
        else
            mPhase = std::atan((y1 - y0) / (x1 - x0));
    }
}

void CSpiralMoveAction::Do(CParticleNode* node, float dt) {
    if (!Step(dt) || !node)
        return;
    mPhase += dt * mSpeed / 1000;
    const float f = Fraction();
    Sexy::SexyVector2 v;
    if (mInward)
        v = (mPoint - mCentre) * (1 - f);
    else
        v = (mCentre - mPoint) * f;
    const float c = std::cos(mPhase), s = std::sin(mPhase);
    node->SetPosition(mCentre.x + v.x * c - v.y * s, mCentre.y + v.x * s + v.y * c);
}

template <class Archive>
void CSpiralMoveAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    ar & mCentre;
    ar & mPoint;
    ar & mPhase;
    ar & mInward;
    ar & mSpeed;
}

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CMoveAction)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CLineMoveAction)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CBezierMoveAction)
BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CSpiralMoveAction)
