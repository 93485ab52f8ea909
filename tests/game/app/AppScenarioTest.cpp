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
    // The board of templates\game.xml as scripts\main.lua sets it up: the
    // first shape rides the pipeline to its front, a click takes it to the
    // cursor and a click on a hole of its form puts it in.
    void PlaysOneShapeOfTheFirstRound(tg::CGame& game) {
        auto area = boost::dynamic_pointer_cast<tg::CStripeArea>(game.GetWidget("stripes"));
        auto pipeline = boost::dynamic_pointer_cast<tg::CPipeline>(game.GetWidget("pipeline"));
        auto cursor = boost::dynamic_pointer_cast<tg::CCursor>(game.GetWidget("cursor"));
        auto discard = boost::dynamic_pointer_cast<tg::CDiscard>(game.GetWidget("discard"));
        ASSERT_TRUE(area && pipeline && cursor && discard);
        ASSERT_EQ(3, area->EnumStripes());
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
        auto note = boost::dynamic_pointer_cast<kv::gui::CLabelWidget>(game.GetWidget("note"));
        ASSERT_TRUE(note);
        EXPECT_EQ("Shapes placed: 1", note->GetText());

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

    Click(400, 288);  // Play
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
    Click(400, 440);  // Back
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
