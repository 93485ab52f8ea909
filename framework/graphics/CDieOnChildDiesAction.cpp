#include "framework/graphics/CDieOnChildDiesAction.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <boost/serialization/base_object.hpp>

#include "framework/graphics/CParticleNode.h"

namespace kv::graphics {

void CDieOnChildDiesAction::Do(CParticleNode* node, float dt) {
    if (!Step(dt) || !node)
        return;
    if (node->GetParticleNumber() == 0)
        node->Destroy();
}

template <class Archive>
void CDieOnChildDiesAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar & boost::serialization::base_object<CParticleAction>(*this);
}

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CDieOnChildDiesAction)
