#pragma once
// A particle that shows a game shape: the node draws the shape's picture
// into a picture of its own.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/graphics/CParticleNode.h"
#include "platform/Color.h"

namespace Sexy {
class MemoryImage;
}

namespace kv::graphics {

class CShapeParticleNode : public CParticleNode {
public:
    // Shape id -1 and opaque black: no picture.
    CShapeParticleNode();
    CShapeParticleNode(int shapeId, const Sexy::Color& colour);
    CShapeParticleNode(const EmitterPtr& emitter, int shapeId, const Sexy::Color& colour, bool eternal);
    ~CShapeParticleNode() override;

    // Builds the picture once per node from a shape of the id and colour;
    // nothing for id -1, for opaque black or for a shape without a picture.
    void RebuildImage();

    int GetShapeId() const { return mShapeId; }
    const Sexy::Color& GetShapeColor() const { return mShapeColour; }
    Sexy::MemoryImage* GetOwnedImage() const { return mOwnedImage.get(); }

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar& boost::serialization::base_object<CParticleNode>(*this);
        ar& mShapeId;
        ar& mShapeColour;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar& boost::serialization::base_object<CParticleNode>(*this);
        ar& mShapeId;
        ar& mShapeColour;
        RebuildImage();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    // Shared with every copy of the node's image.
    boost::shared_ptr<Sexy::MemoryImage> mOwnedImage;
    int32_t mShapeId = -1;
    Sexy::Color mShapeColour = Sexy::Color(0, 0, 0, 255);
};

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CShapeParticleNode, "kv::graphics::CShapeParticleNode")
