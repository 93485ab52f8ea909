#pragma once
// A bonus shown in a hole of a stripe for a limited time: it fades in, lives,
// fades out and then switches itself off. While it is on, the shared glow
// picture turns behind it, pulsing in size. The picture of each bonus id and
// the glow come from "properties\bonuses.xml".

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

#include <string>

#include "framework/gui/CImageWidget.h"
#include "game/app/ArchiveChecks.h"

namespace tg {

class CBonus : public kv::gui::CImageWidget {
public:
    // Tables "bonus_glow" (first row only) and "bonus".
    static constexpr const char* kBonusesFile = "properties\\bonuses.xml";

    // Disabled, id "none", every time 0; no picture is looked up.
    CBonus();
    // Enabled at once, with a picture from the bonus table and a glow turning
    // at a random speed and direction.
    CBonus(float fadeInTime, float fadeOutTime, float lifeTime, const std::string& bonusId);
    // The id, the flag, the times and the glow as they stand; the position and
    // size are the copy's own (its picture's size).
    CBonus(const CBonus& other);
    CBonus& operator=(const CBonus&) = delete;
    ~CBonus() override;

    void Draw(Sexy::Graphics* g) override;
    void UpdateF(float dt) override;

    // The picture of the bonus id, and the widget resized to it.
    void UpdateImage();
    // The bonus's own on flag (not the widget's disabled flag, which stays
    // set so clicks pass through to the hole).
    bool IsEnabled() const { return mEnabled; }
    const std::string& GetBonusID() const { return mBonusId; }

    float GetLifeTime() const { return mLifeTime; }
    float GetFadeInTime() const { return mFadeInTime; }
    float GetFadeOutTime() const { return mFadeOutTime; }
    float GetTimer() const { return mTimer; }
    float GetGlowAngle() const { return mGlowAngle; }
    float GetGlowSpeed() const { return mGlowSpeed; }
    float GetGlowScale() const { return mGlowScale; }

    // Reads the bonus table and the glow (kBonusesFile, or another file for
    // tests). The first row of an id wins, also over an earlier read.
    static void LoadBonuses();
    static void LoadBonuses(const std::string& path);

    struct GlowDefinition {
        float minRotSpeed = 1.0471667f;  // radians per second
        float maxRotSpeed = 3.1415f;
        float minScale = 0.4f;
        float maxScale = 0.7f;
        int scalePeriod = 3000;  // ms
    };
    static const GlowDefinition& GetGlowDefinition();
    static const kv::gui::CImage& GetGlowImage();
    // The image id of a bonus id; empty when the table has none.
    static std::string GetBonusImageId(const std::string& bonusId);
    // Forgets the table and the glow, as before start-up (for tests).
    static void ResetBonuses();

private:
    friend class boost::serialization::access;

    template <class Archive>
    void save(Archive& ar, const unsigned int /*version*/) const {
        ar & boost::serialization::base_object<kv::gui::CImageWidget>(*this);
        ar & mBonusId;
        ar & mEnabled;
        ar & mLifeTime;
        ar & mFadeInTime;
        ar & mFadeOutTime;
        ar & mTimer;
        ar & mGlowAngle;
        ar & mGlowSpeed;
        ar & mGlowScale;
    }
    template <class Archive>
    void load(Archive& ar, const unsigned int /*version*/) {
        ar & boost::serialization::base_object<kv::gui::CImageWidget>(*this);
        archive_checks::LoadString(ar, mBonusId);
        mEnabled = archive_checks::LoadBool(ar);
        ar & mLifeTime;
        ar & mFadeInTime;
        ar & mFadeOutTime;
        ar & mTimer;
        ar & mGlowAngle;
        ar & mGlowSpeed;
        ar & mGlowScale;
        UpdateImage();
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    std::string mBonusId = "none";
    bool mEnabled = false;
    float mLifeTime = 0;
    float mFadeInTime = 0;
    float mFadeOutTime = 0;
    float mTimer = 0;
    float mGlowAngle = 0;
    float mGlowSpeed = 0;
    float mGlowScale = 0;
};

}  // namespace tg

BOOST_CLASS_EXPORT_KEY2(tg::CBonus, "tg::CBonus")
