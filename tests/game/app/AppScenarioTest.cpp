// The shipped game in the test's process: the loading screen follows the
// loading thread to exactly 1, the main menu looks as reviewed, its buttons
// switch states and quit, the menu and the round have their music and
// sounds, and the exit routine leaves a clean end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "AppTestSupport.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/lua/CLua.h"
#include "game/app/CAppState.h"
#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CGame.h"
#include "game/board/CHole.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "platform/MessageBox.h"
#include "platform/MusicInterface.h"
#include "platform/ResourceManager.h"
#include "platform/SoundManager.h"
#include "platform/WidgetManager.h"
#include "support/ReferenceImage.h"

namespace {

class GameScenario : public app_test::InProcessApp {
protected:
    std::string StateId() const { return app->GetCurrentState() ? app->GetCurrentState()->GetId() : "none"; }
    // The board of templates\game.xml as scripts\main.lua sets up the first
    // level: the first shape rides the pipeline to its front, a click takes
    // it to the cursor and a click on a hole of its form puts it in.
    void PlaysOneShapeOfTheFirstRound(tg::CGame& game) {
        auto area = boost::dynamic_pointer_cast<tg::CStripeArea>(game.GetWidget("stripes"));
        auto pipeline = boost::dynamic_pointer_cast<tg::CPipeline>(game.GetWidget("pipeline"));
        auto cursor = boost::dynamic_pointer_cast<tg::CCursor>(game.GetWidget("cursor"));
        auto discard = boost::dynamic_pointer_cast<tg::CDiscard>(game.GetWidget("discard"));
        ASSERT_TRUE(area && pipeline && cursor && discard);
        ASSERT_EQ(1, area->EnumStripes()) << "the first level has one stripe";
        EXPECT_EQ(16, area->GetStripe(0)->EnumHoles());
        EXPECT_TRUE(discard->GetDoor()) << "the door's picture is in the manifest";
        ExpectNoBoxes();

        // The stripes arrive; the first shape reaches the pipeline's front.
        for (int i = 0; i < 1000 && !(area->IsPlaying() && pipeline->EnumShapes() > 0 &&
                                      pipeline->GetShape(0)->GetRect().mX == 0);
             ++i)
            app->StepTicks(1);
        ASSERT_TRUE(area->IsPlaying());
        ASSERT_GE(pipeline->EnumShapes(), 1);
        const tg::CShapePtr shape = pipeline->GetShape(0);
        ASSERT_EQ(0, shape->GetRect().mX);
        EXPECT_EQ(1, shape->GetShapeID());

        const Sexy::FRect& line = pipeline->GetRect();
        Click(static_cast<int>(line.mX + shape->GetRect().mWidth / 2), static_cast<int>(line.mY + line.mHeight / 2));
        EXPECT_EQ(shape, cursor->GetShape()) << "the pipeline's shape goes to the cursor";
        EXPECT_EQ(-1, pipeline->GetShapeNumber(shape.get())) << "and leaves the pipeline";

        // A hole of the shape's form wholly inside its stripe, clicked at once.
        tg::CHole* target = nullptr;
        float x = 0, y = 0;
        for (int s = 0; s < area->EnumStripes() && !target; ++s) {
            tg::CStripe* stripe = area->GetStripe(s);
            for (int h = 0; h < stripe->EnumHoles() && !target; ++h) {
                tg::CHole* hole = stripe->GetHole(h);
                const Sexy::FRect& r = hole->GetRect();
                if (hole->GetShapeID() != shape->GetShapeID() || r.mX < 4 ||
                    r.mX + r.mWidth > stripe->GetRect().mWidth - 4)
                    continue;
                target = hole;
                x = area->GetRect().mX + stripe->GetRect().mX + r.mX + r.mWidth / 2;
                y = area->GetRect().mY + stripe->GetRect().mY + r.mY + r.mHeight / 2;
            }
        }
        ASSERT_TRUE(target);
        ASSERT_TRUE(target->Empty());
        Sexy::WidgetManager& wm = *app->mWidgetManager;
        wm.MouseMove(static_cast<int>(x), static_cast<int>(y));
        wm.MouseDown(static_cast<int>(x), static_cast<int>(y), 0, 1);
        wm.MouseUp(static_cast<int>(x), static_cast<int>(y), 0, 1);
        EXPECT_FALSE(target->Empty()) << "the shape went into the hole";
        EXPECT_FALSE(cursor->GetShape());
        auto status = boost::dynamic_pointer_cast<kv::gui::CLabelWidget>(game.GetWidget("status"));
        ASSERT_TRUE(status);
        EXPECT_EQ(0u, status->GetText().find("Level 1   Score 10 / 50   Time ")) << status->GetText();

        // The next shape, thrown into the discard bin.
        for (int i = 0; i < 1000 && !(pipeline->EnumShapes() > 0 && pipeline->GetShape(0)->GetRect().mX == 0); ++i)
            app->StepTicks(1);
        ASSERT_GE(pipeline->EnumShapes(), 1);
        const tg::CShapePtr thrown = pipeline->GetShape(0);
        Click(static_cast<int>(line.mX + thrown->GetRect().mWidth / 2), static_cast<int>(line.mY + line.mHeight / 2));
        ASSERT_EQ(thrown, cursor->GetShape());
        const Sexy::FRect& bin = discard->GetRect();
        Click(static_cast<int>(bin.mX + bin.mWidth / 2), static_cast<int>(bin.mY + bin.mHeight / 2));
        EXPECT_FALSE(cursor->GetShape()) << "the bin took the shape";
        EXPECT_EQ(thrown, discard->GetDiscardedShape());
        app->StepTicks(40);
        EXPECT_FALSE(discard->GetDiscardedShape()) << "gone behind the door";
        ExpectNoBoxes();
    }
    void ExpectNoBoxes() {
        const auto boxes = platform::GetMessageBoxLog();
        EXPECT_TRUE(boxes.empty()) << boxes.front().caption << ": " << boxes.front().text;
    }
};

TEST_F(GameScenario, StartsLoadsShowsTheMenuSwitchesStatesAndQuits) {
    Start(app_test::GameDataDir());
    ASSERT_FALSE(app->mShutdown) << "the shipped data passes its data-file test";
    EXPECT_EQ("Pyx", app->mProdName);
    EXPECT_EQ("Pyx  1.03", app->mTitle);
    EXPECT_EQ("loading", StateId()) << "scripts\\loading.lua shows the loading screen";

    // The progress only rises, and reaches exactly 1 when the thread is done.
    std::vector<double> progress;
    for (int i = 0; i < 2000 && !app->mLoadingThreadCompleted; ++i) {
        progress.push_back(app->GetLoadingThreadProgress());
        app->StepTicks(1);
    }
    ASSERT_TRUE(app->mLoadingThreadCompleted);
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(0.0, progress.front());
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1], progress[i]) << "tick " << i;
    EXPECT_EQ(1.0, progress.back()) << "the last loading tick already shows the whole bar";
    EXPECT_EQ(app->mNumLoadingThreadTasks.load(), app->mCompletedLoadingThreadTasks.load());
    EXPECT_EQ(1.0, app->GetLoadingThreadProgress());

    app->StepTicks(2);
    EXPECT_EQ("main_menu", StateId());
    ASSERT_TRUE(app->mMusicInterface);
    EXPECT_TRUE(app->mMusicInterface->IsPlaying(1)) << "the menu's music";
    EXPECT_FALSE(app->mMusicInterface->IsPlaying(2));
    EXPECT_FALSE(app->mResourceManager->IsGroupLoaded("Init")) << "the loading screen's group is freed";
    testing_support::ExpectMatchesReference(app->GetScreenImage(),
                                            testing_support::SourceDir() + "/tests/data/app/expected/main_menu.png",
                                            mStartDir, "main_menu", "the main menu");
    ExpectNoBoxes();

    // Counting the script's "shutdown" calls from here on.
    ASSERT_TRUE(app->GetLua().DoString("shutdown_calls = 0; local base = shutdown; "
                                       "function shutdown() shutdown_calls = shutdown_calls + 1; base() end"));

    Click(270, 312);  // Play
    app->StepTicks(1);
    EXPECT_EQ("game", StateId()) << "Play starts a game";
    EXPECT_TRUE(app->mMusicInterface->IsPlaying(2)) << "the round's music";
    {
        // The stripes' arrival is heard: its sound is loaded and plays.
        const auto log = app->mSoundManager->GetPlayLog();
        using Entry = Sexy::SoundManager::PlayLogEntry;
        const Entry arrive{app->mResourceManager->GetSound("sound_stripe_arrive"), "sounds\\stripe_arrive.ogg"};
        EXPECT_GE(arrive.mId, 0);
        EXPECT_NE(log.end(), std::find(log.begin(), log.end(), arrive));
    }
    auto* game = dynamic_cast<tg::CGame*>(app->GetCurrentState().get());
    ASSERT_TRUE(game);
    PlaysOneShapeOfTheFirstRound(*game);
    Focus(false);  // the game's scripts hear of it ("on_game_focus")
    Focus(true);
    Click(530, 440);  // Back
    app->StepTicks(1);
    EXPECT_EQ("main_menu", StateId());
    EXPECT_TRUE(app->mMusicInterface->IsPlaying(1)) << "the menu's music again";
    Click(400, 440);  // Quit
    EXPECT_TRUE(app->mShutdown);
    app->Shutdown();  // a second request, as the window's close would make
    ASSERT_TRUE(app->GetLua().DoString("calls_seen = shutdown_calls"));
    lua_State* L = app->GetLua().GetState();
    lua_getglobal(L, "calls_seen");
    EXPECT_EQ(1, lua_tointeger(L, -1)) << "\"shutdown\" runs once";
    lua_pop(L, 1);
    ExpectNoBoxes();

    FinishApp();
    EXPECT_EQ(0, app->GetExitStatus());
    EXPECT_FALSE(app->GetRootAgent());
    EXPECT_FALSE(app->GetCurrentState());
    EXPECT_EQ(nullptr, app->GetLua().GetState());
    EXPECT_TRUE(std::filesystem::exists(mHome / "Tennoc Briarwick/Pyx/saves/state"));
}

}  // namespace

namespace {

// The two ends of a game: the last level won, or the last life lost. Either
// way the score goes into the local table, the end screen shows it and the
// profile has no saved game left.
struct GameEnd {
    const char* name;
    const char* steps;  // Lua run in the first level, ending the game
    const char* title;
    const char* button;  // the caption of the button under the note
    const char* result;  // the line above the table
};

const GameEnd kGameEnds[] = {
    {"LastLevelWon", "board.player:SetGlobalScore(900); play.level = #levels; play.score = 350; level_won()",
     "You won!", "Finish", "Your score: 1250 - place 1 in the table"},
    {"LastLifeLost", "board.player:SetGlobalScore(900); board.player:SetLives(1); level_lost('Time is up.')",
     "Game over", "Scores", "Your score: 900 - place 1 in the table"},
};

void PrintTo(const GameEnd& c, std::ostream* os) { *os << c.name; }

class GameEndScenario : public GameScenario, public ::testing::WithParamInterface<GameEnd> {};

TEST_P(GameEndScenario, ShowsTheScoreTableAndLeavesNoSavedGame) {
    const GameEnd& c = GetParam();
    Start(app_test::GameDataDir());
    StepUntilLoaded();
    app->StepTicks(2);
    Click(270, 312);  // Play
    app->StepTicks(1);
    ASSERT_EQ("game", StateId());
    EXPECT_EQ("true", Lua("current_profile():IsSaved()")) << "a running game has its save slot";
    ASSERT_TRUE(app->GetLua().DoString(c.steps));
    auto next = boost::dynamic_pointer_cast<kv::gui::CButtonWidget>(app->GetCurrentState()->GetWidget("next"));
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->IsVisible());
    EXPECT_EQ(c.button, next->GetLabel()->GetText());
    Click(270, 440);  // the button under the note
    app->StepTicks(1);
    EXPECT_EQ("scores", StateId());
    EXPECT_EQ(c.title, Lua("label(root:GetWidget('scores'), 'title'):GetText()"));
    EXPECT_EQ(c.result, Lua("label(root:GetWidget('scores'), 'result'):GetText()"))
        << "a won level's score joins the total";
    EXPECT_EQ(0u, Lua("label(root:GetWidget('scores'), 'row_0'):GetText()").find(" 1.  Player"));
    EXPECT_EQ("Player", Lua("records_manager():GetRecord(0, 0).name"));
    EXPECT_EQ("false", Lua("current_profile():IsSaved()"));
    EXPECT_FALSE(std::filesystem::exists(mHome / "Tennoc Briarwick/Pyx/saves/1"));
    Click(400, 440);  // Back to the menu, which has nothing to continue
    app->StepTicks(1);
    EXPECT_EQ("main_menu", StateId());
    ExpectNoBoxes();
}

INSTANTIATE_TEST_SUITE_P(Cases, GameEndScenario, ::testing::ValuesIn(kGameEnds),
                         [](const ::testing::TestParamInfo<GameEnd>& tested) { return tested.param.name; });

}  // namespace

namespace {

// The menu's other screens, reached by their buttons: profiles made, chosen
// and deleted with a game of their own; the volumes set by the sliders and
// the screen mode by the check box.
class MenuScreens : public GameScenario {
protected:
    void SetUp() override {
        Start(app_test::GameDataDir());
        StepUntilLoaded();
        app->StepTicks(2);
        ASSERT_EQ("main_menu", StateId());
    }
    // Types a name into the field and presses "Create".
    void Create(const std::string& name) {
        ASSERT_TRUE(app->GetLua().DoString("ConvertToCEditWidget(root:GetWidget('profiles'):GetWidget('name')):SetText('" +
                                           name + "')"));
        Click(530, 314);
        app->StepTicks(1);
    }
    std::string Shown() { return Lua("label(root:GetWidget('profiles'), 'current'):GetText()"); }
    std::string Names() {
        return Lua("(function() local t = {} for i = 0, profile_manager():EnumProfiles() - 1 do "
                   "t[#t + 1] = profile_manager():GetProfile(i):GetName() end return table.concat(t, ',') end)()");
    }
};

TEST_F(MenuScreens, ProfilesAreCreatedChosenAndDeletedWithTheirGame) {
    Click(530, 312);  // Profiles
    app->StepTicks(1);
    ASSERT_EQ("profiles", StateId());
    EXPECT_EQ("No profile: type a name and create one", Shown());

    // Each entry: the name typed, the names afterwards, the line shown.
    const struct {
        const char* typed;
        const char* names;
        const char* shown;
    } kEntries[] = {
        {"  Ann  ", "Ann", "Chosen: Ann"},
        {"Bob", "Ann,Bob", "Chosen: Bob"},
        {"Ann", "Ann,Bob", "There is a profile \"Ann\" already."},
        {"   ", "Ann,Bob", "Type a name first."},
        {"A very long name indeed", "Ann,Bob,A very long name", "Chosen: A very long name"},
    };
    for (const auto& e : kEntries) {
        Create(e.typed);
        EXPECT_EQ(e.names, Names()) << e.typed;
        EXPECT_EQ(e.shown, Shown()) << e.typed;
    }

    Click(270, 148);  // the first name
    app->StepTicks(1);
    EXPECT_EQ("Chosen: Ann", Shown());

    // Ann's game, left for the menu, is saved in her slot.
    Click(530, 440);  // Back
    app->StepTicks(1);
    Click(270, 312);  // Play
    app->StepTicks(5);
    ASSERT_EQ("game", StateId());
    Click(530, 440);  // Back: the game is saved
    app->StepTicks(1);
    ASSERT_EQ("main_menu", StateId());
    const std::string save = mHome / "Tennoc Briarwick/Pyx/saves/1";
    EXPECT_TRUE(std::filesystem::exists(save));
    EXPECT_TRUE(std::filesystem::exists(save + ".lua"));
    EXPECT_EQ("Profile: Ann", Lua("label(root:GetWidget('main_menu'), 'status'):GetText()"));

    // Deleting her takes the game with her; another profile becomes current.
    Click(530, 312);  // Profiles
    app->StepTicks(1);
    Click(270, 440);  // Delete
    app->StepTicks(1);
    EXPECT_EQ("Bob,A very long name", Names());
    EXPECT_FALSE(std::filesystem::exists(save));
    EXPECT_FALSE(std::filesystem::exists(save + ".lua"));
    EXPECT_EQ("Chosen: Bob", Shown());
    ExpectNoBoxes();
}

TEST_F(MenuScreens, TheOptionsSetTheVolumesAndTheScreenModeAndShowThem) {
    app->SetMusicVolume(0.5);
    app->SetSfxVolume(0.75);
    Click(270, 376);  // Options
    app->StepTicks(1);
    ASSERT_EQ("options", StateId());
    EXPECT_EQ("0.5", Lua("ConvertToCSliderWidget(root:GetWidget('options'):GetWidget('music')):GetValue()"));
    EXPECT_EQ("0.75", Lua("ConvertToCSliderWidget(root:GetWidget('options'):GetWidget('sound')):GetValue()"));
    ASSERT_TRUE(app->GetLua().DoString(
        "ConvertToCSliderWidget(root:GetWidget('options'):GetWidget('music')):SetValue(0.25)"
        "ConvertToCSliderWidget(root:GetWidget('options'):GetWidget('sound')):SetValue(1)"));
    EXPECT_DOUBLE_EQ(0.25, app->GetMusicVolume());
    EXPECT_DOUBLE_EQ(1.0, app->GetSfxVolume());

    // A click on the check box's caption switches the screen mode, and the
    // box follows the mode.
    const std::string checked =
        "ConvertToCCheckboxWidget(root:GetWidget('options'):GetWidget('full_screen')):IsChecked()";
    const bool windowed = app->mIsWindowed;
    EXPECT_EQ(windowed ? "false" : "true", Lua(checked));
    Click(220, 296);
    app->StepTicks(1);
    EXPECT_EQ(!windowed, app->mIsWindowed);
    EXPECT_EQ(windowed ? "true" : "false", Lua(checked));
    Click(400, 440);  // Back
    app->StepTicks(1);
    EXPECT_EQ("main_menu", StateId());
    ExpectNoBoxes();
}

}  // namespace

namespace {

// A companion is read back only when it holds a level's state the rules can
// go on from; anything else restarts the level (scripts\main.lua).
struct CompanionValue {
    const char* name;
    const char* table;  // the persisted Lua value
    bool accepted;
};

const CompanionValue kCompanionValues[] = {
    {"Playing", "{ level = 3, score = 20, time_left = 5000, feed_time = 100, seed = 7, stage = 'playing' }", true},
    {"LostWithItsReason",
     "{ level = 10, score = 0, time_left = 0, feed_time = 0, seed = 1, stage = 'lost', reason = 'Time is up.' }", true},
    {"LevelBeyondTheLast", "{ level = 11, score = 20, time_left = 5000, feed_time = 100, seed = 7, stage = 'playing' }",
     false},
    {"LevelNotWhole", "{ level = 1.5, score = 20, time_left = 5000, feed_time = 100, seed = 7, stage = 'playing' }",
     false},
    {"ScoreAsText", "{ level = 1, score = '20', time_left = 5000, feed_time = 100, seed = 7, stage = 'playing' }",
     false},
    {"UnknownStage", "{ level = 1, score = 20, time_left = 5000, feed_time = 100, seed = 7, stage = 'dancing' }",
     false},
    {"OverWithoutReason", "{ level = 1, score = 0, time_left = 0, feed_time = 0, seed = 1, stage = 'over' }", false},
    {"AString", "'just a string'", false},
    {"ANumber", "42", false},
};

void PrintTo(const CompanionValue& c, std::ostream* os) { *os << c.name; }

class CompanionValues : public GameScenario, public ::testing::WithParamInterface<CompanionValue> {};

TEST_P(CompanionValues, AreReadOnlyWhenTheRulesCanGoOnFromThem) {
    const CompanionValue& c = GetParam();
    Start(app_test::GameDataDir());
    StepUntilLoaded();
    testing_support::TempDir dir;
    const std::string path = dir / "companion.lua";
    lua_State* L = app->GetLua().GetState();
    ASSERT_TRUE(app->GetLua().DoString(std::string("local f = io.open('") + path + "', 'wb') "
                                       "f:write(pluto.persist({ [_ENV] = '_ENV' }, " + c.table + ")) f:close() "
                                       "companion_read = read_companion('" + path + "') ~= nil"));
    lua_getglobal(L, "companion_read");
    EXPECT_EQ(c.accepted, lua_toboolean(L, -1) != 0) << c.table;
    lua_pop(L, 1);
    ExpectNoBoxes();
}

INSTANTIATE_TEST_SUITE_P(Cases, CompanionValues, ::testing::ValuesIn(kCompanionValues),
                         [](const ::testing::TestParamInfo<CompanionValue>& tested) { return tested.param.name; });

}  // namespace
