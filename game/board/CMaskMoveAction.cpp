#include "game/board/CMaskMoveAction.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include <string>

#include "framework/data/CCheckedIArchive.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/gui/ResourceManagerPointer.h"
#include "game/board/ShapeLoader.h"
#include "platform/Image.h"
#include "platform/Random.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::graphics::CMaskMoveAction)

namespace kv::graphics {

void CMaskMoveAction::Do(CParticleNode* node, float dt) {
    if (!Step(dt) || !node)
        return;
    const std::string name = tg::GetShapeMaskName(mShapeId);
    if (name.empty() || !kv::gui::g_ResourceManager)
        return;
    const Sexy::Image* mask = kv::gui::GetImageResource(name);
    if (!mask)
        return;
    const int width = mask->GetWidth();
    const int height = mask->GetHeight();
    const uint32_t* bits = mask->GetBits();
    if (width <= 0 || height <= 0 || !bits)
        return;
    for (int i = 0; i < kMaxDraws; ++i) {
        const int x = platform::Rand() % width;
        const int y = platform::Rand() % height;
        if (bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] >> 24) {
            node->SetPosition(static_cast<float>(x), static_cast<float>(y));
            return;
        }
    }
}

template <class Archive>
void CMaskMoveAction::serialize(Archive& ar, const unsigned int /*version*/) {
    ar& boost::serialization::base_object<CParticleAction>(*this);
    ar& mShapeId;
}

}  // namespace kv::graphics
