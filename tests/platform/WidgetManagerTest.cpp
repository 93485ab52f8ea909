#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RecordingWidget.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/WidgetManager.h"

using Sexy::Widget;
using Sexy::WidgetManager;
using testing_support::RecordingWidget;
using Log = std::vector<std::string>;

namespace {

// Two recording widgets on one manager: A covers (0, 0, 100, 100), B is added
// after it, so on top, at (50, 50, 100, 100); they overlap in (50..99, 50..99).
struct TwoWidgets {
    Log log;
    WidgetManager manager;
    RecordingWidget a{"A", &log, 0, 0, 100, 100};
    RecordingWidget b{"B", &log, 50, 50, 100, 100};

    TwoWidgets() {
        manager.AddWidget(&a);
        manager.AddWidget(&b);
    }

    RecordingWidget* ByName(const std::string& n) {
        return n == "A" ? &a : n == "B" ? &b : nullptr;
    }

    // One step: "down x y btn clicks", "up x y btn clicks", "move x y",
    // "wheel d", "key k", "keyup k", "char c", "focus A|B|-", "lostfocus",
    // "hide A|B", "disable A|B".
    void Run(const std::string& step) {
        std::istringstream in(step);
        std::string verb;
        in >> verb;
        int p[4] = {};
        std::string name;
        if (verb == "down" || verb == "up") {
            in >> p[0] >> p[1] >> p[2] >> p[3];
            if (verb == "down") manager.MouseDown(p[0], p[1], p[2], p[3]);
            else manager.MouseUp(p[0], p[1], p[2], p[3]);
        } else if (verb == "move") {
            in >> p[0] >> p[1];
            manager.MouseMove(p[0], p[1]);
        } else if (verb == "wheel") {
            in >> p[0];
            manager.MouseWheel(p[0]);
        } else if (verb == "key") {
            in >> p[0];
            manager.KeyDown(p[0]);
        } else if (verb == "keyup") {
            in >> p[0];
            manager.KeyUp(p[0]);
        } else if (verb == "char") {
            in >> p[0];
            manager.KeyChar(static_cast<char>(p[0]));
        } else if (verb == "focus") {
            in >> name;
            manager.SetFocus(ByName(name));
        } else if (verb == "lostfocus") {
            manager.LostFocus();
        } else if (verb == "hide") {
            in >> name;
            ByName(name)->mVisible = false;
        } else if (verb == "disable") {
            in >> name;
            ByName(name)->mDisabled = true;
        } else {
            ADD_FAILURE() << "unknown step " << step;
        }
    }
};

struct DispatchCase {
    const char* name;
    std::vector<std::string> steps;
    Log expected;
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class WidgetManagerDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(WidgetManagerDispatch, ReachesTheRightWidget) {
    TwoWidgets t;
    for (const std::string& s : GetParam().steps) t.Run(s);
    EXPECT_EQ(t.log, GetParam().expected);
}

const DispatchCase kDispatchCases[] = {
    {"PressOnOverlapReachesTopWidget",
     {"down 75 75 0 1", "up 75 75 0 1"},
     {"B:enter", "B:down 25 25 0 1", "B:up 25 25 0 1"}},
    {"PressOnLowerWidgetAlone",
     {"down 20 30 0 1"},
     {"A:enter", "A:down 20 30 0 1"}},
    {"HiddenTopWidgetLetsThePressThrough",
     {"hide B", "down 75 75 0 1"},
     {"A:enter", "A:down 75 75 0 1"}},
    {"DisabledTopWidgetLetsThePressThrough",
     {"disable B", "down 75 75 0 1"},
     {"A:enter", "A:down 75 75 0 1"}},
    {"PressOutsideEveryWidgetGoesNowhere",
     {"down 300 300 0 1", "move 10 10", "up 10 10 0 1"},
     {"A:enter"}},
    {"DragAndReleaseStayWithThePressedWidgetAfterLeavingIt",
     {"down 75 75 0 1", "move 10 10", "move 500 -20", "up 10 10 0 1"},
     {"B:enter", "B:down 25 25 0 1", "B:drag -40 -40", "B:drag 450 -70", "B:up -40 -40 0 1",
      // After the release the pointer is found to rest over A.
      "B:leave", "A:enter"}},
    {"MoveWithoutButtonGivesMoveAndEnterLeave",
     {"move 10 10", "move 20 10", "move 75 75", "move 400 400"},
     {"A:enter", "A:move 10 10", "A:move 20 10", "A:leave", "B:enter", "B:move 25 25",
      "B:leave"}},
    {"SecondButtonWhileHeldGoesToThePressedWidget",
     {"down 75 75 0 1", "move 10 10", "down 10 10 1 1", "up 10 10 0 1", "move 12 12",
      "up 12 12 1 1"},
     {"B:enter", "B:down 25 25 0 1", "B:drag -40 -40", "B:down -40 -40 1 1",
      "B:up -40 -40 0 1", "B:drag -38 -38", "B:up -38 -38 1 1", "B:leave", "A:enter"}},
    {"RightDoubleClickKeepsButtonAndCount",
     {"down 75 75 1 2", "up 75 75 1 2"},
     {"B:enter", "B:down 25 25 1 2", "B:up 25 25 1 2"}},
    {"OtherButtonsAndUnheldReleasesAreIgnored",
     {"down 75 75 3 1", "down 75 75 -1 1", "up 75 75 0 1", "up 75 75 7 1"},
     {}},
    {"KeysAndWheelReachOnlyTheFocusedWidget",
     {"key 65", "focus A", "key 65", "char 97", "wheel 2", "keyup 65", "focus B", "key 66",
      "wheel -1", "focus -", "key 67"},
     {"A:gotfocus", "A:keydown 65", "A:char 97", "A:wheel 2", "A:keyup 65", "A:lostfocus",
      "B:gotfocus", "B:keydown 66", "B:wheel -1", "B:lostfocus"}},
    {"KeysGoToTheFocusedWidgetWhereverThePointerIs",
     {"focus A", "move 75 75", "key 13"},
     {"A:gotfocus", "B:enter", "B:move 25 25", "A:keydown 13"}},
    {"DisabledFocusedWidgetGetsNoKeys",
     {"focus B", "disable B", "key 65", "wheel 1", "char 97"},
     {"B:gotfocus"}},
    {"LostFocusReleasesEveryHeldButtonOnce",
     {"down 75 75 2 1", "down 75 75 0 1", "move 60 60", "lostfocus", "up 60 60 2 1",
      "up 60 60 0 1", "lostfocus"},
     {"B:enter", "B:down 25 25 2 1", "B:down 25 25 0 1", "B:drag 10 10", "B:up 10 10 0 1",
      "B:up 10 10 2 1"}},
};

INSTANTIATE_TEST_SUITE_P(Table, WidgetManagerDispatch, ::testing::ValuesIn(kDispatchCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(WidgetManager, CoversTheWindowAndTracksTheMouse) {
    TwoWidgets t;
    EXPECT_EQ(t.manager.mX, 0);
    EXPECT_EQ(t.manager.mY, 0);
    EXPECT_EQ(t.manager.mWidth, 800);
    EXPECT_EQ(t.manager.mHeight, 600);
    t.manager.MouseMove(120, 130);
    EXPECT_EQ(t.manager.mLastMouseX, 120);
    EXPECT_EQ(t.manager.mLastMouseY, 130);
    t.manager.MouseDown(70, 80, 1, 1);
    EXPECT_TRUE(t.manager.IsButtonDown(1));
    EXPECT_FALSE(t.manager.IsButtonDown(0));
    EXPECT_FALSE(t.manager.IsButtonDown(3));
    t.manager.MouseUp(-5, 900, 1, 1);
    EXPECT_FALSE(t.manager.IsButtonDown(1));
    EXPECT_EQ(t.manager.mLastMouseX, -5);
    EXPECT_EQ(t.manager.mLastMouseY, 900);
}

TEST(WidgetManager, KeyTableFollowsKeysAndIsClearedOnFocusLoss) {
    TwoWidgets t;
    t.manager.KeyDown(17);
    t.manager.KeyDown(16);
    t.manager.KeyDown(0x41);
    t.manager.KeyUp(0x41);
    EXPECT_TRUE(t.manager.mKeyDown[17]);
    EXPECT_TRUE(t.manager.mKeyDown[16]);
    EXPECT_FALSE(t.manager.mKeyDown[0x41]);
    // Codes outside the table are neither stored nor delivered.
    t.manager.SetFocus(&t.a);
    t.log.clear();
    t.manager.KeyDown(256);
    t.manager.KeyDown(-3);
    t.manager.KeyDown(0);
    EXPECT_TRUE(t.log.empty());
    t.manager.LostFocus();
    for (bool down : t.manager.mKeyDown) EXPECT_FALSE(down);
    // Window focus loss is not a widget focus change.
    EXPECT_EQ(t.manager.GetFocus(), &t.a);
    EXPECT_TRUE(t.a.mHasFocus);
}

TEST(WidgetManager, UpdatesEveryWidgetBottomFirst) {
    TwoWidgets t;
    t.b.mVisible = false;  // updates do not depend on visibility
    t.a.mDisabled = true;
    t.manager.UpdateFrame();
    t.manager.UpdateFrameF(0.25f);
    EXPECT_EQ(t.log, (Log{"A:update", "B:update", "A:updatef 0.25", "B:updatef 0.25"}));
}

TEST(WidgetManager, AddingTwiceKeepsOneEntryAndFocusNeedsMembership) {
    Log log;
    WidgetManager m;
    RecordingWidget a("A", &log), stranger("S", &log);
    m.AddWidget(&a);
    m.AddWidget(&a);
    m.AddWidget(nullptr);
    EXPECT_EQ(m.GetWidgets().size(), 1u);
    m.UpdateFrame();
    EXPECT_EQ(log, (Log{"A:update"}));
    m.SetFocus(&stranger);
    EXPECT_EQ(m.GetFocus(), nullptr);
    EXPECT_FALSE(stranger.mHasFocus);
    m.SetFocus(&a);
    m.SetFocus(&a);  // already focused: no second GotFocus
    EXPECT_EQ(log, (Log{"A:update", "A:gotfocus"}));
    EXPECT_TRUE(a.mHasFocus);
}

TEST(WidgetManager, MovingAWidgetToAnotherManagerTakesItOffTheFirst) {
    Log log;
    WidgetManager first, second;
    RecordingWidget a("A", &log);
    first.AddWidget(&a);
    first.SetFocus(&a);
    second.AddWidget(&a);
    EXPECT_FALSE(first.HasWidget(&a));
    EXPECT_EQ(first.GetFocus(), nullptr);
    EXPECT_EQ(a.mWidgetManager, &second);
    log.clear();
    first.UpdateFrame();
    second.UpdateFrame();
    EXPECT_EQ(log, (Log{"A:update"}));
}

TEST(WidgetManager, DrawsVisibleWidgetsTranslatedAndClippedToThemselves) {
    Log log;
    WidgetManager m;
    Sexy::MemoryImage screen(800, 600);
    Sexy::Graphics g(&screen);
    g.Translate(3, 4);  // the caller's own state carries into every widget
    RecordingWidget bottom("Bottom", &log, 10, 20, 100, 50);
    RecordingWidget hidden("Hidden", &log);
    RecordingWidget corner("Corner", &log, 700, 550, 200, 200);
    hidden.mVisible = false;
    m.AddWidget(&bottom);
    m.AddWidget(&hidden);
    m.AddWidget(&corner);
    std::vector<std::pair<float, float>> trans;
    std::vector<Sexy::Rect> clips;
    auto probe = [&](Sexy::Graphics* wg) {
        trans.emplace_back(wg->GetTransX(), wg->GetTransY());
        clips.push_back(wg->GetClipRect());
        // A widget's own state changes must not leak into the next widget.
        wg->Translate(1000, 1000);
        wg->SetClipRect(Sexy::Rect(0, 0, 1, 1));
    };
    bottom.onDraw = probe;
    corner.onDraw = probe;
    m.DrawScreen(&g);
    m.DrawScreen(nullptr);
    EXPECT_EQ(log, (Log{"Bottom:draw", "Corner:draw"}));
    ASSERT_EQ(trans.size(), 2u);
    EXPECT_EQ(trans[0], std::make_pair(13.0f, 24.0f));
    EXPECT_EQ(trans[1], std::make_pair(703.0f, 554.0f));
    EXPECT_EQ(clips[0], Sexy::Rect(13, 24, 100, 50));
    EXPECT_EQ(clips[1], Sexy::Rect(703, 554, 97, 46));  // kept inside the screen
    EXPECT_EQ(g.GetTransX(), 3.0f);
    EXPECT_EQ(g.GetClipRect(), Sexy::Rect(0, 0, 800, 600));
}

// Every removal test deletes the removed widget: ASan reports any later call.
TEST(WidgetManagerRemoval, RemovingTwiceOrAStrangerDoesNothing) {
    Log log;
    WidgetManager m;
    auto* a = new RecordingWidget("A", &log);
    RecordingWidget b("B", &log), stranger("S", &log);
    m.AddWidget(a);
    m.AddWidget(&b);
    m.SetFocus(a);
    m.RemoveWidget(a);
    m.RemoveWidget(a);
    m.RemoveWidget(&stranger);
    m.RemoveWidget(nullptr);
    EXPECT_EQ(m.GetFocus(), nullptr);
    EXPECT_FALSE(a->mHasFocus);
    EXPECT_EQ(a->mWidgetManager, nullptr);
    delete a;
    log.clear();
    m.UpdateFrame();
    m.MouseMove(5, 5);
    m.KeyDown(65);
    EXPECT_EQ(log, (Log{"B:update", "B:enter", "B:move 5 5"}));
}

TEST(WidgetManagerRemoval, WidgetRemovedInItsOwnMouseDownGetsNothingMore) {
    Log log;
    WidgetManager m;
    RecordingWidget below("Below", &log);
    auto* top = new RecordingWidget("Top", &log, 0, 0, 400, 400);
    m.AddWidget(&below);
    m.AddWidget(top);
    m.SetFocus(top);
    top->onCall = [&m](RecordingWidget* self, const std::string& call) {
        if (call.rfind("down", 0) != 0) return;
        m.RemoveWidget(self);
        delete self;
    };
    m.MouseDown(10, 10, 0, 1);
    m.MouseMove(20, 20);
    m.MouseUp(20, 20, 0, 1);
    m.KeyDown(65);
    m.MouseWheel(1);
    m.UpdateFrame();
    m.MouseMove(30, 30);
    EXPECT_EQ(log, (Log{"Top:gotfocus", "Top:enter", "Top:down 10 10 0 1", "Below:enter",
                        "Below:update", "Below:move 30 30"}));
}

TEST(WidgetManagerRemoval, WidgetRemovedDuringAnotherWidgetsUpdateIsSkipped) {
    Log log;
    WidgetManager m;
    RecordingWidget first("First", &log);
    auto* second = new RecordingWidget("Second", &log);
    RecordingWidget third("Third", &log);
    m.AddWidget(&first);
    m.AddWidget(second);
    m.AddWidget(&third);
    first.onCall = [&](RecordingWidget*, const std::string& call) {
        if (call != "update" || !second) return;
        m.RemoveWidget(second);
        delete second;
        second = nullptr;
    };
    m.UpdateFrame();
    m.UpdateFrameF(0.5f);
    EXPECT_EQ(log, (Log{"First:update", "Third:update", "First:updatef 0.5",
                        "Third:updatef 0.5"}));
}

TEST(WidgetManagerRemoval, WidgetRemovedWhileLosingFocusIsNotFocused) {
    Log log;
    WidgetManager m;
    RecordingWidget a("A", &log);
    auto* b = new RecordingWidget("B", &log);
    m.AddWidget(&a);
    m.AddWidget(b);
    m.SetFocus(&a);
    a.onCall = [&](RecordingWidget*, const std::string& call) {
        if (call != "lostfocus") return;
        m.RemoveWidget(b);
        delete b;
    };
    m.SetFocus(b);
    EXPECT_EQ(m.GetFocus(), nullptr);
    m.KeyDown(65);
    EXPECT_EQ(log, (Log{"A:gotfocus", "A:lostfocus"}));
}

TEST(WidgetManagerRemoval, DestroyedWidgetTakesItselfOff) {
    Log log;
    WidgetManager m;
    RecordingWidget a("A", &log);
    {
        RecordingWidget b("B", &log, 0, 0, 100, 100);
        m.AddWidget(&a);
        m.AddWidget(&b);
        m.SetFocus(&b);
        m.MouseDown(5, 5, 0, 1);
    }
    EXPECT_EQ(m.GetWidgets().size(), 1u);
    EXPECT_EQ(m.GetFocus(), nullptr);
    m.MouseMove(6, 6);
    m.MouseUp(6, 6, 0, 1);
    m.KeyDown(65);
    m.UpdateFrame();
    EXPECT_EQ(log, (Log{"B:gotfocus", "B:enter", "B:down 5 5 0 1", "A:enter", "A:update"}));
}

TEST(WidgetManagerRemoval, WidgetOutlivingItsManagerIsLeftAlone) {
    Log log;
    RecordingWidget a("A", &log);
    {
        WidgetManager m;
        m.AddWidget(&a);
        m.SetFocus(&a);
    }
    EXPECT_EQ(a.mWidgetManager, nullptr);
    EXPECT_FALSE(a.mHasFocus);
}  // a's destructor must not reach the dead manager

// A widget that overrides only the older mouse forms still gets the button,
// folded into the count.
class OldFormsWidget : public Widget {
public:
    Log calls;
    void MouseDown(int x, int y, int clicks) override {
        calls.push_back("down " + std::to_string(clicks));
    }
    void MouseUp(int x, int y) override { calls.push_back("up"); }
};

TEST(Widget, FourArgumentFormsFallThroughToTheOlderOnes) {
    struct Case {
        int btn, clicks, count;
    };
    const Case cases[] = {{0, 1, 1}, {0, 2, 2}, {0, 3, 2}, {0, 0, 1},
                          {1, 1, -1}, {1, 2, -2}, {2, 1, 3}, {2, 2, 3}};
    for (const Case& c : cases) {
        OldFormsWidget w;
        Widget& base = w;  // as the manager calls it
        base.MouseDown(1, 2, c.btn, c.clicks);
        base.MouseUp(1, 2, c.btn, c.clicks);
        EXPECT_EQ(w.calls, (Log{"down " + std::to_string(c.count), "up"}))
            << "button " << c.btn << " clicks " << c.clicks;
    }
}

TEST(Widget, ResizeAndCopy) {
    Log log;
    WidgetManager m;
    RecordingWidget a("A", &log);
    a.Resize(Sexy::Rect(1, 2, 3, 4));
    EXPECT_EQ(a.GetRect(), Sexy::Rect(1, 2, 3, 4));
    m.AddWidget(&a);
    RecordingWidget copy(a);
    EXPECT_EQ(copy.GetRect(), Sexy::Rect(1, 2, 3, 4));
    // The copy is not on the manager, so destroying it must not take a off.
    EXPECT_EQ(copy.mWidgetManager, nullptr);
}

}  // namespace
