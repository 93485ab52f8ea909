#pragma once
// The amulet bar: one amulet's picture over a back picture, filling from the
// bottom in colour as the score grows while the unfilled part stays grey.
// The shown score runs smoothly towards the score the script adds, the
// amulet fades in when it is set and the bar can flash. The place built last
// is the current one, which shapes flying to the bar aim at.

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

#include <string>

#include "framework/gui/CWidgetComposition.h"
#include "game/meta/CAmulet.h"
#include "platform/MemoryImage.h"
#include "platform/Rect.h"

namespace tg {

class CAmuletPlace : public kv::gui::CWidgetComposition {
public:
    static constexpr const char* kConstantsGroup = "amulet_place";

    // An empty id, layer 0, the empty amulet; becomes the current place, then
    // reads the template (when there is one).
    explicit CAmuletPlace(const kv::gui::CLoader::CTemplate* t);
    // For archive loading; also becomes the current place.
    CAmuletPlace();
    // No longer the current place when it was.
    ~CAmuletPlace() override;
    CAmuletPlace(const CAmuletPlace&) = delete;
    CAmuletPlace& operator=(const CAmuletPlace&) = delete;

    // The place constructed last and not yet destroyed; null when none.
    static CAmuletPlace* GetCurrent();

    // The children first, then the bar over them.
    void Draw(Sexy::Graphics* g) override;
    // Fade-in, score and flash, then the children.
    void Update(float dt) override;
    // The bar rectangle ("amuletx", "amulety", "amuletwidth", "amuletheight")
    // and "backimage"; the amulet is cleared and its pictures left blank.
    void LoadTemplate(const kv::gui::CLoader::CTemplate& t) override;

    // Shows a copy of the amulet, fading it in over one second.
    void SetAmulet(const CAmulet& amulet);
    // Hides the amulet; its values and pictures stay.
    void ClearAmulet() { mValid = false; }
    // The amulet shown; null while none is. Lives inside the place.
    const CAmulet* GetAmulet() const { return mValid ? &mAmulet : nullptr; }
    bool IsValidAmulet() const { return mValid; }
    // The amulet's image id; empty while none is shown.
    std::string GetAmuletImage() const { return mValid ? mAmulet.GetImage() : std::string(); }

    // Raises the target; the shown score rises to it in score_up_speed
    // seconds, starting from the target when it was still draining. A score
    // that is not a finite number changes nothing. Without a positive
    // score_up_speed the shown score is at the target at once.
    void AddScore(float score);
    // The target drops to 0; at once, or draining in score_down_speed
    // seconds (at once too without a positive score_down_speed).
    void ClearScore(bool atOnce);
    // The shown score.
    float GetScore() const { return mShownScore; }
    float GetTargetScore() const { return mTargetScore; }
    // The target against the amulet's score value, 0..1 (0 for a value of 0).
    float GetCompletePercent() const;
    // An amulet is shown and its shown score reached its value.
    bool IsCompleted() const;
    // A flash of time milliseconds; one of no length (or no number) ends at
    // the next update and draws nothing.
    void Flash(float time);
    bool IsFlashing() const { return mFlashing; }
    bool IsShowing() const { return mShowing; }

    // The filled lower part of the bar, in the place's own coordinates: its
    // y is the fill level.
    Sexy::FRect GetAmuletBarRect() const;
    const Sexy::FRect& GetBar() const { return mBar; }
    const std::string& GetBackImageId() const { return mBackImageId; }
    float GetFillRate() const { return mFillRate; }
    float GetDrainRate() const { return mDrainRate; }

    // Rebuild the offscreen pictures from the resource pictures: the
    // amulet's (a missing picture leaves them as they were) and the back
    // picture's (a missing one leaves them blank).
    void UpdateAmuletImage();
    void UpdateBackImage();

    const Sexy::DDImage& GetGreyAmuletImage() const { return mGreyAmulet; }
    const Sexy::DDImage& GetGreyBackImage() const { return mGreyBack; }
    const Sexy::DDImage& GetColourAmuletImage() const { return mColourAmulet; }
    const Sexy::DDImage& GetColourBackImage() const { return mColourBack; }

    // The constants every place reads: seconds to rise, seconds to drain,
    // the fade-in timer's scale; 0 until the constants are read.
    static float GetScoreUpSpeed();
    static float GetScoreDownSpeed();
    static float GetShowTime();

    // The fade-in's alpha now (255 with no show_time to scale it) and the
    // flash's (0 without a flash of some length).
    int ShowAlpha() const;
    int FlashAlpha() const;

private:
    friend class boost::serialization::access;

    void MakeBlankAmuletImages();

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        ar & mAmulet;
        ar & mTargetScore;
        ar & mShownScore;
        ar & mBar.mX;
        ar & mBar.mY;
        ar & mBar.mWidth;
        ar & mBar.mHeight;
        ar & mValid;
        ar & mBackImageId;
        ar & mFlashing;
        ar & mFlashTime;
        ar & mFlashTimer;
        ar & mShowTimer;
        ar & mShowing;
        ar & mReserved;
        ar & mFillRate;
        ar & mDrainRate;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        ar & mAmulet;
        ar & mTargetScore;
        ar & mShownScore;
        ar & mBar.mX;
        ar & mBar.mY;
        ar & mBar.mWidth;
        ar & mBar.mHeight;
        ar & mValid;
        ar & mBackImageId;
        ar & mFlashing;
        ar & mFlashTime;
        ar & mFlashTimer;
        ar & mShowTimer;
        ar & mShowing;
        ar & mReserved;
        ar & mFillRate;
        ar & mDrainRate;
        // The pictures are not saved: rebuilt from the resources, blank
        // where a picture is missing.
        MakeBlankAmuletImages();
        UpdateAmuletImage();
        UpdateBackImage();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    bool mFlashing = false;
    float mFlashTime = 0;
    float mFlashTimer = 0;
    float mFillRate = 0;
    float mDrainRate = 0;
    float mShowTimer = 0;
    bool mShowing = false;
    CAmulet mAmulet;
    float mTargetScore = 0;
    float mShownScore = 0;
    // Kept for the save files' layout only.
    std::string mReserved;
    Sexy::FRect mBar;
    bool mValid = false;
    std::string mBackImageId;
    Sexy::DDImage mGreyAmulet;
    Sexy::DDImage mGreyBack;
    Sexy::DDImage mColourAmulet;
    Sexy::DDImage mColourBack;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CAmuletPlace, "tg::CAmuletPlace")
