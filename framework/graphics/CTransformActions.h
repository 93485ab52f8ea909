#pragma once
// Actions that turn, scale and resize a node.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/graphics/CParticleAction.h"
#include "platform/SexyVector2.h"

namespace kv::graphics {

// Turns the node at an angular speed (radians per second), keeping the
// angle within one turn (the turn taken as 6.283).
class CRotateAction : public CParticleAction {
public:
    CRotateAction() = default;
    explicit CRotateAction(float speed) : mSpeed(speed) {}
    void Do(CParticleNode* node, float dt) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    float mSpeed = 0;
};

// Scale from `from` to `to` over the window; periodic: up and back over
// each period.
class CScaleAction : public CParticleAction {
public:
    CScaleAction() = default;
    CScaleAction(float from, float to) : mFrom(from), mTo(to) {}
    void Do(CParticleNode* node, float dt) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    float mFrom = 1.0f;
    float mTo = 1.0f;
};

// Drawn size from one width and height to another over the window.
class CChangeSizeAction : public CParticleAction {
public:
    CChangeSizeAction() = default;
    CChangeSizeAction(float w0, float h0, float w1, float h1) : mFrom(w0, h0), mTo(w1, h1) {}
    CChangeSizeAction(const Sexy::SexyVector2& from, const Sexy::SexyVector2& to)
        : mFrom(from), mTo(to) {}
    void Do(CParticleNode* node, float dt) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    Sexy::SexyVector2 mFrom;
    Sexy::SexyVector2 mTo;
};

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CRotateAction, "kv::graphics::CRotateAction")
BOOST_CLASS_EXPORT_KEY2(kv::graphics::CScaleAction, "kv::graphics::CScaleAction")
BOOST_CLASS_EXPORT_KEY2(kv::graphics::CChangeSizeAction, "kv::graphics::CChangeSizeAction")
