#pragma once
// Destroys its node once the node has no children left.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>

#include "framework/graphics/CParticleAction.h"

namespace kv::graphics {

class CDieOnChildDiesAction : public CParticleAction {
public:
    CDieOnChildDiesAction() = default;
    void Do(CParticleNode* node, float dt) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CDieOnChildDiesAction, "kv::graphics::CDieOnChildDiesAction")
