// The shipped game played by timed mouse events, headless, as its own
// process: a whole first level from the menu, a level (or the shop after it)
// left for the menu in one process and continued from the menu in the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "PlayScript.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "support/ReferenceImage.h"
#include "support/TempDir.h"

using app_test::ProcessResult;
using app_test::RunGame;
using testing_support::TempDir;

namespace {

using namespace play_script;
// The shop's amulet buttons ("amulet_0" first, three to a shelf).
const Point kSunAmulet{190, 202};
const Point kHeartAmulet{610, 342};

class GamePlayProcess : public ::testing::Test {
protected:
    ProcessResult Play(const std::string& script, int steps = 3000) {
        return play_script::Play(mHome, mStreams, script, steps);
    }
    std::string Saves() const { return mHome / "Tennoc Briarwick/Pyx/saves"; }

    TempDir mHome, mStreams;
};

// Frames of the played level that a player would see, each against a
// reviewed picture: the board once the stripe has arrived, a shape carried
// by the cursor over its hole, and the won level's result.
struct Frame {
    int tick;
    const char* name;
};
const Frame kFrames[] = {
    {995, "level1_arrived"},
    {1262, "level1_carrying"},
    {2290, "level1_won"},
};

TEST_F(GamePlayProcess, TheFirstLevelIsWonFromTheMenuByFiveShapesAndTheNextOneStarts) {
    std::ostringstream script;
    Click(script, 300, kPlay);
    PlaceShapes(script, 1000, 0, 5);
    Click(script, 2300, kNext);
    Click(script, 2350, kShopNext);  // the shop comes between the two
    Click(script, 2400, kBack);
    Click(script, 2500, kQuit);
    script << "1256 move 300 160\n";  // the second shape carried away from the pipeline
    for (const Frame& f : kFrames)
        script << f.tick << " capture " << (mStreams / (std::string(f.name) + ".png")) << "\n";
    const ProcessResult r = Play(script.str());
    for (const Frame& f : kFrames) {
        Sexy::MemoryImage frame;
        std::string error;
        ASSERT_TRUE(platform::LoadImageFile(mStreams / (std::string(f.name) + ".png"), frame, error)) << error;
        testing_support::ExpectMatchesReference(
            &frame, testing_support::SourceDir() + "/tests/data/app/expected/" + f.name + ".png", mStreams.Path(),
            f.name, std::string("the frame at tick ") + std::to_string(f.tick));
    }
    EXPECT_EQ(std::vector<std::string>({"level 1 started: lives 3, total 0", "level 1 won: score 50, total 50",
                                        "level 2 started: lives 3, total 50"}),
              LinesStarting(r.out, "level ")) << r.out;
    EXPECT_EQ(1u, LinesStarting(r.out, "coins after level 1: ").size()) << r.out;
    const std::vector<std::string> shop = LinesStarting(r.out, "shop");
    ASSERT_EQ(2u, shop.size()) << r.out;
    EXPECT_EQ(0u, shop[0].find("shop opened: coins ")) << shop[0];
    EXPECT_EQ("shop closed", shop[1]);
    // Left for the menu while it ran, the second level is the profile's
    // saved game, with the scripts' companion beside it.
    EXPECT_EQ(1u, LinesStarting(r.out, "saved: level 2, score 0,").size()) << r.out;
    EXPECT_TRUE(std::filesystem::exists(Saves() + "/1"));
    EXPECT_TRUE(std::filesystem::exists(Saves() + "/1.lua"));
}

TEST_F(GamePlayProcess, AnIdleLevelIsLostWhenThePipelineOverflowsAndCostsALife) {
    std::ostringstream script;
    Click(script, 300, kPlay);
    // Twelve shapes at 2.5 s each: the pipeline overflows after 27.5 s.
    Click(script, 3400, kNext);
    Click(script, 3500, kBack);
    Click(script, 3600, kQuit);
    const ProcessResult r = Play(script.str(), 4000);
    EXPECT_EQ(std::vector<std::string>({"level 1 started: lives 3, total 0",
                                        "level 1 lost: The pipeline overflowed. lives 2",
                                        "level 1 started: lives 2, total 0"}),
              LinesStarting(r.out, "level ")) << r.out;
}

// How the companion of the save is treated between the two processes.
struct Resume {
    const char* name;
    void (*damage)(const std::string& companion);
    bool continues;  // the level goes on from where it was left
};

void KeepCompanion(const std::string&) {}
void TruncateCompanion(const std::string& companion) {
    std::filesystem::resize_file(companion, std::filesystem::file_size(companion) / 2);
}
void RemoveCompanion(const std::string& companion) { std::filesystem::remove(companion); }
void GarbleCompanion(const std::string& companion) {
    std::ofstream(companion, std::ios::binary | std::ios::trunc) << "not a persisted table at all";
}

const Resume kResumes[] = {
    {"Intact", &KeepCompanion, true},
    {"Truncated", &TruncateCompanion, false},
    {"Missing", &RemoveCompanion, false},
    {"Garbled", &GarbleCompanion, false},
};

void PrintTo(const Resume& c, std::ostream* os) { *os << c.name; }

class ResumeProcess : public GamePlayProcess, public ::testing::WithParamInterface<Resume> {};

TEST_P(ResumeProcess, AGameLeftMidLevelContinuesFromTheMenuInANewProcess) {
    const Resume& c = GetParam();
    std::ostringstream first;
    Click(first, 300, kPlay);
    PlaceShapes(first, 1000, 0, 2);
    Click(first, 1400, kBack);
    Click(first, 1500, kQuit);
    const ProcessResult before = Play(first.str(), 1800);
    const std::vector<std::string> saved = LinesStarting(before.out, "saved: ");
    ASSERT_EQ(1u, saved.size()) << before.out;
    EXPECT_EQ(0u, saved[0].find("saved: level 1, score 20, ")) << saved[0];

    c.damage(Saves() + "/1.lua");

    std::ostringstream second;
    Click(second, 300, kContinue);
    if (c.continues)
        PlaceShapes(second, 500, 2, 3);
    Click(second, 2000, kBack);
    Click(second, 2100, kQuit);
    const ProcessResult after = Play(second.str(), 2300);
    if (c.continues) {
        // The level's time, score, feed and pipeline are those it was left with.
        const std::vector<std::string> loaded = LinesStarting(after.out, "loaded: ");
        ASSERT_EQ(1u, loaded.size()) << after.out;
        EXPECT_EQ(saved[0].substr(std::string("saved: ").size()), loaded[0].substr(std::string("loaded: ").size()));
        EXPECT_EQ(std::vector<std::string>({"level 1 won: score 50, total 50"}), LinesStarting(after.out, "level "))
            << after.out;
    } else {
        // The level starts again from its beginning, without a word from Lua.
        EXPECT_EQ(1u, LinesStarting(after.out, "the saved level could not be read; it starts again").size())
            << after.out;
        EXPECT_EQ(std::vector<std::string>({"level 1 started: lives 3, total 0"}),
                  LinesStarting(after.out, "level 1 started")) << after.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeProcess, ::testing::ValuesIn(kResumes),
                         [](const ::testing::TestParamInfo<Resume>& tested) { return tested.param.name; });

// The shop after the first level refuses what the player cannot have; left
// for the menu, the game is saved with the shop, and Continue in a new
// process comes back into it, with the next level behind "Next level". A
// level that cannot be read starts again, and the shop goes.
class ShopResumeProcess : public GamePlayProcess, public ::testing::WithParamInterface<Resume> {};

TEST_P(ShopResumeProcess, AGameLeftInTheShopContinuesInTheShopInANewProcess) {
    const Resume& c = GetParam();
    std::ostringstream first;
    Click(first, 300, kPlay);
    PlaceShapes(first, 1000, 0, 5);
    Click(first, 2300, kNext);
    Click(first, 2350, kHeartAmulet);
    Click(first, 2400, kSunAmulet);
    Click(first, 2450, kShopMenu);
    Click(first, 2550, kQuit);
    const ProcessResult before = Play(first.str(), 2700);
    const std::vector<std::string> opened = LinesStarting(before.out, "shop opened: coins ");
    ASSERT_EQ(1u, opened.size()) << before.out;
    const std::string coins = opened[0].substr(std::string("shop opened: coins ").size());
    EXPECT_EQ(std::vector<std::string>({"shop: amulet 5 costs 1000, coins " + coins + ": too dear",
                                        "shop: amulet 0 is bought already"}),
              LinesStarting(before.out, "shop: "))
        << before.out;
    const std::vector<std::string> saved = LinesStarting(before.out, "saved: ");
    ASSERT_EQ(1u, saved.size()) << before.out;
    EXPECT_EQ(0u, saved[0].find("saved: level 1, score 50, ")) << saved[0];
    EXPECT_TRUE(LinesStarting(before.out, "level 2 started").empty()) << before.out;

    c.damage(Saves() + "/1.lua");

    std::ostringstream second;
    Click(second, 300, kContinue);
    Click(second, 400, kHeartAmulet);  // the shop's buttons still answer
    Click(second, 450, kShopNext);
    Click(second, 550, kBack);
    Click(second, 650, kQuit);
    const ProcessResult after = Play(second.str(), 800);
    EXPECT_EQ(std::vector<std::string>({"level 2 started: lives 3, total 50"}),
              LinesStarting(after.out, "level "))
        << after.out;
    EXPECT_EQ(1u, LinesStarting(after.out, "saved: level 2, score 0,").size()) << after.out;
    if (c.continues) {
        EXPECT_EQ(1u, LinesStarting(after.out, "loaded: level 1, score 50, ").size()) << after.out;
        EXPECT_EQ(std::vector<std::string>({"shop: amulet 5 costs 1000, coins " + coins + ": too dear"}),
                  LinesStarting(after.out, "shop: "))
            << after.out;
        EXPECT_EQ(std::vector<std::string>({"shop closed"}), LinesStarting(after.out, "shop closed"))
            << after.out;
    } else {
        // The player's level is the next one: it starts, and the shop goes.
        EXPECT_EQ(1u, LinesStarting(after.out, "the saved level could not be read; it starts again").size())
            << after.out;
        EXPECT_EQ(std::vector<std::string>({"shop closed: level 2 runs"}),
                  LinesStarting(after.out, "shop closed"))
            << after.out;
        EXPECT_TRUE(LinesStarting(after.out, "shop: ").empty()) << after.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShopResumeProcess, ::testing::ValuesIn(kResumes),
                         [](const ::testing::TestParamInfo<Resume>& tested) { return tested.param.name; });

}  // namespace
