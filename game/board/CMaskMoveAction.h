#pragma once
// A particle action that puts its node on a random visible pixel of a
// shape's mask.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>

#include <cstdint>

#include "framework/graphics/CParticleAction.h"

namespace kv::graphics {

class CMaskMoveAction : public CParticleAction {
public:
    // Draws before giving up on a mask with (nearly) no visible pixel; the
    // node then stays where it is.
    static constexpr int kMaxDraws = 4096;

    CMaskMoveAction() = default;
    explicit CMaskMoveAction(int shapeId) : mShapeId(shapeId) {}
    void Do(CParticleNode* node, float dt) override;

    int GetShapeId() const { return mShapeId; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    int32_t mShapeId = -1;
};

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CMaskMoveAction, "kv::graphics::CMaskMoveAction")
