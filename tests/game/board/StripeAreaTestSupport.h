#pragma once
// The stripe area's tests: its speeds set and undone, stripes of a given
// size, and the three sounds of the area in a real sound manager behind a
// framework application.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "StripeTestSupport.h"
#include "game/board/CHole.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "platform/ResourceManager.h"
#include "platform/SexyAppBase.h"
#include "platform/SoundManager.h"
#include "support/TempDir.h"

namespace area_test {

// The "stripes" constants for the duration of a test (0 again after it).
class ScopedSpeeds {
public:
    ScopedSpeeds(float drop, float up, float start, float end) {
        tg::CStripeArea::ReadStripesConstants({{"drop_speed", std::to_string(drop)},
                                               {"up_speed", std::to_string(up)},
                                               {"start_speed", std::to_string(start)},
                                               {"end_speed", std::to_string(end)}});
    }
    ~ScopedSpeeds() { tg::CStripeArea::ReadStripesConstants({}); }
    ScopedSpeeds(const ScopedSpeeds&) = delete;
    ScopedSpeeds& operator=(const ScopedSpeeds&) = delete;
};

// A stripe of width x height with one part-wide hole per id (none: no
// holes, so its own update does nothing).
inline boost::shared_ptr<tg::CStripe> MakeStripe(int speed, float width, float height,
                                                 const std::vector<int>& ids = {}) {
    auto stripe = boost::make_shared<tg::CStripe>(speed);
    for (int id : ids) {
        auto hole = boost::make_shared<tg::CHole>(id);
        hole->Resize(stripe_test::kPartW, stripe_test::kPartH);
        stripe->InsertHole(hole);
    }
    stripe->Resize(width, height);
    return stripe;
}

// An area of the size, without a template.
inline boost::shared_ptr<tg::CStripeArea> MakeArea(float width, float height) {
    auto area = boost::make_shared<tg::CStripeArea>(nullptr);
    area->Resize(width, height);
    return area;
}

// The y of every stripe of the area, lowest first.
inline std::vector<float> Ys(const tg::CStripeArea& area) {
    std::vector<float> ys;
    for (const auto& stripe : area.GetStripes())
        ys.push_back(stripe->GetRect().mY);
    return ys;
}

// A framework application whose resource manager knows the area's sounds;
// Played() names the sounds played since it was made.
class AreaSounds {
public:
    AreaSounds() {
        setenv("PYX_DATA_HOME", mDir.Path().c_str(), 1);
        mApp = std::make_unique<Sexy::SexyAppBase>();
        std::string manifest = "<resources>\n  <group id=\"Sounds\">\n";
        for (const char* name : {"sound_stripe_arrive", "sound_stripe_deploy", "sound_stripe_gray"}) {
            const std::string path = mDir.Write(std::string(name) + ".wav", board_test::SilentWav());
            manifest += std::string("    <sound id=\"") + name + "\" path=\"" + path + "\"/>\n";
        }
        manifest += "  </group>\n</resources>\n";
        mManager.SetAudio(&mSounds);
        EXPECT_TRUE(mManager.ParseResourcesFile(mDir.Write("resources.xml", manifest)))
            << mManager.GetErrorText();
        EXPECT_TRUE(mManager.LoadResources("Sounds")) << mManager.GetErrorText();
        mApp->mResourceManager = &mManager;
        mApp->mSoundManager = &mSounds;
    }
    ~AreaSounds() {
        mApp->mResourceManager = nullptr;
        mApp->mSoundManager = nullptr;
        mApp.reset();
        unsetenv("PYX_DATA_HOME");
    }
    AreaSounds(const AreaSounds&) = delete;
    AreaSounds& operator=(const AreaSounds&) = delete;

    std::vector<std::string> Played() const {
        return board_test::PlayedSoundNames(mSounds);
    }
    void Forget() { mSounds.ClearPlayLog(); }

private:
    testing_support::TempDir mDir;
    Sexy::SoundManager mSounds;
    Sexy::ResourceManager mManager;
    std::unique_ptr<Sexy::SexyAppBase> mApp;
};

}  // namespace area_test
