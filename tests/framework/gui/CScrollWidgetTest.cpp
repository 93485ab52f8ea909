#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <string>

#include "AgentInputHarness.h"
#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CScrollWidget.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"

using namespace kv::gui;

namespace {

// The bar at (100, 50) of the root: top arrow (0, 0) 20 x 20, track (0, 20)
// 20 x 100, bottom arrow (0, 120); after SetMaxValue (10) and SetPageSize (2)
// the thumb is 20 high, 10 units per 100 pixels.
class CScrollWidgetTest : public agent_test::AgentInputHarness {
protected:
    void SetUp() override {
        AgentInputHarness::SetUp();
        bar = boost::make_shared<CScrollWidget>(CImage("TRACK"), CImage("THUMB"), CImage("UP"), CImage("DOWN"),
                                                "bar", 1);
        bar->MoveTo(100, 50);
        root->AddWidget(bar);
        bar->SetMaxValue(10);
        bar->SetPageSize(2);
        root->actions.clear();
    }

    float ThumbY() const { return bar->GetThumb()->GetRect().mY; }
    float ThumbHeight() const { return bar->GetThumb()->GetRect().mHeight; }

    boost::shared_ptr<CScrollWidget> bar;
};

TEST_F(CScrollWidgetTest, TheConstructorLaysTheArrowsAroundTheTrack) {
    EXPECT_EQ("CScrollWidget", bar->GetTypeId());
    EXPECT_EQ(Sexy::FRect(100, 50, 20, 140), bar->GetRect());
    EXPECT_EQ("bottom top thumb back", widget_test::ChildIds(*bar)) << "added back, thumb, top, bottom";
    EXPECT_EQ(Sexy::FRect(0, 0, 20, 20), bar->GetTopButton()->GetRect());
    EXPECT_EQ(Sexy::FRect(0, 20, 20, 100), bar->GetBack()->GetRect());
    EXPECT_EQ(Sexy::FRect(0, 120, 20, 20), bar->GetBottomButton()->GetRect());
    EXPECT_EQ(Sexy::FRect(0, 20, 20, 20), bar->GetThumb()->GetRect());
    EXPECT_FALSE(bar->GetThumb()->GetHoverCursor());
    EXPECT_TRUE(bar->GetTopButton()->GetHoverCursor());
    EXPECT_EQ(bar->GetThumb(), bar->GetWidget("thumb"));
    EXPECT_EQ(bar->GetBack(), bar->GetWidget("back"));
}

TEST_F(CScrollWidgetTest, SetValueKeepsWithinTheRangeAndAlwaysReports) {
    bar->SetPageSize(4);
    struct Case {
        float set, expected;
    } cases[] = {{8, 6}, {-3, 0}, {3.5f, 3.5f}, {3.5f, 3.5f}, {6, 6}, {NAN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        bar->SetValue(c.set);
        EXPECT_FLOAT_EQ(c.expected, bar->GetValue());
        EXPECT_FLOAT_EQ(20 + c.expected * 10, ThumbY());
        EXPECT_EQ(1, TakeActions("value_changed", bar.get()));
    }
}

TEST_F(CScrollWidgetTest, ThePageAndTheRangeSizeTheThumb) {
    bar->SetPageSize(20);
    EXPECT_FLOAT_EQ(10, bar->GetPageSize());
    EXPECT_FLOAT_EQ(100, ThumbHeight()) << "as tall as the track";

    // A 200-high track, range 10, page 2, value 4: 40 high at track y + 80.
    bar->Resize(20, 240);
    EXPECT_EQ(Sexy::FRect(0, 20, 20, 200), bar->GetBack()->GetRect());
    EXPECT_EQ(Sexy::FRect(0, 220, 20, 20), bar->GetBottomButton()->GetRect());
    bar->SetPageSize(2);
    bar->SetValue(4);
    EXPECT_FLOAT_EQ(40, ThumbHeight());
    EXPECT_FLOAT_EQ(20 + 80, ThumbY());

    // A new range scales the value but leaves the thumb for the caller.
    bar->Resize(20, 140);
    bar->SetValue(3);
    const float before = ThumbY();
    root->actions.clear();
    bar->SetMaxValue(20);
    EXPECT_FLOAT_EQ(6, bar->GetValue());
    EXPECT_FLOAT_EQ(before, ThumbY());
    EXPECT_EQ(0, TakeActions("value_changed", bar.get()));

    // A width of 0 sets only the bar's own size.
    bar->Resize(0, 10);
    EXPECT_EQ(Sexy::FRect(0, 20, 20, 100), bar->GetBack()->GetRect());
}

// A bar emptied to a range of 0 (a list with no lines) still places and
// sizes its thumb, instead of dividing by the range.
TEST_F(CScrollWidgetTest, ZeroMaximumDoesNotDivideByZero) {
    bar->SetValue(4);
    bar->SetMaxValue(0);
    EXPECT_FLOAT_EQ(0, bar->GetValue());
    EXPECT_FLOAT_EQ(0, bar->GetPageSize());
    bar->SetValue(3);
    EXPECT_FLOAT_EQ(0, bar->GetValue());
    bar->SetPageSize(1);
    EXPECT_FLOAT_EQ(0, bar->GetPageSize());
    EXPECT_TRUE(std::isfinite(ThumbY()));
    EXPECT_TRUE(std::isfinite(ThumbHeight()));
    EXPECT_FLOAT_EQ(20, ThumbY()) << "at the top of the track";
    EXPECT_FLOAT_EQ(100, ThumbHeight()) << "nothing to scroll: the whole track";

    // Paging and the wheel on an empty bar stay at 0.
    Click(110, 110);
    Manager().MouseWheel(-1);
    EXPECT_FLOAT_EQ(0, bar->GetValue());
    EXPECT_FLOAT_EQ(20, ThumbY());

    bar->SetMaxValue(5);
    EXPECT_FLOAT_EQ(0, bar->GetValue()) << "nothing to scale from";
}

// SetMaxValue (NaN) made the value NaN for good; a negative page let the
// value pass the maximum and gave the thumb a negative height.
TEST_F(CScrollWidgetTest, NanRangesAndNegativePagesAreHeldInBounds) {
    bar->SetValue(4);
    bar->SetMaxValue(NAN);
    EXPECT_FLOAT_EQ(0, bar->GetMaxValue()) << "NaN counts as 0";
    EXPECT_FLOAT_EQ(0, bar->GetValue());
    bar->SetMaxValue(10);
    bar->SetPageSize(2);
    bar->SetValue(5);
    EXPECT_FLOAT_EQ(5, bar->GetValue()) << "the bar works again";

    struct Case {
        float page, expectedPage;
    } cases[] = {{-4, 0}, {-INFINITY, 0}, {NAN, 0}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        bar->SetPageSize(c.page);
        EXPECT_FLOAT_EQ(c.expectedPage, bar->GetPageSize());
        bar->SetValue(1000);
        EXPECT_FLOAT_EQ(10 - c.expectedPage, bar->GetValue()) << "never past the maximum";
        EXPECT_GE(ThumbHeight(), c.expectedPage * 10);
        EXPECT_LE(ThumbHeight(), c.expectedPage * 10 + 1);
    }

    // A negative range lowers the page no further than 0.
    bar->SetMaxValue(-5);
    EXPECT_FLOAT_EQ(0, bar->GetPageSize());
}

TEST_F(CScrollWidgetTest, TheArrowsStepByOneOnRelease) {
    bar->SetValue(3);
    root->actions.clear();
    Click(110, 180);  // bottom arrow
    EXPECT_FLOAT_EQ(4, bar->GetValue());
    EXPECT_EQ(1, TakeActions("value_changed", bar.get()));
    Click(110, 55);  // top arrow
    Click(110, 55);
    EXPECT_FLOAT_EQ(2, bar->GetValue());
    EXPECT_EQ(2, TakeActions("value_changed", bar.get()));
    EXPECT_EQ(0, TakeActions("pressed", bar->GetTopButton().get())) << "the bar keeps its parts' actions";

    // Pressed on the arrow, released off it: no step.
    Manager().MouseMove(110, 180);
    Manager().MouseDown(110, 180, 0, 1);
    Manager().MouseUp(300, 300, 0, 1);
    EXPECT_FLOAT_EQ(2, bar->GetValue());
    EXPECT_EQ(0, TakeActions("value_changed", bar.get()));

    // The top clamps at 0 and still reports.
    bar->SetValue(0);
    root->actions.clear();
    Click(110, 55);
    EXPECT_FLOAT_EQ(0, bar->GetValue());
    EXPECT_EQ(1, TakeActions("value_changed", bar.get()));
}

TEST_F(CScrollWidgetTest, ClicksOnTheTrackPageTowardsThePointer) {
    struct Case {
        int y, button;
        float expected;
        int reports;
    } cases[] = {
        {140, 0, 6, 1},  // below the thumb (110 .. 130 on screen): a page down
        {140, 1, 6, 1},  // the right button pages too
        {140, 2, 4, 0},  // the middle one does nothing
        {75, 0, 2, 1},   // above the thumb: a page up
        {110, 0, 4, 0},  // on the thumb: no paging (its release is no step)
        {45, 0, 4, 0},   // above the bar: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        bar->SetValue(4);
        root->actions.clear();
        Click(105, c.y, c.button);
        EXPECT_FLOAT_EQ(c.expected, bar->GetValue());
        EXPECT_EQ(c.reports, TakeActions("value_changed", bar.get()));
    }
}

TEST_F(CScrollWidgetTest, DraggingTheThumbFollowsThePointer) {
    // The thumb spans 70 .. 90 on screen; pressed 5 pixels below its top.
    Manager().MouseMove(110, 75);
    Manager().MouseDown(110, 75, 0, 1);
    EXPECT_FLOAT_EQ(-5, bar->GetGrabOffset());
    EXPECT_EQ(CButtonWidget::pressed, bar->GetThumb()->GetState());
    root->actions.clear();

    struct Step {
        int y;
        float value;
    } steps[] = {
        {115, 4},  // 40 pixels of the 80 the thumb travels: half of 10 - 2
        {95, 2},   // back up
        {400, 8},  // past the bottom
        {-50, 0},  // past the top
        {75, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.y);
        Manager().MouseMove(130, s.y);  // beside the bar: the drag holds on
        EXPECT_FLOAT_EQ(s.value, bar->GetValue());
        EXPECT_FLOAT_EQ(20 + s.value * 10, ThumbY());
        EXPECT_EQ(1, TakeActions("value_changed", bar.get()));
    }
    Manager().MouseUp(130, 75, 0, 1);
    Manager().MouseMove(110, 115);
    EXPECT_FLOAT_EQ(0, bar->GetValue()) << "released: moves do not drag";
    EXPECT_EQ(0, TakeActions("value_changed", bar.get()));
}

TEST_F(CScrollWidgetTest, AThumbAsTallAsTheTrackCannotBeDragged) {
    bar->SetPageSize(10);
    ASSERT_FLOAT_EQ(100, ThumbHeight());
    Manager().MouseMove(110, 80);
    Manager().MouseDown(110, 80, 0, 1);
    root->actions.clear();
    Manager().MouseMove(110, 150);
    Manager().MouseUp(110, 150, 0, 1);
    EXPECT_FLOAT_EQ(0, bar->GetValue());
    EXPECT_EQ(0, TakeActions("value_changed", bar.get()));
}

TEST_F(CScrollWidgetTest, TheWheelScrollsOnlyOverTheBar) {
    struct Case {
        int x, y, delta;
        float expected;
    } cases[] = {
        {110, 100, 1, 4},   // a notch away from the user: up by one
        {110, 100, -2, 7},  // towards the user: down
        {120, 190, 1, 4},   // the far corner counts
        {100, 50, 1, 4},    // and the near one
        {121, 100, 1, 5},   // one pixel beside: nothing
        {300, 300, -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        bar->SetValue(5);
        root->actions.clear();
        Manager().MouseMove(c.x, c.y);
        Manager().MouseWheel(c.delta);
        EXPECT_FLOAT_EQ(c.expected, bar->GetValue());
        EXPECT_EQ(c.expected == 5 ? 0 : 1, TakeActions("value_changed", bar.get()));
    }
}

TEST_F(CScrollWidgetTest, TemplatesBuildTheBarUnderItsKeyword) {
    // Top-level templates are named by their tags; a child's tag is the keyword.
    const CLoader::CTemplate* t = Template(
        "<screen><scroll_widget back='TRACK' thumb_image='THUMB' top_button='UP' bottom_button='DOWN' "
        "max_value='20' value='4' page_size='5' x='7' y='8' id='list_bar'/></screen>\n"
        "<bare back='TRACK' thumb_image='THUMB' top_button='UP' bottom_button='DOWN'/>\n"
        "<tight back='TRACK' thumb_image='THUMB' top_button='UP' bottom_button='DOWN' "
        "max_value='3' page_size='9'/>",
        "screen");
    ASSERT_TRUE(t);
    CWidgetComposition screen("screen", 1);
    screen.LoadTemplate(*t);
    auto made = boost::dynamic_pointer_cast<CScrollWidget>(screen.GetWidget("list_bar"));
    ASSERT_TRUE(made);
    EXPECT_EQ("list_bar", made->GetId());
    EXPECT_EQ(Sexy::FRect(7, 8, 20, 140), made->GetRect());
    EXPECT_FLOAT_EQ(20, made->GetMaxValue());
    EXPECT_FLOAT_EQ(4, made->GetValue());
    EXPECT_FLOAT_EQ(5, made->GetPageSize());
    EXPECT_FLOAT_EQ(25, made->GetThumb()->GetRect().mHeight);
    EXPECT_FLOAT_EQ(20 + 20, made->GetThumb()->GetRect().mY);
    EXPECT_EQ("bottom top thumb back", widget_test::ChildIds(*made));
    EXPECT_FALSE(made->GetThumb()->GetHoverCursor());

    struct Case {
        const char* name;
        float max, value, page, thumbHeight;
    } cases[] = {
        {"bare", 10, 0, 1, 10},
        {"tight", 3, 0, 3, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScrollWidget bare(mLoader.GetTemplate(c.name));
        EXPECT_FLOAT_EQ(c.max, bare.GetMaxValue());
        EXPECT_FLOAT_EQ(c.value, bare.GetValue());
        EXPECT_FLOAT_EQ(c.page, bare.GetPageSize());
        EXPECT_FLOAT_EQ(c.thumbHeight, bare.GetThumb()->GetRect().mHeight);
        EXPECT_EQ(Sexy::FRect(0, 0, 20, 140), bare.GetRect());
    }

    // Applying a template again replaces the parts rather than adding more.
    made->LoadTemplate(*t->GetFirstChild().Get());
    made->Update(10);
    EXPECT_EQ(4u, made->GetChildren().size());
    EXPECT_EQ("bottom top thumb back", widget_test::ChildIds(*made));
}

TEST_F(CScrollWidgetTest, AnArchivedBarComesBackWholeAndWorking) {
    // Under a plain composition: the root's probe class has no export key.
    auto holder = boost::make_shared<CWidgetComposition>("holder", 1);
    root->RemoveWidget(bar.get());
    holder->AddWidget(bar);
    agent->AddWidget(holder);
    bar->SetValue(3);
    // A grab under way is part of the state: the thumb spans 100 .. 120.
    Manager().MouseMove(110, 105);
    Manager().MouseDown(110, 105, 0, 1);
    ASSERT_FLOAT_EQ(-5, bar->GetGrabOffset());
    agent->RemoveWidget(holder.get());

    auto loaded = RoundTrip(holder);
    ASSERT_TRUE(loaded);
    auto copy = boost::dynamic_pointer_cast<CScrollWidget>(loaded->GetWidget("bar"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(loaded.get(), copy->GetParent());
    EXPECT_EQ(bar->GetRect(), copy->GetRect());
    EXPECT_FLOAT_EQ(3, copy->GetValue());
    EXPECT_FLOAT_EQ(10, copy->GetMaxValue());
    EXPECT_FLOAT_EQ(2, copy->GetPageSize());
    EXPECT_FLOAT_EQ(bar->GetGrabOffset(), copy->GetGrabOffset());
    ASSERT_TRUE(copy->GetThumb() && copy->GetTopButton() && copy->GetBottomButton() && copy->GetBack());
    EXPECT_EQ(copy->GetThumb(), copy->GetWidget("thumb")) << "the typed parts are the children";
    EXPECT_EQ(copy->GetTopButton(), copy->GetWidget("top"));
    EXPECT_EQ(copy->GetBottomButton(), copy->GetWidget("bottom"));
    EXPECT_EQ(copy->GetBack(), copy->GetWidget("back"));
    EXPECT_EQ(bar->GetThumb()->GetRect(), copy->GetThumb()->GetRect());
    EXPECT_FALSE(copy->GetThumb()->GetHoverCursor());

    // The copy steps on its arrows' reports, through its restored parent links.
    copy->OnAction("pressed", copy->GetBottomButton().get());
    EXPECT_FLOAT_EQ(4, copy->GetValue());
    EXPECT_FLOAT_EQ(60, copy->GetThumb()->GetRect().mY);

    CScrollWidget empty;
    empty.SetValue(1);  // no parts, no parent: nothing to move or tell
    EXPECT_FLOAT_EQ(0, empty.GetValue());
}

TEST_F(CScrollWidgetTest, ScriptsDriveTheBarAndCastToIt) {
    kv::lua::CLua machine("scroll lua test");
    RegisterToolkitLuaBindings(machine);
    auto label = boost::make_shared<CLabelWidget>(CFont("FONT_TEST"), "t", 0, "label", 1);
    root->AddWidget(label);
    luabind::globals(machine.GetState())["root"] = static_cast<CWidgetComposition*>(root.get());
    ASSERT_TRUE(machine.DoString(
        "bar = ConvertToCScrollWidget(root:GetWidget('bar'))\n"
        "bar:SetMaxValue(30) bar:SetPageSize(10) bar:SetValue(25)\n"
        "result = tostring(bar:GetValue()) .. ' ' .. tostring(bar:GetMaxValue()) .. ' ' .. "
        "tostring(bar:GetPageSize()) .. ' ' .. tostring(ConvertToCScrollWidget(root:GetWidget('label')))\n"
        "made = CScrollWidget(CImage('TRACK'), CImage('THUMB'), CImage('UP'), CImage('DOWN'), 'made', 2)\n"
        "made_id = made:GetId()\n"));
    EXPECT_EQ("20 30 10 nil", lua_test::GlobalString(machine, "result"));
    EXPECT_EQ("made", lua_test::GlobalString(machine, "made_id"));
    EXPECT_FLOAT_EQ(20, bar->GetValue());
    EXPECT_EQ(1, TakeActions("value_changed", bar.get()));
}

}  // namespace
