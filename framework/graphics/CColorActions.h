#pragma once
// Actions that change a node's colour: fading its alpha once or up and back
// down, and moving its red, green and blue between two colours.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>

#include <cstdint>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/graphics/CParticleAction.h"
#include "platform/Color.h"

namespace kv::graphics {

// Alpha from `from` to `to` over the window (limited to 0..255); once the
// clock has passed the end, the alpha is set to `to` one last time.
class CFadeAction : public CParticleAction {
public:
    CFadeAction() = default;
    CFadeAction(int from, int to) : mFrom(from), mTo(to) {}
    void Do(CParticleNode* node, float dt) override;

    bool IsDone() const { return mDone; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    int32_t mFrom = 0;
    int32_t mTo = 0;
    bool mDone = false;
};

// Alpha from `from` to `to` in the first half of the window and back in the
// second; 255 outside it, 0 once it has passed.
class CCycleFadeAction : public CParticleAction {
public:
    CCycleFadeAction() = default;
    CCycleFadeAction(float from, float to) : mFrom(from), mTo(to) {}
    void Do(CParticleNode* node, float dt) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    float mFrom = 0;
    float mTo = 0;
};

// Red, green and blue between two colours, the alpha left alone: over the
// window when the period is 0, otherwise there and back once per period.
class CColorAction : public CParticleAction {
public:
    CColorAction() = default;
    CColorAction(const Sexy::Color& from, const Sexy::Color& to, float period)
        : mPeriod(period), mFrom(from), mTo(to) {}
    void Do(CParticleNode* node, float dt) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    float mPeriod = 0;
    Sexy::Color mFrom = Sexy::Color(0, 0, 0, 255);
    Sexy::Color mTo = Sexy::Color(0, 0, 0, 255);
};

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CFadeAction, "kv::graphics::CFadeAction")
BOOST_CLASS_EXPORT_KEY2(kv::graphics::CCycleFadeAction, "kv::graphics::CCycleFadeAction")
BOOST_CLASS_EXPORT_KEY2(kv::graphics::CColorAction, "kv::graphics::CColorAction")
