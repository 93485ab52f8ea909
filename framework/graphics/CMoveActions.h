#pragma once
// Actions that move a node: by its speed and acceleration, along a line,
// along a cubic Bezier curve, and on a spiral about a centre.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/graphics/CParticleAction.h"
#include "platform/SexyVector2.h"

namespace kv::graphics {

// speed += accel * dt; position += speed * dt (per second, new speed).
class CMoveAction : public CParticleAction {
public:
    CMoveAction() = default;
    void Do(CParticleNode* node, float dt) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// From one point to another over the action's window.
class CLineMoveAction : public CParticleAction {
public:
    CLineMoveAction() = default;
    CLineMoveAction(float x0, float y0, float x1, float y1) : mFrom(x0, y0), mTo(x1, y1) {}
    CLineMoveAction(const Sexy::SexyVector2& from, const Sexy::SexyVector2& to)
        : mFrom(from), mTo(to) {}
    void Do(CParticleNode* node, float dt) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    Sexy::SexyVector2 mFrom;
    Sexy::SexyVector2 mTo;
};

// Along the cubic Bezier curve p0..p3 over the action's window.
class CBezierMoveAction : public CParticleAction {
public:
    CBezierMoveAction() = default;
    CBezierMoveAction(float p0x, float p0y, float p1x, float p1y, float p2x, float p2y, float p3x,
                      float p3y)
        : mP0(p0x, p0y), mP1(p1x, p1y), mP2(p2x, p2y), mP3(p3x, p3y) {}
    CBezierMoveAction(const Sexy::SexyVector2& p0, const Sexy::SexyVector2& p1,
                      const Sexy::SexyVector2& p2, const Sexy::SexyVector2& p3)
        : mP0(p0), mP1(p1), mP2(p2), mP3(p3) {}
    void Do(CParticleNode* node, float dt) override;

    // The curve at t (0..1), per coordinate.
    static Sexy::SexyVector2 Evaluate(const Sexy::SexyVector2& p0, const Sexy::SexyVector2& p1,
                                      const Sexy::SexyVector2& p2, const Sexy::SexyVector2& p3,
                                      float t);

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    Sexy::SexyVector2 mP0, mP1, mP2, mP3;
};

// Turns the vector from the centre to the point by a phase that grows with
// the angular speed, shrinking it to 0 over the window (inward) or growing
// it from 0 (outward). The phase starts at the angle the constructor derives
// from the two points, so the first position is that vector turned by it.
class CSpiralMoveAction : public CParticleAction {
public:
    CSpiralMoveAction() = default;
    CSpiralMoveAction(float x0, float y0, float x1, float y1, float speed, bool inward);
    CSpiralMoveAction(const Sexy::SexyVector2& centre, const Sexy::SexyVector2& point, float speed,
                      bool inward)
        : CSpiralMoveAction(centre.x, centre.y, point.x, point.y, speed, inward) {}
    void Do(CParticleNode* node, float dt) override;

    float GetPhase() const { return mPhase; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    Sexy::SexyVector2 mCentre;
    Sexy::SexyVector2 mPoint;
    float mPhase = 0;
    bool mInward = true;
    float mSpeed = 0;
};

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CMoveAction, "kv::graphics::CMoveAction")
BOOST_CLASS_EXPORT_KEY2(kv::graphics::CLineMoveAction, "kv::graphics::CLineMoveAction")
BOOST_CLASS_EXPORT_KEY2(kv::graphics::CBezierMoveAction, "kv::graphics::CBezierMoveAction")
BOOST_CLASS_EXPORT_KEY2(kv::graphics::CSpiralMoveAction, "kv::graphics::CSpiralMoveAction")
