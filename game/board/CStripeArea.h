#pragma once
// The playing field: the stripes as a vertical stack, lowest first. The
// stripes slide in from the side, stay stacked against the top edge while
// play goes on (an upper stripe falls onto the one below, a lower one rises
// to the one above, the top one rises to the edge), pause and resume, slide
// out to both sides, flash the free holes of one shape id and turn grey.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/collections_save_imp.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/app/ArchiveChecks.h"
#include "game/board/CStripe.h"
#include "platform/Color.h"

namespace tg {

class CStripeArea : public kv::gui::CWidgetComposition {
public:
    enum State { arriving = 0, leaving = 1, playing = 2, paused = 3, idle = 4 };
    using StripePtr = boost::shared_ptr<CStripe>;
    using StripeQueue = std::deque<StripePtr>;

    static constexpr int kNoFlashId = -1;
    static constexpr int kFlashIdAtStart = -10;

    // Idle; the composition's template, then clipped to its own rectangle.
    explicit CStripeArea(const kv::gui::CLoader::CTemplate* t);
    // For archive loading.
    CStripeArea();
    ~CStripeArea() override;

    void UpdateF(float dt) override;
    // Only a point inside the area reaches the stripes.
    bool MouseDown(int x, int y, int button, int mods) override;
    void MouseUp(int x, int y, int button) override;
    void LoadTemplate(const kv::gui::CLoader::CTemplate& t) override;

    // Puts the stripe below the lowest one (at the area's bottom edge or
    // lower) and makes it a child; it starts moving when the area is
    // playing. A stripe that cannot be added (it has a place elsewhere) is
    // not kept: a box says why.
    void InsertStripe(const StripePtr& stripe);
    // Nothing for a stripe that is not this area's; the ones above move
    // down one index.
    void RemoveStripe(const CStripe* stripe);
    // Every stripe goes, and the flashing stops at once.
    void Clear();
    // Null out of range.
    CStripe* GetStripe(int index) const;
    // -1 when the stripe is not this area's.
    int GetStripeNum(const CStripe* stripe) const;
    int EnumStripes() const { return static_cast<int>(mStripes.size()); }
    const StripeQueue& GetStripes() const { return mStripes; }

    bool HasFreeHoles(int id, bool visibleOnly) const;
    int CountFreeHoles(int id) const;

    // Slide in (from any state; only an idle area plays the arrival sound).
    void StartPlay();
    // Slide out to both sides; nothing while idle or leaving already.
    void EndPlay();
    // The stripes slow to a stop over slowDown ms, stand for time ms and
    // speed up again the other way. While arriving, leaving or paused, only
    // lengthens the standstill.
    void Pause(float slowDown, float time);
    void Unpause();
    bool IsPaused() const { return mState == paused; }
    bool IsPlaying() const { return mState == playing || mState == paused; }

    // Arms the flashing for `time` more ms; ChangeFlashID names the id.
    void FlashHoles(float time, float period, const Sexy::Color& colour1, const Sexy::Color& colour2);
    // Nothing unless armed: the free holes of the id flash instead of the old id's.
    void ChangeFlashID(int id);
    void StopFlash(bool immediately);
    void PlayGrayscaleEffect(float time);

    State GetState() const { return mState; }
    float GetPauseTime() const { return mPauseTime; }
    float GetSlowDownTime() const { return mSlowDownTime; }
    float GetPauseElapsed() const { return mPauseElapsed; }
    float GetArrivalDistance() const { return mArrivalDistance; }
    float GetLeavingDistance() const { return mLeavingDistance; }
    bool IsFlashOn() const { return mFlashOn; }
    float GetFlashTime() const { return mFlashTime; }
    int GetFlashId() const { return mFlashId; }
    float GetFlashPeriod() const { return mFlashPeriod; }
    const Sexy::Color& GetFlashColour1() const { return mFlashColour1; }
    const Sexy::Color& GetFlashColour2() const { return mFlashColour2; }

    // The "stripes" constants (pixels per second), 0 until read.
    struct Speeds {
        float drop = 0;   // an upper stripe falling onto the one below
        float up = 0;     // a lower stripe, and the top one, rising
        float start = 0;  // sideways at the start of the arrival
        float end = 0;    // base of the sideways speed of the leaving
    };
    static const Speeds& GetSpeeds();
    static void ReadStripesConstants(const std::map<std::string, std::string>& group);

private:
    friend class boost::serialization::access;

    void UpdateArriving(float dt);
    void UpdateLeaving(float dt);
    // Pulls the stack up against the top edge and closes its gaps.
    void Settle(float dt);
    // The area's stripe speed: |GetSpeed| of the highest stripe.
    float HighestSpeed() const;

    // The queue in the bytes the library writes for a std::deque of tracked
    // shared pointers, read back with its count checked against the file
    // before anything is allocated for it (the library's own deque loading
    // resizes to whatever count the file holds).
    struct ArchivedQueue {
        const StripeQueue* saved;  // the queue to write
        StripeQueue* loaded;       // the queue to fill

        template <class Archive>
        void save(Archive& ar, const unsigned int /*version*/) const {
            boost::serialization::stl::save_collection(ar, *saved);
        }
        template <class Archive>
        void load(Archive& ar, const unsigned int /*version*/) {
            const size_t count = archive_checks::LoadCount(ar, sizeof(int16_t), "stripe");
            for (size_t i = 0; i < count; ++i) {
                StripePtr stripe;
                ar & boost::serialization::make_nvp("item", stripe);
                if (!stripe)
                    throw CDamagedArchive("a stripe area lists a missing stripe");
                loaded->push_back(stripe);
            }
        }
        BOOST_SERIALIZATION_SPLIT_MEMBER()
    };

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        const int state = mState;
        ar & state;
        ar & mPauseTime;
        ar & mSlowDownTime;
        ar & mPauseElapsed;
        ar & mArrivalDistance;
        ar & mLeavingDistance;
        const ArchivedQueue stripes{&mStripes, nullptr};
        ar & stripes;
        ar & mFlashOn;
        ar & mFlashTime;
        ar & mFlashId;
        ar & mFlashPeriod;
        ar & mFlashColour1;
        ar & mFlashColour2;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        int state = 0;
        ar & state;
        if (state < arriving || state > idle)
            throw CDamagedArchive("a stripe area's state is out of range");
        mState = static_cast<State>(state);
        ar & mPauseTime;
        ar & mSlowDownTime;
        ar & mPauseElapsed;
        ar & mArrivalDistance;
        ar & mLeavingDistance;
        StripeQueue stripes;
        ArchivedQueue archived{nullptr, &stripes};
        ar & archived;
        mStripes.swap(stripes);
        mFlashOn = archive_checks::LoadBool(ar);
        ar & mFlashTime;
        ar & mFlashId;
        ar & mFlashPeriod;
        ar & mFlashColour1;
        ar & mFlashColour2;
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    State mState = idle;
    float mPauseTime = 0;
    float mSlowDownTime = 0;
    float mPauseElapsed = 0;
    float mArrivalDistance = 0;
    float mLeavingDistance = 0;
    StripeQueue mStripes;
    bool mFlashOn = false;
    float mFlashTime = 0;
    int mFlashId = kFlashIdAtStart;
    // Only read once FlashHoles stored one; 0 before, so that a save holds
    // no indeterminate value.
    float mFlashPeriod = 0;
    Sexy::Color mFlashColour1 = Sexy::Color(0, 0, 0, 255);
    Sexy::Color mFlashColour2 = Sexy::Color(0, 0, 0, 255);
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CStripeArea, "tg::CStripeArea")
