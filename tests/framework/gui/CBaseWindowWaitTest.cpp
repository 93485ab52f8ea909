/*
 * Runs a window's blocking wait from a Lua script on a headless application and checks when it
 * ends, what it returns and what keeps the window alive meanwhile. The script calls the wait, the
 * wait steps the application, and each step updates the driver widget, whose hook counts the tick
 * and runs the action stored under that number. Actions return a result, close the window or stop
 * the application. They must be set before the script is called, because the test body gets
 * control back only when the wait is over.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "WidgetTestSupport.h"
#include "framework/gui/CLuaWindow.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "platform/Headless.h"
#include "platform/SexyAppBase.h"
#include "platform/WidgetManager.h"
#include "support/TempDir.h"

using kv::gui::CBaseWindow;
using kv::gui::CImage;
using kv::gui::CLuaWindow;
using kv::gui::CSexyWidgetAgent;
using kv::lua::CLua;
using lua_test::GlobalNumber;
using testing_support::TempDir;
using namespace widget_test;

namespace {

// A headless application with the root agent on its widget manager, a
// dialog "dlg" owned by the tree alone, and a driver widget below it that
// runs the step's action on every tick (ticks count from 1).
class WaitForResultTest : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        platform::SetHeadless(true);
        const char* home = std::getenv("PYX_DATA_HOME");
        // Copied before setenv runs, since the pointer from getenv may not survive a change to the
        // environment. mHadHome tells a variable that was unset from one that was set but empty.
        mSavedHome = home ? home : "";
        mHadHome = home != nullptr;
        setenv("PYX_DATA_HOME", mHome.Path().c_str(), 1);
        app = std::make_unique<Sexy::SexyAppBase>();
        app->Init();
        ASSERT_TRUE(app->mWidgetManager);
        agent = boost::make_shared<CSexyWidgetAgent>(app->mWidgetManager);

        kv::gui::RegisterToolkitLuaBindings(machine);
        ASSERT_TRUE(machine.DoString("function set(name, value) _G[name] = value end\n"
                                     "function run(remove) waited = dlg:WaitForResult(remove) end\n"));

        auto dialog = boost::make_shared<CLuaWindow>(&machine, CImage(), "dlg", 2);
        // Neither the raw pointer nor the weak one keeps the dialog alive. When SetUp returns, its
        // shared pointer goes and dlg is good only while the tree or a running wait holds the
        // window.
        dlg = dialog.get();
        watch = dialog;
        agent->AddWidget(dialog);
        CLua::Call(machine, "set", "dlg", dlg);

        driver->hook = [this](const std::string& call) {
            // Searching backwards from position 0 can match only at the start of the string, so
            // this lets through just the driver's own updates.
            if (call.rfind("driver:Update(", 0) != 0)
                return;
            ++ticks;
            auto action = actions.find(ticks);
            if (action != actions.end())
                action->second();
        };
        agent->AddWidget(driver);
    }
    void TearDown() override {
        // The agent goes before the application, whose widget manager it was given.
        agent.reset();
        app.reset();
        if (mHadHome)
            setenv("PYX_DATA_HOME", mSavedHome.c_str(), 1);
        else
            unsetenv("PYX_DATA_HOME");
        LuaTest::TearDown();
    }

    TempDir mHome;
    std::string mSavedHome;
    bool mHadHome = false;
    std::unique_ptr<Sexy::SexyAppBase> app;
    boost::shared_ptr<CSexyWidgetAgent> agent;
    CLua machine{"wait test machine"};
    CLuaWindow* dlg = nullptr;
    boost::weak_ptr<kv::gui::CBaseWidget> watch;
    boost::shared_ptr<CProbeWidget> driver = Probe("driver", 1);
    int ticks = 0;
    std::map<int, std::function<void()>> actions;
};

}  // namespace

TEST_F(WaitForResultTest, TheLoopRunsUntilAResultIsReturnedAndThenClosesTheWindow) {
    struct Case {
        const char* name;
        bool remove;
    };
    for (const Case& c : {Case{"keep", false}, Case{"remove", true}}) {
        SCOPED_TRACE(c.name);
        // INT_MAX means no result yet. Without this the 42 from the first case could end the
        // second wait before tick 3.
        dlg->ReturnResult(INT_MAX);
        ticks = 0;
        actions = {{3, [this] { dlg->ReturnResult(42); }}};
        CLua::Call(machine, "run", c.remove);
        ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
        EXPECT_EQ(42, GlobalNumber(machine, "waited"));
        EXPECT_EQ(3, ticks) << "the result ends the wait at once";
        EXPECT_EQ(c.remove, agent->IsRemovalPending(dlg));
    }
    app->StepTicks(1);
    EXPECT_FALSE(agent->GetWidget("dlg")) << "gone at the agent's next update";
}

TEST_F(WaitForResultTest, AHandlerThatClosesTheWaitingWindowCausesNoUseAfterFree) {
    // The tree owns the dialog alone: once closed, the agent's next update
    // drops it while the wait still runs on it.
    actions = {
        {1, [this] { dlg->Close(); }},
        {4, [this] {
             EXPECT_FALSE(agent->GetWidget("dlg")) << "the tree has let go";
             EXPECT_FALSE(watch.expired()) << "the wait holds it";
             dlg->ReturnResult(7);
         }},
    };
    // Ticks 2 and 3 have no action, which gives the agent time to drop the closed window before
    // tick 4 looks for it.
    CLua::Call(machine, "run", true);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    EXPECT_EQ(7, GlobalNumber(machine, "waited"));
    EXPECT_EQ(4, ticks);
    EXPECT_TRUE(watch.expired()) << "freed once the wait is over";
}

TEST_F(WaitForResultTest, AWaitStartedInsideATickNestsTheLoop) {
    // The usual case: a button handler opens a dialog and waits for it.
    ASSERT_TRUE(machine.DoString("started = false\n"
                                 "function open(window, dt)\n"
                                 "  if not started then started = true; run(true) end\n"
                                 "end\n"));
    // The dialog's own update starts the wait. The started flag keeps the updates inside the
    // nested loop from opening another one.
    dlg->SetUpdateHandler("open");
    actions = {{5, [this] { dlg->ReturnResult(-3); }}};
    app->StepTicks(1);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
    EXPECT_EQ(-3, GlobalNumber(machine, "waited"));
    // The wait ends with the step of tick 5; the outer tick's walk may then
    // go on to the widgets below the dialog.
    EXPECT_LE(5, ticks);
    EXPECT_GE(6, ticks);
    app->StepTicks(1);
    EXPECT_FALSE(agent->GetWidget("dlg"));
}

TEST_F(WaitForResultTest, TheWaitEndsWithoutAResultWhenTheApplicationStopsOrLosesItsManager) {
    struct Case {
        const char* name;
        std::function<void(Sexy::SexyAppBase&)> stop;
    };
    Sexy::WidgetManager* manager = app->mWidgetManager;
    const Case cases[] = {
        {"no widget manager", [](Sexy::SexyAppBase& a) { a.mWidgetManager = nullptr; }},
        {"shutdown", [](Sexy::SexyAppBase& a) { a.Shutdown(); }},
    };
    // Only the manager is put back after each case, so the shutdown, which the loop does not undo,
    // comes last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ticks = 0;
        actions = {{2, [this, &c] { c.stop(*app); }}};
        CLua::Call(machine, "run", false);
        app->mWidgetManager = manager;
        ASSERT_TRUE(Boxes().empty()) << Boxes().front().text;
        // No action returned a result, so the script gets the no-result value.
        EXPECT_EQ(INT_MAX, GlobalNumber(machine, "waited"));
        EXPECT_EQ(2, ticks);
    }
}
