/*
 * Checks how an agent joins a tree of framework widgets to the platform's widget manager, and how
 * cursor requests made during pointer moves reach the application. In the first half a probe
 * widget covers the screen and writes the calls it receives to a log; a test drives the manager,
 * or the agent's own widget directly, and compares the log text. The second half uses two
 * overlapping widgets that ask for cursors through the CCursorManager singleton. That singleton
 * outlives each test, so its application and request are set again before each cursor test and the
 * application is taken away afterwards.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "WidgetTestSupport.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "platform/Graphics.h"
#include "platform/GraphicsRecorder.h"
#include "platform/MemoryImage.h"
#include "platform/SexyAppBase.h"
#include "platform/WidgetManager.h"
#include "support/TempDir.h"

using kv::gui::CCursorManager;
using kv::gui::CSexyWidgetAgent;
using testing_support::TempDir;
using namespace widget_test;

namespace {

// The members are destroyed in reverse order: the probe and the agent go before the manager they
// are attached to, and the log that the probe writes to goes last.
class CSexyWidgetAgentTest : public testing::Test {
protected:
    CallLog log;
    Sexy::WidgetManager manager;
    boost::shared_ptr<CSexyWidgetAgent> agent = boost::make_shared<CSexyWidgetAgent>(&manager);
    boost::shared_ptr<CProbeWidget> probe = Probe("probe", 1, &log);

    void SetUp() override {
        // The probe gets the same 800 x 600 area as the manager, so the pointer positions used in
        // these tests fall inside it.
        probe->Resize(800, 600);
        agent->AddWidget(probe);
    }
};

}  // namespace

TEST_F(CSexyWidgetAgentTest, AttachesToTheWholeManagerWithTheFocus) {
    CSexyWidgetAgent::AgentWidget* widget = agent->GetAgentWidget();
    EXPECT_TRUE(manager.HasWidget(widget));
    EXPECT_EQ(widget, manager.GetFocus());
    EXPECT_EQ(Sexy::Rect(0, 0, 800, 600), widget->GetRect());
    EXPECT_EQ(Sexy::FRect(0, 0, 800, 600), agent->GetRect());
    EXPECT_EQ(&manager, agent->GetWidgetManager());
    EXPECT_EQ("", agent->GetId());
    EXPECT_EQ(0, agent->GetLayer());

    // The second manager has an offset and another size, which shows that the widget takes its
    // whole rectangle from the manager it joins: (5, 6, 640, 480) replaces (0, 0, 800, 600).
    Sexy::WidgetManager second;
    second.mX = 5;
    second.mY = 6;
    second.mWidth = 640;
    second.mHeight = 480;
    agent->SetWidgetManager(&second);
    EXPECT_FALSE(manager.HasWidget(widget)) << "taken off the first manager";
    EXPECT_TRUE(second.HasWidget(widget));
    EXPECT_EQ(widget, second.GetFocus());
    EXPECT_EQ(Sexy::Rect(5, 6, 640, 480), widget->GetRect());
    EXPECT_EQ(Sexy::FRect(5, 6, 640, 480), agent->GetRect());

    agent->ClearWidgetManager();
    EXPECT_FALSE(second.HasWidget(widget));
    EXPECT_EQ(&second, agent->GetWidgetManager()) << "the pointer stays";
    agent->ClearWidgetManager();  // harmless a second time
    agent->SetWidgetManager(&manager);
    EXPECT_TRUE(manager.HasWidget(widget));
    // The agent was attached again just before this, so an empty widget list can only come from
    // its destructor.
    agent.reset();
    EXPECT_TRUE(manager.GetWidgets().empty()) << "the destructor takes the widget off";
}

TEST_F(CSexyWidgetAgentTest, ANullManagerIsRefusedAndAnUnattachedAgentIsHarmless) {
    // The null check comes before the old manager is let go, so a refused call leaves the agent
    // attached where it was.
    EXPECT_EQ("CSexyWidgetAgent::SetWidgetManager: the widget manager is null.",
              ThrownText<std::invalid_argument>([&] { agent->SetWidgetManager(nullptr); }));
    EXPECT_TRUE(manager.HasWidget(agent->GetAgentWidget())) << "still attached";
    // The constructor accepts null where SetWidgetManager throws. Such an agent has a widget that
    // belongs to no manager, and clearing it has nothing to detach.
    CSexyWidgetAgent loose(nullptr);
    EXPECT_EQ(nullptr, loose.GetWidgetManager());
    EXPECT_EQ(nullptr, loose.GetAgentWidget()->mWidgetManager);
    loose.ClearWidgetManager();
    CSexyWidgetAgent loaded;
    EXPECT_EQ(0, loaded.GetPauseCount());
}

TEST_F(CSexyWidgetAgentTest, AManagerDestroyedFirstIsNeverCalledAgain) {
    auto early = std::make_unique<Sexy::WidgetManager>();
    auto other = boost::make_shared<CSexyWidgetAgent>(early.get());
    // The manager dies while the agent is still attached to it. The agent must notice this,
    // because both the clear and the move to another manager below would otherwise reach into
    // freed memory.
    early.reset();
    other->ClearWidgetManager();
    other->SetWidgetManager(&manager);
    EXPECT_TRUE(manager.HasWidget(other->GetAgentWidget()));
    auto third = boost::make_shared<CSexyWidgetAgent>();
    {
        // Here the manager goes at the end of the block and the agent's destructor runs after it.
        // There is nothing to compare afterwards; the test passes when no memory error is
        // reported.
        Sexy::WidgetManager shortLived;
        third->SetWidgetManager(&shortLived);
    }
    third.reset();  // ASan: the destroyed manager is not touched
}

TEST_F(CSexyWidgetAgentTest, NeverAChild) {
    auto comp = Composition("comp", 1);
    EXPECT_EQ("Trying to add CSexyWidgetAgent to another composition! It is FORBIDDEN!",
              ThrownText<std::logic_error>([&] { agent->OnAdd(comp.get()); }));
    // A null parent is refused with the same text, so the refusal does not depend on which
    // composition is passed.
    EXPECT_EQ("Trying to add CSexyWidgetAgent to another composition! It is FORBIDDEN!",
              ThrownText<std::logic_error>([&] { agent->OnAdd(nullptr); }));
    EXPECT_EQ("Trying to remove CSexyWidgetAgent from another composition! It can't be!",
              ThrownText<std::logic_error>([&] { agent->OnRemove(comp.get()); }));
    EXPECT_EQ(nullptr, agent->GetParent());
}

TEST_F(CSexyWidgetAgentTest, PauseCountsAndNeverGoesBelowZero) {
    struct Case {
        std::vector<bool> calls;
        int count;
    };
    // The row {false, false, true} is the telling one: a counter without a floor would go to -2
    // and end at -1, while this one stays at 0 and ends at 1.
    const Case cases[] = {
        {{false}, 0}, {{true}, 1}, {{true, true, false}, 1}, {{true, true, false, false}, 0},
        {{false, false, true}, 1},
    };
    for (const Case& c : cases) {
        CSexyWidgetAgent a;
        for (bool p : c.calls)
            a.Pause(p);
        EXPECT_EQ(c.count, a.GetPauseCount());
        EXPECT_EQ(c.count > 0, a.IsPaused());
    }
}

TEST_F(CSexyWidgetAgentTest, PausedTreeStillDrawsAndTakesInputButDoesNotUpdate) {
    // Two pauses bring the count to 2. The frame updates that follow leave no entry in the log,
    // while the draw and the key press still get through.
    agent->Pause(true);
    agent->Pause(true);
    manager.UpdateFrame();
    manager.UpdateFrameF(0.5f);
    Sexy::MemoryImage screen(800, 600);
    Sexy::Graphics g(&screen);
    manager.DrawScreen(&g);
    manager.KeyDown(65);
    EXPECT_EQ("probe:Draw() probe:KeyDown(65,0)", log.Joined());
    // The count drops from 2 to 1, which still holds updates back. Only the second resume below
    // brings it to 0.
    agent->Pause(false);
    log.Clear();
    manager.UpdateFrame();
    EXPECT_EQ("", log.Joined()) << "two pauses need two resumes";
    agent->Pause(false);
    manager.UpdateFrame();
    // Half a frame reaches the probe as 5, because a whole frame counts as 10: 0.5 * 10.
    manager.UpdateFrameF(0.5f);
    EXPECT_EQ("probe:Update(10) probe:UpdateF(5)", log.Joined());
}

TEST_F(CSexyWidgetAgentTest, EveryFrameStartsWithBlackBeforeTheChildrenDraw) {
    // The recorder and the probe's hook append to the same list, so the order of the entries is
    // the order in which the background and the child were drawn.
    struct Recorder : Sexy::GraphicsRecorder {
        std::vector<std::string> calls;
        void FillRect(const Sexy::Graphics& g, const Sexy::Rect& r) override {
            const Sexy::Color& c = g.GetColor();
            calls.push_back("fill " + std::to_string(r.mX) + "," + std::to_string(r.mY) + "," +
                            std::to_string(r.mWidth) + "," + std::to_string(r.mHeight) + " " +
                            std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," +
                            std::to_string(c.mBlue) + "," + std::to_string(c.mAlpha));
        }
    } recorder;
    probe->hook = [&](const std::string&) { recorder.calls.push_back("child"); };
    Sexy::MemoryImage screen(800, 600);
    uint32_t* bits = screen.GetBits();
    // The image starts out white, so a pixel that the black fill missed would show up in the
    // comparison at the end.
    for (int i = 0; i < 800 * 600; ++i)
        bits[i] = 0xFFFFFFFFu;
    Sexy::Graphics g(&screen);
    g.SetRecorder(&recorder);
    manager.DrawScreen(&g);
    ASSERT_EQ(2u, recorder.calls.size());
    EXPECT_EQ("fill 0,0,800,600 0,0,0,255", recorder.calls[0]);
    EXPECT_EQ("child", recorder.calls[1]);
    // The pixels tested are the first, the last and one in the middle. The last is at index 599 *
    // 800 + 799 = 479999, the end of the 480000 pixels.
    for (const auto& p : {std::make_pair(0, 0), std::make_pair(799, 599), std::make_pair(400, 300)})
        EXPECT_EQ(0xFF000000u, bits[p.second * 800 + p.first]) << p.first << "," << p.second;
}

TEST_F(CSexyWidgetAgentTest, InputFromTheWidgetManagerTable) {
    // The last number of the expected MouseDown, KeyDown, KeyUp and KeyChar entries is a sum of
    // modifiers: 1 for ctrl (key 17), 2 for alt (18) and 4 for shift (16). Ctrl with shift gives 5
    // and all three give 7. MouseUp entries carry no modifiers.
    struct Case {
        const char* name;
        std::vector<int> held;  // virtual keys down
        std::function<void(Sexy::WidgetManager&)> send;
        const char* expected;
    };
    // A double click is reported after its press and only for the left button; the right button's
    // second click arrives as a plain press.
    const Case cases[] = {
        {"left click", {}, [](Sexy::WidgetManager& m) { m.MouseDown(10, 20, 0, 1); },
         "probe:MouseDown(10,20,0,0)"},
        {"left double click", {}, [](Sexy::WidgetManager& m) { m.MouseDown(10, 20, 0, 2); },
         "probe:MouseDown(10,20,0,0) probe:DoubleClick(10,20)"},
        {"right double click", {}, [](Sexy::WidgetManager& m) { m.MouseDown(10, 20, 1, 2); },
         "probe:MouseDown(10,20,1,0)"},
        {"middle click", {}, [](Sexy::WidgetManager& m) { m.MouseDown(1, 2, 2, 1); },
         "probe:MouseDown(1,2,2,0)"},
        {"ctrl and shift", {17, 16}, [](Sexy::WidgetManager& m) { m.MouseDown(1, 2, 0, 1); },
         "probe:MouseDown(1,2,0,5)"},
        {"alt key", {18}, [](Sexy::WidgetManager& m) { m.KeyDown(65); }, "probe:KeyDown(65,2)"},
        {"all three", {16, 17, 18}, [](Sexy::WidgetManager& m) { m.KeyUp(65); }, "probe:KeyUp(65,7)"},
        {"character", {16}, [](Sexy::WidgetManager& m) { m.KeyChar('Q'); }, "probe:KeyChar(81,4)"},
        {"release", {}, [](Sexy::WidgetManager& m) {
             m.MouseDown(3, 4, 1, 1);
             m.MouseUp(3, 4, 1, 1);
         },
         "probe:MouseDown(3,4,1,0) probe:MouseUp(3,4,1)"},
        {"wheel", {}, [](Sexy::WidgetManager& m) { m.MouseWheel(-3); }, "probe:MouseWheel(-3)"},
        {"move", {}, [](Sexy::WidgetManager& m) { m.MouseMove(7, 8); }, "probe:MouseMove(7,8)"},
        {"drag", {}, [](Sexy::WidgetManager& m) {
             // With a button held down, the manager's move reaches the probe as MouseDrag instead
             // of MouseMove.
             m.MouseDown(1, 1, 0, 1);
             m.MouseMove(7, 8);
             m.MouseUp(7, 8, 0, 1);
         },
         "probe:MouseDown(1,1,0,0) probe:MouseDrag(7,8) probe:MouseUp(7,8,0)"},
    };
    for (const Case& c : cases) {
        // Clearing at the start of a row also drops the releases that the end of the previous row
        // may have sent.
        log.Clear();
        // Keys held for the previous row would add their modifiers to this one.
        for (bool& down : manager.mKeyDown)
            down = false;
        for (int key : c.held)
            manager.mKeyDown[key] = true;
        c.send(manager);
        EXPECT_EQ(c.expected, log.Joined()) << c.name;
        // A button left down by a row such as "left click" would turn the move of a later row into
        // a drag.
        for (int button = 0; button < 3; ++button)
            if (manager.IsButtonDown(button))
                manager.MouseUp(0, 0, button, 1);
    }
}

TEST_F(CSexyWidgetAgentTest, OlderMouseFormsCarryTheButtonInTheCount) {
    CSexyWidgetAgent::AgentWidget& widget = *agent->GetAgentWidget();
    struct Case {
        std::function<void()> send;
        const char* expected;
    };
    // For a press, a count of 3 means button 2, zero or less means button 1, and 1 or 2 means
    // button 0, where 2 adds the double click. Releases follow the same pattern, and the form
    // without a count means button 0.
    const Case cases[] = {
        {[&] { widget.MouseDown(1, 2, 3); }, "probe:MouseDown(1,2,2,0)"},
        {[&] { widget.MouseDown(1, 2, 0); }, "probe:MouseDown(1,2,1,0)"},
        {[&] { widget.MouseDown(1, 2, -2); }, "probe:MouseDown(1,2,1,0)"},
        {[&] { widget.MouseDown(1, 2, 1); }, "probe:MouseDown(1,2,0,0)"},
        {[&] { widget.MouseDown(1, 2, 2); }, "probe:MouseDown(1,2,0,0) probe:DoubleClick(1,2)"},
        {[&] { widget.MouseUp(1, 2, 3); }, "probe:MouseUp(1,2,2)"},
        {[&] { widget.MouseUp(1, 2, -1); }, "probe:MouseUp(1,2,1)"},
        {[&] { widget.MouseUp(1, 2, 2); }, "probe:MouseUp(1,2,0)"},
        {[&] { widget.MouseUp(1, 2); }, "probe:MouseUp(1,2,0)"},
    };
    for (const Case& c : cases) {
        log.Clear();
        c.send();
        EXPECT_EQ(c.expected, log.Joined());
    }
}

// ---- cursor requests ----

namespace {

// An application object that is never initialised: enough for the cursor.
class CCursorTest : public testing::Test {
protected:
    void SetUp() override {
        // The variable is set before the application object is created and unset only after it is
        // destroyed, so it holds for the object's whole life.
        setenv("PYX_DATA_HOME", home.Path().c_str(), 1);
        app = std::make_unique<Sexy::SexyAppBase>();
        CCursorManager::Instance().SetApplication(app.get());
        // The forced 0 wipes out a request left by an earlier test. It has to follow
        // SetApplication, since a request made without an application is ignored.
        CCursorManager::Instance().SetCursor(0, true);
        agent->AddWidget(near);
        agent->AddWidget(far);
        near->Resize(100, 100);
        far->Resize(100, 100);
    }
    void TearDown() override {
        // The singleton must drop its pointer before the application is destroyed, or it would
        // keep a dangling one into the next test.
        CCursorManager::Instance().SetApplication(nullptr);
        app.reset();
        unsetenv("PYX_DATA_HOME");
    }

    // A widget that asks for a cursor while the pointer is over it.
    struct Asking : CProbeWidget {
        Asking(const std::string& id, int layer) : CProbeWidget(id, layer) {}
        std::vector<int> requests;
        // The widget tests the position itself and asks only when the pointer is inside it. Drags
        // are not overridden, so they make no requests here.
        void MouseMove(int x, int y) override {
            if (Inside(static_cast<float>(x), static_cast<float>(y)))
                for (int r : requests)
                    CCursorManager::Instance().SetCursor(r, false);
        }
    };

    TempDir home;
    std::unique_ptr<Sexy::SexyAppBase> app;
    Sexy::WidgetManager manager;
    boost::shared_ptr<CSexyWidgetAgent> agent = boost::make_shared<CSexyWidgetAgent>(&manager);
    // Both widgets cover (0, 0) to (100, 100) on different layers, so one move inside that square
    // draws requests from both.
    boost::shared_ptr<Asking> near = boost::make_shared<Asking>("near", 5);
    boost::shared_ptr<Asking> far = boost::make_shared<Asking>("far", 2);
};

}  // namespace

TEST_F(CCursorTest, TheHighestRequestOfOneMoveWinsAndIsApplied) {
    near->requests = {1, 2};
    far->requests = {1};
    // One move resets the request to 0, lets the widgets ask and then applies the result. The
    // highest of 1, 2 and 1 is 2, whichever widget is asked first.
    manager.MouseMove(50, 50);
    EXPECT_EQ(2, CCursorManager::Instance().GetRequestedCursor());
    EXPECT_EQ(2, app->GetCursor());
    // A forced request replaces even a higher one, but the application keeps showing 2 until
    // ApplyCursor is called.
    CCursorManager::Instance().SetCursor(0, true);
    EXPECT_EQ(0, CCursorManager::Instance().GetRequestedCursor()) << "force wins";
    EXPECT_EQ(2, app->GetCursor()) << "shown only once applied";
    CCursorManager::Instance().ApplyCursor();
    EXPECT_EQ(0, app->GetCursor());
}

TEST_F(CCursorTest, EachMoveStartsAgainFromTheNormalPointer) {
    near->requests = {3};
    manager.MouseMove(50, 50);
    EXPECT_EQ(3, app->GetCursor());
    // No widget asks at this position, so the 0 comes from the reset at the start of the move.
    // Without it the earlier 3 would remain the highest request.
    manager.MouseMove(500, 500);  // over nothing that asks
    EXPECT_EQ(0, app->GetCursor());
    near->requests = {11};
    far->requests = {1};
    manager.MouseMove(10, 10);
    EXPECT_EQ(11, app->GetCursor());
}

TEST_F(CCursorTest, DragsNeitherResetNorApply) {
    near->requests = {1};
    manager.MouseMove(50, 50);
    ASSERT_EQ(1, app->GetCursor());
    // If the next move were handled as an ordinary one, the result would be 2; if it only reset
    // the request, it would be 0. The 1 that stays rules out both.
    near->requests = {2};
    manager.MouseDown(50, 50, 0, 1);
    manager.MouseMove(60, 60);  // a drag
    EXPECT_EQ(1, app->GetCursor());
    EXPECT_EQ(1, CCursorManager::Instance().GetRequestedCursor());
}

TEST_F(CCursorTest, RequestsSignedAndPositionFromTheApplicationsManager) {
    CCursorManager& cursors = CCursorManager::Instance();
    // As an unsigned number -5 would be huge and beat the current 0.
    cursors.SetCursor(-5, false);
    EXPECT_EQ(0, cursors.GetRequestedCursor()) << "compared as signed numbers";
    EXPECT_EQ(kv::gui::CIntVector(0, 0), cursors.GetMousePosition()) << "no manager before Init";
    app->mWidgetManager = &manager;
    manager.MouseMove(123, 45);
    EXPECT_EQ(kv::gui::CIntVector(123, 45), cursors.GetMousePosition());
    // The manager belongs to the fixture, so the application gives the pointer back before
    // TearDown destroys it.
    app->mWidgetManager = nullptr;
}

TEST_F(CCursorTest, WithoutAnApplicationNothingChanges) {
    CCursorManager& cursors = CCursorManager::Instance();
    cursors.SetApplication(nullptr);
    // Even a forced request is dropped while no application is set, so the 0 from SetUp remains.
    cursors.SetCursor(3, true);
    EXPECT_EQ(0, cursors.GetRequestedCursor());
    cursors.ApplyCursor();
    EXPECT_EQ(0, app->GetCursor());
    EXPECT_EQ(kv::gui::CIntVector(0, 0), cursors.GetMousePosition());
}
