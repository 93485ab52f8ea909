// The meta-game of the shipped game around its levels: the amulet bar that
// play fills, the coins it and a won level bring, the level's satisfaction,
// and all of it carried over into a new process by the save's companion,
// which must load even when its progress part is damaged; and, in the
// test's process, the screen's god, gauge, bar and life scene showing what
// the rules hold.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "PlayScript.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaPersistence.h"
#include "game/app/CPlayer.h"
#include "game/app/CSceneLoader.h"
#include "game/board/CGame.h"
#include "game/meta/CAmuletPlace.h"
#include "game/meta/CGodPlace.h"
#include "game/meta/CLifeScene.h"
#include "game/meta/CSatisfactionView.h"
#include "platform/MessageBox.h"
#include "support/TempDir.h"

using app_test::ProcessResult;
using app_test::RunGame;
using testing_support::TempDir;

namespace {

using namespace play_script;

// The number after `key` in `line` ("satisfaction 47.25, ..." -> 47.25).
double NumberAfter(const std::string& line, const std::string& key) {
    const size_t at = line.find(key);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no \"" << key << "\" in " << line;
        return -1;
    }
    return std::stod(line.substr(at + key.size()));
}

class GameMetaProcess : public ::testing::Test {
protected:
    ProcessResult Play(const std::string& script, int steps) {
        return play_script::Play(mHome, mStreams, script, steps);
    }
    std::string Companion() const { return mHome / "Tennoc Briarwick/Pyx/saves/1.lua"; }

    // The first level's first two shapes, then back to the menu (which saves).
    std::string LeftAfterTwoShapes() {
        std::ostringstream first;
        Click(first, 300, kPlay);
        PlaceShapes(first, 1000, 0, 2);
        Click(first, 1400, kBack);
        Click(first, 1500, kQuit);
        const ProcessResult r = Play(first.str(), 1800);
        const std::vector<std::string> saved = LinesStarting(r.out, "saved: ");
        if (saved.size() != 1) {
            ADD_FAILURE() << r.out;
            return "";
        }
        return saved[0].substr(std::string("saved: ").size());
    }

    TempDir mHome, mStreams;
};

TEST_F(GameMetaProcess, TheFirstLevelFillsTheFreeAmuletWhichEarnsItsCoinsAndEndsWithItsSatisfaction) {
    std::ostringstream script;
    Click(script, 300, kPlay);
    PlaceShapes(script, 1000, 0, 5);
    Click(script, 2400, kBack);
    Click(script, 2500, kQuit);
    const ProcessResult r = Play(script.str(), 2700);

    // Each shape's 10 points fill 300 of the free amulet's 1500
    // (properties\amulets.xml); the fifth fills it.
    EXPECT_EQ(std::vector<std::string>({"amulet 0: 300 / 1500", "amulet 0: 600 / 1500", "amulet 0: 900 / 1500",
                                        "amulet 0: 1200 / 1500", "amulet 0: 1500 / 1500",
                                        "amulet completed: id 0, coins 50, total coins 50"}),
              LinesStarting(r.out, "amulet ")) << r.out;
    // The level's 50 points bring 5 coins besides.
    EXPECT_EQ(std::vector<std::string>({"coins: level 5, total 55"}), LinesStarting(r.out, "coins: ")) << r.out;

    // Five shapes raise the start's 50 by 15; about 17 s of play at 1 a
    // second take some of it away again.
    const std::vector<std::string> satisfaction = LinesStarting(r.out, "satisfaction ");
    ASSERT_EQ(1u, satisfaction.size()) << r.out;
    const double level = NumberAfter(satisfaction[0], "satisfaction ");
    EXPECT_GT(level, 65 - 22) << satisfaction[0];
    EXPECT_LT(level, 65 - 12) << satisfaction[0];
    EXPECT_DOUBLE_EQ(level, NumberAfter(satisfaction[0], "overall ")) << "the first level's is the whole";
    // The god starts normal and stays so through the level.
    EXPECT_EQ(std::vector<std::string>({"god: normal"}), LinesStarting(r.out, "god: ")) << r.out;

    // The order: the amulet completes with the last shape, before the win.
    const size_t completed = r.out.find("amulet completed: id 0"), won = r.out.find("level 1 won: score 50");
    ASSERT_NE(std::string::npos, won) << r.out;
    EXPECT_LT(completed, won);
}

// Where the first process leaves the game, and what the second one shows.
struct Resumed {
    const char* name;
    int shapes;  // shapes of level 1 placed before leaving
    int leave;  // the tick of the click on Back
    const char* saved;  // how the save's progress begins
};

// Left mid-level soon after the second shape, so that the stripe's empty
// holes are where the continued play clicks.
const Resumed kResumed[] = {
    {"MidLevel", 2, 1400, "amulet 0, bar 600, completed 0, satisfaction "},
    {"LevelWon", 5, 2400, "amulet 1, bar 0, completed 1, satisfaction "},
};

void PrintTo(const Resumed& c, std::ostream* os) { *os << c.name; }

class ResumedMeta : public GameMetaProcess, public ::testing::WithParamInterface<Resumed> {};

TEST_P(ResumedMeta, AGameContinuedInANewProcessHasTheSameAmuletBarAndSatisfaction) {
    const Resumed& c = GetParam();
    std::ostringstream first;
    Click(first, 300, kPlay);
    PlaceShapes(first, 1000, 0, c.shapes);
    Click(first, c.leave, kBack);
    Click(first, c.leave + 100, kQuit);
    const ProcessResult before = Play(first.str(), 2700);
    const std::vector<std::string> saved = LinesStarting(before.out, "saved: ");
    ASSERT_EQ(1u, saved.size()) << before.out;
    EXPECT_NE(std::string::npos, saved[0].find(c.saved)) << saved[0];

    std::ostringstream second;
    Click(second, 300, kContinue);
    if (c.shapes == 2)
        PlaceShapes(second, 500, 2, 3);
    Click(second, 2000, kBack);
    Click(second, 2100, kQuit);
    const ProcessResult after = Play(second.str(), 2300);
    const std::vector<std::string> loaded = LinesStarting(after.out, "loaded: ");
    ASSERT_EQ(1u, loaded.size()) << after.out;
    // Level, pipeline, amulet, bar, amulets filled and satisfaction as left.
    EXPECT_EQ(saved[0].substr(std::string("saved: ").size()), loaded[0].substr(std::string("loaded: ").size()));
    EXPECT_TRUE(LinesStarting(after.out, "the saved").empty()) << after.out;
    if (c.shapes == 2) {
        // The bar goes on from 600: three more shapes fill it.
        EXPECT_EQ(std::vector<std::string>({"amulet 0: 900 / 1500", "amulet 0: 1200 / 1500", "amulet 0: 1500 / 1500",
                                            "amulet completed: id 0, coins 50, total coins 50"}),
                  LinesStarting(after.out, "amulet ")) << after.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumedMeta, ::testing::ValuesIn(kResumed),
                         [](const ::testing::TestParamInfo<Resumed>& tested) { return tested.param.name; });

// Rewrites the companion's progress with a Lua expression, through the
// persistence library the scripts use.
void RewriteProgress(const std::string& companion, const std::string& progress) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaopen_pluto(L);
    lua_pop(L, 1);
    const std::string code = "local f = assert(io.open(path, 'rb')) local data = f:read('*a') f:close() "
                             "local t = pluto.unpersist({ _ENV = _ENV }, data) t.progress = " + progress +
                             " f = assert(io.open(path, 'wb')) f:write(pluto.persist({ [_ENV] = '_ENV' }, t)) f:close()";
    lua_pushstring(L, companion.c_str());
    lua_setglobal(L, "path");
    if (luaL_dostring(L, code.c_str()) != LUA_OK)
        ADD_FAILURE() << lua_tostring(L, -1);
    lua_close(L);
}

TEST_F(GameMetaProcess, AGarbledProgressStartsAgainWhileTheLevelGoesOn) {
    const std::string saved = LeftAfterTwoShapes();
    ASSERT_NE(std::string::npos, saved.find("amulet 0, bar 600,")) << saved;
    // Amulet 4 is not among the bought ones, and the list is no list.
    RewriteProgress(Companion(), "{ completed = { [3] = 0 }, amulet = 4, bar = 1e300, satisfaction = 0/0 }");

    std::ostringstream second;
    Click(second, 300, kContinue);
    PlaceShapes(second, 500, 2, 3);
    Click(second, 2000, kBack);
    Click(second, 2100, kQuit);
    const ProcessResult after = Play(second.str(), 2300);
    EXPECT_EQ(1u, LinesStarting(after.out, "the saved amulet progress could not be read; it starts again").size())
        << after.out;
    // The level's own state is whole: it goes on, with the progress of a
    // new game.
    const std::vector<std::string> loaded = LinesStarting(after.out, "loaded: ");
    ASSERT_EQ(1u, loaded.size()) << after.out;
    const std::string level = saved.substr(0, saved.find(", amulet "));
    EXPECT_EQ("loaded: " + level + ", amulet 0, bar 0, completed 0, satisfaction 50.00", loaded[0]);
    EXPECT_EQ(std::vector<std::string>({"amulet 0: 300 / 1500", "amulet 0: 600 / 1500", "amulet 0: 900 / 1500"}),
              LinesStarting(after.out, "amulet ")) << after.out;
    EXPECT_EQ(std::vector<std::string>({"level 1 won: score 50, total 50"}), LinesStarting(after.out, "level "))
        << after.out;
}

void ExpectNoBoxes() {
    const auto boxes = platform::GetMessageBoxLog();
    EXPECT_TRUE(boxes.empty()) << boxes.front().caption << ": " << boxes.front().text;
}

// The game screen's widgets in the test's process, against the rules' own
// state on the general machine.
class MetaScreen : public app_test::InProcessApp {
protected:
    double LuaNumber(const std::string& expression) {
        EXPECT_TRUE(app->GetLua().DoString("meta_test_value = " + expression)) << expression;
        lua_State* L = app->GetLua().GetState();
        lua_getglobal(L, "meta_test_value");
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    template <class W>
    boost::shared_ptr<W> Widget(tg::CGame& game, const char* id) {
        return boost::dynamic_pointer_cast<W>(game.GetWidget(id));
    }
};

TEST_F(MetaScreen, AnIdleLevelAngersTheGodAndTheLifeItCostsMeltsAFloor) {
    Start(app_test::GameDataDir());
    StepUntilLoaded();
    app->StepTicks(2);
    Click(kPlay.x, kPlay.y);
    app->StepTicks(1);
    auto game = boost::dynamic_pointer_cast<tg::CGame>(app->GetCurrentState());
    ASSERT_TRUE(game);
    const auto amulet = Widget<tg::CAmuletPlace>(*game, "amulet");
    const auto gauge = Widget<tg::CSatisfactionView>(*game, "satisfaction");
    const auto god = Widget<tg::CGodPlace>(*game, "god");
    const auto life = Widget<tg::CLifeScene>(*game, "life");
    ASSERT_TRUE(amulet && gauge && god && life);

    // The start: the free amulet on an empty bar, the gauge rolling in to
    // the start's satisfaction, a god fading in over a whole meadow.
    EXPECT_TRUE(amulet->IsValidAmulet());
    EXPECT_EQ("IMAGE_AMULET_0", amulet->GetAmuletImage());
    EXPECT_EQ(0, amulet->GetScore());
    EXPECT_EQ(tg::CSatisfactionView::rolling_in, gauge->GetMode());
    EXPECT_EQ(50, gauge->GetTarget());
    EXPECT_EQ(tg::CGodPlace::appearing, god->GetMode());
    EXPECT_FALSE(god->IsLevelEnded());
    ASSERT_TRUE(life->GetScene());
    EXPECT_EQ("meadow", life->GetScene()->mId);
    EXPECT_EQ(3u, life->GetFloors().size()) << "a floor for each life";
    EXPECT_EQ(0, life->GetMeltCount());

    // Left alone, the pipeline overflows after 27.5 s; the satisfaction has
    // sunk all the while, faster once the pipeline was crowded.
    for (int i = 0; i < 4000 && LuaNumber("play.stage == 'lost' and 1 or 0") == 0; i += 50)
        app->StepTicks(50);
    ASSERT_EQ(1, LuaNumber("play.stage == 'lost' and 1 or 0"));
    const double satisfaction = LuaNumber("progress.satisfaction");
    EXPECT_GT(satisfaction, 0);
    EXPECT_LT(satisfaction, 33) << "angry";
    EXPECT_NEAR(satisfaction, gauge->GetSatisfaction(), 1e-3);
    EXPECT_NEAR(satisfaction, god->GetSatisfaction(), 1e-3);
    EXPECT_EQ(tg::CGodPlace::angry, god->GetMood());
    EXPECT_TRUE(god->IsLevelEnded()) << "no warnings once the level is over";
    EXPECT_NEAR(satisfaction, game->GetPlayer()->GetOverallSatisfaction(), 1e-3);

    // The life lost melts the top floor before the eyes.
    EXPECT_EQ(3, life->GetState());
    app->StepTicks(200);
    EXPECT_EQ(0, life->GetState());
    EXPECT_EQ(1, life->GetMeltCount());

    // Tried again: the same scene with its floor melted, a new god, the
    // satisfaction back at the start's.
    Click(kNext.x, kNext.y);
    app->StepTicks(1);
    EXPECT_EQ(2, game->GetPlayer()->GetLives());
    EXPECT_EQ(1, life->GetMeltCount());
    EXPECT_EQ(3u, life->GetFloors().size());
    EXPECT_EQ(tg::CGodPlace::appearing, god->GetMode());
    EXPECT_FALSE(god->IsLevelEnded());
    EXPECT_NEAR(50, LuaNumber("progress.satisfaction"), 0.1) << "a tick after the start";
    EXPECT_EQ("IMAGE_AMULET_0", amulet->GetAmuletImage()) << "the bar keeps its amulet";
    ExpectNoBoxes();
}

// The companion's progress part, as the rules read it back (in the game's
// own process, on its general machine): only values the bar can go on from.
struct ProgressValue {
    const char* name;
    const char* progress;  // a Lua expression
    bool accepted;
};

const ProgressValue kProgressValues[] = {
    {"Fresh", "{ completed = {}, amulet = 0, bar = 0, satisfaction = 50 }", true},
    {"SomeFilled", "{ completed = { 0, 2, 1 }, amulet = 3, bar = 5999, satisfaction = 100 }", true},
    {"NoneBought", "{ completed = { 0, 1, 2 }, amulet = -1, bar = 0, satisfaction = 0 }", true},
    {"Missing", "nil", false},
    {"AString", "'progress'", false},
    {"CompletedNotAList", "{ completed = { 0, [5] = 1 }, amulet = 2, bar = 0, satisfaction = 50 }", false},
    {"CompletedTwice", "{ completed = { 1, 1 }, amulet = 2, bar = 0, satisfaction = 50 }", false},
    {"CompletedUnknown", "{ completed = { 99 }, amulet = 0, bar = 0, satisfaction = 50 }", false},
    {"CompletedAsText", "{ completed = { '0' }, amulet = 1, bar = 0, satisfaction = 50 }", false},
    {"AmuletUnknown", "{ completed = {}, amulet = 6, bar = 0, satisfaction = 50 }", false},
    {"AmuletNotWhole", "{ completed = {}, amulet = 0.5, bar = 0, satisfaction = 50 }", false},
    {"AmuletAlreadyFilled", "{ completed = { 0 }, amulet = 0, bar = 0, satisfaction = 50 }", false},
    {"BarNegative", "{ completed = {}, amulet = 0, bar = -1, satisfaction = 50 }", false},
    {"BarFull", "{ completed = {}, amulet = 0, bar = 1500, satisfaction = 50 }", false},
    {"BarNotANumber", "{ completed = {}, amulet = 0, bar = 0/0, satisfaction = 50 }", false},
    {"BarWithoutAmulet", "{ completed = {}, amulet = -1, bar = 10, satisfaction = 50 }", false},
    {"SatisfactionAbove", "{ completed = {}, amulet = 0, bar = 0, satisfaction = 100.5 }", false},
    {"SatisfactionNotANumber", "{ completed = {}, amulet = 0, bar = 0, satisfaction = 0/0 }", false},
    {"SatisfactionMissing", "{ completed = {}, amulet = 0, bar = 0 }", false},
};

void PrintTo(const ProgressValue& c, std::ostream* os) { *os << c.name; }

class ProgressValues : public app_test::InProcessApp, public ::testing::WithParamInterface<ProgressValue> {};

TEST_P(ProgressValues, AreReadBackOnlyWhenTheBarCanGoOnFromThem) {
    const ProgressValue& c = GetParam();
    Start(app_test::GameDataDir());
    StepUntilLoaded();
    TempDir dir;
    const std::string path = dir / "companion.lua";
    lua_State* L = app->GetLua().GetState();
    ASSERT_TRUE(app->GetLua().DoString(
        std::string("local level = { level = 1, score = 20, time_left = 5000, feed_time = 100, seed = 7, "
                    "stage = 'playing' } level.progress = ") +
        c.progress + " local f = io.open('" + path + "', 'wb') f:write(pluto.persist({ [_ENV] = '_ENV' }, level)) "
                     "f:close() local play, progress = read_companion('" + path + "') "
                     "level_read = play ~= nil and play.progress == nil progress_read = progress ~= nil"));
    lua_getglobal(L, "level_read");
    EXPECT_TRUE(lua_toboolean(L, -1)) << "the level's own state is whole: " << c.progress;
    lua_getglobal(L, "progress_read");
    EXPECT_EQ(c.accepted, lua_toboolean(L, -1) != 0) << c.progress;
    lua_pop(L, 2);
    ExpectNoBoxes();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressValues, ::testing::ValuesIn(kProgressValues),
                         [](const ::testing::TestParamInfo<ProgressValue>& tested) { return tested.param.name; });

}  // namespace
