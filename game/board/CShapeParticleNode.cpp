#include "game/board/CShapeParticleNode.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>

#include "framework/data/CCheckedIArchive.h"
#include "game/board/CShape.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CShapeParticleNode)

namespace kv::graphics {

CShapeParticleNode::CShapeParticleNode() = default;

CShapeParticleNode::CShapeParticleNode(int shapeId, const Sexy::Color& colour)
    : mShapeId(shapeId), mShapeColour(colour) {
    RebuildImage();
}

CShapeParticleNode::CShapeParticleNode(const EmitterPtr& emitter, int shapeId, const Sexy::Color& colour,
                                       bool eternal)
    : CParticleNode(emitter, eternal), mShapeId(shapeId), mShapeColour(colour) {
    RebuildImage();
}

CShapeParticleNode::~CShapeParticleNode() = default;

void CShapeParticleNode::RebuildImage() {
    if (mShapeId == tg::CShape::kNoShape || mShapeColour == Sexy::Color(0, 0, 0, 255))
        return;
    const tg::CShape shape(mShapeId, mShapeColour);
    const kv::gui::CImage copy = shape.GetImage();
    if (mOwnedImage)
        return;
    const kv::gui::CIntVector size = copy.GetImageSize();
    auto image = boost::make_shared<Sexy::MemoryImage>();
    // A shape without a picture gives a node without one.
    if (size.x <= 0 || size.y <= 0 || !image->Create(size.x, size.y))
        return;
    {
        Sexy::Graphics g(image.get());
        g.SetColor(mShapeColour);
        copy.Draw(&g, 0, 0);
    }
    image->BitsChanged();
    mOwnedImage = image;
    mImage.SetImage(boost::shared_ptr<Sexy::Image>(image));
    mImage.AddFlags(kv::gui::CImage::center_pos);
}

}  // namespace kv::graphics
