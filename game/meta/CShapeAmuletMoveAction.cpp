/*
 * Flies a particle node along a cubic Bezier curve whose end height is looked up anew at each
 * step, so the flight follows the bar's level when it changes on the way.
 */
#include "game/meta/CShapeAmuletMoveAction.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "framework/graphics/CMoveActions.h"
#include "framework/graphics/CParticleNode.h"
#include "game/meta/CAmuletPlace.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CShapeAmuletMoveAction)

namespace kv::graphics {

void CShapeAmuletMoveAction::Do(CParticleNode* node, float dt) {
    // Step comes before the null test, so the action gets its dt even without a node.
    if (!Step(dt) || !node)
        return;
    const tg::CAmuletPlace* place = tg::CAmuletPlace::GetCurrent();
    if (!place)
        return;
    // mP3.y has no part in the path; it is only stored and archived.
    const Sexy::SexyVector2 end(mP3.x, place->GetAmuletBarRect().mY + place->GetAbsPos().y);
    const Sexy::SexyVector2 p = CBezierMoveAction::Evaluate(mP0, mP1, mP2, end, Fraction());
    node->SetPosition(p.x, p.y);
}

template <class Archive>
void CShapeAmuletMoveAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
    ar & mP0;
    ar & mP1;
    ar & mP2;
    ar & mP3;
}

}  // namespace kv::graphics
