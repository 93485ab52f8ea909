#pragma once
// The base of every particle action: a clock of its own and a time mode that
// decides on which steps the action acts.

#include <boost/serialization/access.hpp>
#include <boost/serialization/export.hpp>
#include <boost/smart_ptr/enable_shared_from_this.hpp>

namespace kv::graphics {

class CParticleNode;

// An action is shared through boost::shared_ptr (nodes and scripts hold it
// the same way); one object added to several nodes has one clock, which each
// of them advances.
class CParticleAction : public boost::enable_shared_from_this<CParticleAction> {
public:
    enum Mode : int { always = 0, window = 1, once = 2, periodic = 3 };

    CParticleAction() = default;
    virtual ~CParticleAction() = default;
    CParticleAction(const CParticleAction&) = delete;
    CParticleAction& operator=(const CParticleAction&) = delete;

    // One step of dt milliseconds on the node. The base only advances the clock.
    virtual void Do(CParticleNode* node, float dt);

    void StartActionTime(float t);
    void EndActionTime(float t);
    void OnceActionTime(float t);
    // The period is kept (and archived) but read by no action.
    void PeriodActionTime(float period, float start, float end);

    Mode GetMode() const { return mMode; }
    float GetTime() const { return mTime; }
    float GetStart() const { return mStart; }
    float GetEnd() const { return mEnd; }
    bool HasFired() const { return mFired; }
    float GetPeriodValue() const { return mPeriodValue; }

protected:
    // time += dt; a periodic clock past its end restarts at the start, the
    // excess dropped.
    void AdvanceClock(float dt);
    // Clamps a negative clock to 0, then tests the mode. A "once" action
    // fires here, so call it once per step.
    bool IsActive();
    // AdvanceClock then IsActive: the head of every timed Do.
    bool Step(float dt) {
        AdvanceClock(dt);
        return IsActive();
    }
    // (time - start) / (end - start). A window without a length of its own
    // (always mode, an open end, start = end) counts as finished: 1.
    float Fraction() const;

private:
    friend class boost::serialization::access;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/) {
        ar & mTime;
        ar & mStart;
        ar & mEnd;
        ar & mMode;
        ar & mPeriodValue;
        ar & mFired;
    }

    Mode mMode = always;
    float mTime = 0;
    float mStart = 0;
    float mEnd = 0;
    bool mFired = false;
    float mPeriodValue = 0;
};

// A float result truncated toward zero, held inside int so that a huge or
// non-finite value cannot overflow the conversion.
int TruncateToInt(float value);

}  // namespace kv::graphics

BOOST_CLASS_EXPORT_KEY2(kv::graphics::CParticleAction, "kv::graphics::CParticleAction")
