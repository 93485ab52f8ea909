#pragma once
// A particle action that flies its node along a cubic Bezier curve to the
// amulet bar: the curve ends at the present top of the bar's filling of the
// current amulet place.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/graphics/CParticleAction.h"
#include "platform/SexyVector2.h"

namespace kv::graphics {

class CShapeAmuletMoveAction : public CParticleAction {
public:
    CShapeAmuletMoveAction() = default;
    CShapeAmuletMoveAction(float p0x, float p0y, float p1x, float p1y, float p2x, float p2y, float p3x,
                           float p3y)
        : mP0(p0x, p0y), mP1(p1x, p1y), mP2(p2x, p2y), mP3(p3x, p3y) {}
    CShapeAmuletMoveAction(const Sexy::SexyVector2& p0, const Sexy::SexyVector2& p1,
                           const Sexy::SexyVector2& p2, const Sexy::SexyVector2& p3)
        : mP0(p0), mP1(p1), mP2(p2), mP3(p3) {}

    // The curve's end keeps its x; its y is the fill level of the current
    // place's bar in absolute coordinates. Nothing while no place is current.
    void Do(CParticleNode* node, float dt) override;

    const Sexy::SexyVector2& GetP0() const { return mP0; }
    const Sexy::SexyVector2& GetP1() const { return mP1; }
    const Sexy::SexyVector2& GetP2() const { return mP2; }
    const Sexy::SexyVector2& GetP3() const { return mP3; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    Sexy::SexyVector2 mP0, mP1, mP2, mP3;
};

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CShapeAmuletMoveAction, "kv::graphics::CShapeAmuletMoveAction")
