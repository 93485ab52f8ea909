#pragma once
// The god beside the board: a body, one of three mood pictures and a tinted
// hair picture over a wide sky that pans as the god's satisfaction falls.
// The god fades in and out, shows a speech bubble with an amulet in it now
// and then, plays a warning sound faster the lower the satisfaction sinks
// and can be lit up by a coloured flash. The gods and their hair colours are
// the rows of "properties\gods.xml"; the thresholds and timings are the
// constants group "god_place".

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/ArchiveValueTypes.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/app/ArchiveChecks.h"
#include "platform/Color.h"

namespace Sexy {
class Image;
class MemoryImage;
}  // namespace Sexy

namespace tg {

class CAmulet;

class CGodPlace : public kv::gui::CWidgetComposition {
public:
    enum Mode { hidden = 0, appearing = 1, disappearing = 2, present = 3 };
    enum Mood { angry = 0, normal = 1, happy = 2 };
    using ImagePtr = boost::shared_ptr<kv::gui::CImageWidget>;
    // God name -> hair colours, names in byte order.
    using GodTable = std::map<std::string, std::vector<Sexy::Color>>;

    // Table "god": columns "images" (the god's name) and "hair_colors".
    static constexpr const char* kGodsFile = "properties\\gods.xml";
    static constexpr const char* kConstantsGroup = "god_place";
    static constexpr const char* kDangerSound = "sound_danger";

    // The group "god_place" as its reader last saw it; every value 0 and the
    // highlight colour opaque black before.
    struct Constants {
        float dark = 0;            // shown satisfaction below which the sky pans
        float flash = 0;           // shown satisfaction below which the danger sound repeats
        float aFlashPeriod = 0;    // danger period just below "flash", ms
        float bFlashPeriod = 0;    // danger period at satisfaction 0, ms
        float satChangeSpeed = 0;  // units per second
        Sexy::Color highlightColour;
    };

    explicit CGodPlace(const kv::gui::CLoader::CTemplate* t);
    // For archive loading.
    CGodPlace();
    ~CGodPlace() override;

    // The sky, then (while a god with all pictures is shown) the god and the
    // highlight, then the children.
    void Draw(Sexy::Graphics* g) override;
    // The god's own clock only: the children get the composition's UpdateF.
    void Update(float dt) override;
    // "bubble_period", "bubble_show_time", "skyimage"; the "bubble" and
    // "amulet" children are found and hidden, and a new sky is made. An
    // error is shown in a message box.
    void LoadTemplate(const kv::gui::CLoader::CTemplate& t) override;

    // A new god fades in over time ms (at once for a time of 0 or less).
    void ShowGod(float time);
    // The god fades out over time ms; nothing before a god was chosen.
    void HideGod(float time);
    void StartLevel() { mLevelEnded = false; }
    // The danger sound stays silent until StartLevel.
    void EndLevel();
    // A flash of the highlight colour over time seconds.
    void Highlight(float time);
    // Kept to 0..100 (NaN counts as 0).
    void SetSatisfaction(float value);
    // Another god of the table than the current one, with a new hair colour.
    void ChangeGod();
    // The amulet's picture, scaled into the "amulet" child's size.
    void SetAmulet(const CAmulet& amulet);

    Mode GetMode() const { return mMode; }
    bool IsLevelEnded() const { return mLevelEnded; }
    float GetSatisfaction() const { return mSatisfaction; }
    float GetShownSatisfaction() const { return mShownSatisfaction; }
    float GetShowTime() const { return mShowTime; }
    float GetHideTime() const { return mHideTime; }
    float GetHighlightTime() const { return mHighlightTime; }
    float GetHighlightTimer() const { return mHighlightTimer; }
    float GetDangerTimer() const { return mDangerTimer; }
    float GetDangerPeriod() const { return mDangerPeriod; }
    float GetFadeTimer() const { return mFadeTimer; }
    int GetMood() const { return mMood; }
    // Null once a script has taken the child away.
    kv::gui::CImageWidget* GetBubble() const { return Owned(mBubble).get(); }
    kv::gui::CImageWidget* GetAmulet() const { return Owned(mAmulet).get(); }
    float GetBubbleTimer() const { return mBubbleTimer; }
    float GetBubblePeriod() const { return mBubblePeriod; }
    float GetBubbleShowTime() const { return mBubbleShowTime; }
    const std::string& GetGodName() const { return mGodName; }
    Sexy::Image* GetBodyImage() const { return mBody; }
    Sexy::Image* GetMoodImage(int mood) const;
    // The tinted copy of the hair picture; null without one.
    Sexy::MemoryImage* GetHairImage() const { return mHair.get(); }
    bool AreImagesComplete() const { return mImagesComplete; }
    const Sexy::Color& GetHairColour() const { return mHairColour; }
    const ImagePtr& GetSky() const { return mSky; }

    // Reads the god table (kGodsFile, or another file for tests). A file that
    // cannot be read is reported in a message box and keeps the table.
    static void LoadGods();
    static void LoadGods(const std::string& path);
    static const GodTable& GetGods();
    // Forgets the table, as before start-up (for tests).
    static void ResetGods();
    // The hair colours of one "hair_colors" value: each begins after a '#'.
    static std::vector<Sexy::Color> ParseHairColours(const std::string& value);
    static const Constants& GetConstants();

protected:
    // The warning; by name through the application (nothing without one).
    virtual void PlayDangerSound();

private:
    friend class boost::serialization::access;

    // Body, moods and hair of the current god by resource id; picking a
    // colour first when asked.
    void UpdateGodImages(bool pickColour);
    void DrawGodImages(Sexy::Graphics* g, int x, int y);
    void UpdateBubble(float dt);
    void UpdatePresent(float dt);
    // The sky with its right edge on the god place's right edge.
    void ParkSky();
    // Each text once: an error that repeats every update is not shown again.
    void ReportError(const std::string& text);
    // The part while it is still a child of this place; a script may have
    // removed it or given it to another parent.
    ImagePtr Owned(const ImagePtr& part) const;
    static void SetAlpha(const ImagePtr& part, int alpha);

    // The fields between the mode and the level-ended flag, the same both
    // ways.
    template <class Archive, class Self>
    static void MiddleFields(Archive& ar, Self& self) {
        ar & self.mSatisfaction;
        ar & self.mShownSatisfaction;
        ar & self.mShowTime;
        ar & self.mHideTime;
        ar & self.mDangerTimer;
        ar & self.mFadeTimer;
        ar & self.mHighlightTime;
        ar & self.mHighlightTimer;
        ar & self.mSky;
        ar & self.mGodName;
        ar & self.mDangerPeriod;
    }
    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        const int32_t mode = mMode;
        ar & mode;
        MiddleFields(ar, *this);
        ar & mLevelEnded;
        ar & mHairColour;
        const ImagePtr bubble = Owned(mBubble), amulet = Owned(mAmulet);
        ar & bubble;
        ar & amulet;
        ar & mBubbleTimer;
        ar & mBubblePeriod;
        ar & mBubbleShowTime;
        const int32_t mood = mMood;
        ar & mood;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CWidgetComposition>(*this);
        int32_t mode = 0;
        ar & mode;
        if (mode < hidden || mode > present)
            throw CDamagedArchive("a god place's mode is out of range");
        mMode = static_cast<Mode>(mode);
        MiddleFields(ar, *this);
        mLevelEnded = archive_checks::LoadBool(ar);
        ar & mHairColour;
        ar & mBubble;
        ar & mAmulet;
        ar & mBubbleTimer;
        ar & mBubblePeriod;
        ar & mBubbleShowTime;
        int32_t mood = 0;
        ar & mood;
        if (mood < angry || mood > happy)
            throw CDamagedArchive("a god place's mood is out of range");
        mMood = mood;
        UpdateGodImages(false);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    Mode mMode = hidden;
    bool mLevelEnded = false;
    float mSatisfaction = 0;
    float mShownSatisfaction = 0;
    float mShowTime = 0;
    float mHideTime = 0;
    float mHighlightTime = 0;   // seconds
    float mHighlightTimer = 0;  // seconds
    float mDangerTimer = 0;
    float mDangerPeriod = 0;
    float mFadeTimer = 0;
    int mMood = happy;
    ImagePtr mBubble;
    ImagePtr mAmulet;
    float mBubbleTimer = 0;
    float mBubblePeriod = 0;
    float mBubbleShowTime = 0;
    std::string mGodName;
    Sexy::Image* mBody = nullptr;  // the resource manager's
    std::unique_ptr<Sexy::MemoryImage> mHair;
    Sexy::Image* mMoods[3] = {nullptr, nullptr, nullptr};
    bool mImagesComplete = false;
    Sexy::Color mHairColour = Sexy::Color(0, 0, 0, 255);
    ImagePtr mSky;  // not a child: drawn by the place itself
    std::string mLastError;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CGodPlace, "tg::CGodPlace")
