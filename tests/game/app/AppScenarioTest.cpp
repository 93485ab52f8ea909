// The shipped game in the test's process: the loading screen follows the
// loading thread to exactly 1, the main menu looks as reviewed, its buttons
// switch states and quit, and the exit routine leaves a clean end.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "AppTestSupport.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/lua/CLua.h"
#include "game/app/CAppState.h"
#include "game/board/CGame.h"
#include "platform/MessageBox.h"
#include "platform/ResourceManager.h"
#include "support/ReferenceImage.h"

namespace {

class GameScenario : public app_test::InProcessApp {
protected:
    std::string StateId() const { return app->GetCurrentState() ? app->GetCurrentState()->GetId() : "none"; }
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
    EXPECT_FALSE(app->mResourceManager->IsGroupLoaded("Init")) << "the loading screen's group is freed";
    testing_support::ExpectMatchesReference(app->GetScreenImage(),
                                            testing_support::SourceDir() + "/tests/data/app/expected/main_menu.png",
                                            mStartDir, "main_menu", "the main menu");
    ExpectNoBoxes();

    // Counting the script's "shutdown" calls from here on.
    ASSERT_TRUE(app->GetLua().DoString("shutdown_calls = 0; local base = shutdown; "
                                       "function shutdown() shutdown_calls = shutdown_calls + 1; base() end"));

    Click(400, 288);  // Play
    app->StepTicks(1);
    EXPECT_EQ("game", StateId()) << "Play starts a game";
    EXPECT_TRUE(dynamic_cast<tg::CGame*>(app->GetCurrentState().get()));
    Focus(false);  // the game's scripts hear of it ("on_game_focus")
    Focus(true);
    Click(400, 440);  // Back
    app->StepTicks(1);
    EXPECT_EQ("main_menu", StateId());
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
