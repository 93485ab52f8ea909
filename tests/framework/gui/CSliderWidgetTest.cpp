/*
 * Exercises a slider made of a track, a label and a thumb: its layout, value limits, dragging,
 * track clicks, templates, archiving and use from Lua. Pointer events go through the manager in
 * screen coordinates, while the parts' rectangles are read back relative to the slider, which
 * usually sits at (200, 300); screen x 210 is then slider x 10. Value changes reach the root as
 * "value_changed" actions, which TakeActions counts for one sender. Actions left over from
 * preparation are cleared before a step whose reports are counted.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <string>

#include "AgentInputHarness.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CSliderWidget.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"

using namespace kv::gui;

namespace {

// The slider at (200, 300) of the root: a 120 x 10 track with insets of 10
// on both sides, a 20 x 20 thumb whose left edge travels 80 pixels from
// x 10, and the caption "Volume" above.
class CSliderWidgetTest : public agent_test::AgentInputHarness {
protected:
    // The base SetUp comes first because the slider is added to the root it provides. The actions
    // are cleared last so that a test starts with none pending.
    void SetUp() override {
        AgentInputHarness::SetUp();
        slider = MakeSlider(CInsets<float>(10, 0, 10, 0));
        root->AddWidget(slider);
        root->actions.clear();
    }

    // The slider is placed but not added to a parent, so a test can choose other insets or another
    // owner for it.
    boost::shared_ptr<CSliderWidget> MakeSlider(const CInsets<float>& insets) {
        auto s = boost::make_shared<CSliderWidget>(CImage("SLTRACK"), CImage("SLTHUMB"), CFont("FONT_TEST"),
                                                   "Volume", insets, "slider", 1);
        s->MoveTo(200, 300);
        return s;
    }

    // The position is relative to the slider: with the default insets it runs from 10 at value 0
    // to 90 at value 1.
    float ThumbX() const { return slider->GetThumb()->GetRect().mX; }

    boost::shared_ptr<CSliderWidget> slider;
};

TEST_F(CSliderWidgetTest, TheConstructorSizesTheSliderToItsTrack) {
    EXPECT_EQ("CSliderWidget", slider->GetTypeId());
    // The height is the track's 10, although the thumb is 20 high and hangs over the lower edge. A
    // slider built from a template is sized differently.
    EXPECT_EQ(Sexy::FRect(200, 300, 120, 10), slider->GetRect());
    EXPECT_EQ(Sexy::FRect(0, 0, 120, 10), slider->GetTrack()->GetRect());
    EXPECT_EQ(Sexy::FRect(10, 0, 20, 20), slider->GetThumb()->GetRect());
    EXPECT_TRUE(slider->GetThumb()->IsEnabled());
    EXPECT_TRUE(slider->GetTrack()->IsEnabled());
    EXPECT_TRUE(slider->GetTrack()->GetImage().GetFlags() & CImage::box_image);
    EXPECT_EQ(CInsets<float>(10, 0, 10, 0), slider->GetThumb()->GetInsets());
    EXPECT_EQ(CInsets<float>(10, 0, 10, 0), slider->GetTrack()->GetInsets());
    ASSERT_EQ(3u, slider->GetChildren().size());
    // The list runs from the last part added to the first, which puts the thumb at its head.
    auto it = slider->GetChildren().begin();
    EXPECT_EQ(slider->GetThumb(), *it++) << "added track, label, thumb";
    EXPECT_EQ(slider->GetLabel(), *it++);
    EXPECT_EQ(slider->GetTrack(), *it);

    const boost::shared_ptr<CLabelWidget>& label = slider->GetLabel();
    EXPECT_EQ("Volume", label->GetText());
    EXPECT_EQ(0, label->GetJustification());
    EXPECT_EQ(CLabelWidget::fit_size | CLabelWidget::single_line, label->GetFlags());
    EXPECT_GT(label->GetRect().mWidth, 0);
    // The label is centred over the track, and a y of minus its own height rests its bottom edge
    // on the slider's top.
    EXPECT_FLOAT_EQ((120 - label->GetRect().mWidth) * 0.5f, label->GetRect().mX);
    EXPECT_FLOAT_EQ(-label->GetRect().mHeight, label->GetRect().mY);

    slider->SetLabelDistance(10);
    EXPECT_FLOAT_EQ(-10, label->GetRect().mY + label->GetRect().mHeight) << "bottom 10 above the top";
}

TEST_F(CSliderWidgetTest, SetValueKeepsWithinZeroAndOneAndAlwaysReports) {
    // The second 0.25 changes nothing and is still reported. NAN needs care because comparisons
    // with it are false, so a simple range check would let it through; it has to end as 0.
    struct Case {
        float set, expected;
    } cases[] = {{1.5f, 1}, {-1, 0}, {0.25f, 0.25f}, {0.25f, 0.25f}, {1, 1}, {NAN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(c.expected, slider->GetValue());
        EXPECT_FLOAT_EQ(10 + c.expected * 80, ThumbX());
        EXPECT_FLOAT_EQ(0, slider->GetThumb()->GetRect().mY);
        // Each round expects exactly one report without clearing the list, so TakeActions has to
        // remove the actions it counts.
        EXPECT_EQ(1, TakeActions("value_changed", slider.get()));
    }

    // A wider slider keeps the value and moves the thumb along.
    slider->SetValue(0.5f);
    slider->Resize(220, 10);
    EXPECT_FLOAT_EQ(220, slider->GetTrack()->GetRect().mWidth);
    EXPECT_FLOAT_EQ(10, slider->GetTrack()->GetRect().mHeight);
    // The travel is the width less both insets and the thumb: 220 - 10 - 10 - 20 = 180. The thumb
    // therefore moves to 10 + 90 = 100.
    EXPECT_FLOAT_EQ(10 + 0.5f * 180, ThumbX());
    EXPECT_FLOAT_EQ((220 - slider->GetLabel()->GetRect().mWidth) * 0.5f, slider->GetLabel()->GetRect().mX);
}

TEST_F(CSliderWidgetTest, DraggingTheThumbSetsTheValueAndHoverAsksForTheDragCursor) {
    // The thumb spans 210 .. 230 on screen.
    Manager().MouseMove(215, 305);
    EXPECT_TRUE(slider->GetThumb()->IsHovered());
    EXPECT_EQ(2, app->GetCursor()) << "the drag cursor over the thumb";
    // Moving off the thumb brings the normal cursor back, so the request does not outlast the
    // hover.
    Manager().MouseMove(500, 500);
    EXPECT_EQ(0, app->GetCursor());
    Manager().MouseMove(215, 305);
    Manager().MouseDown(215, 305, 0, 1);
    EXPECT_TRUE(slider->GetThumb()->IsGrabbed());
    // The grab offset is the thumb's left edge minus the pointer, 210 - 215 = -5. It keeps the
    // thumb from jumping to the pointer when the drag begins.
    EXPECT_FLOAT_EQ(-5, slider->GetThumb()->GetGrabOffset());
    root->actions.clear();

    // The value is the pointer's slider x plus the grab offset, less the left inset, divided by
    // the travel. For 255 that is (55 - 5 - 10) / 80 = 0.5, and for 235 it is (35 - 5 - 10) / 80 =
    // 0.25.
    struct Step {
        int x;
        float value;
    } steps[] = {
        {255, 0.5f},  // 40 of the 80 pixels
        {275, 0.75f},
        {400, 1},     // past the right end: stays there
        {100, 0},     // past the left end
        {235, 0.25f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        Manager().MouseMove(s.x, 340);  // off the slider: the drag holds on
        EXPECT_FLOAT_EQ(s.value, slider->GetValue());
        EXPECT_FLOAT_EQ(10 + s.value * 80, ThumbX());
        EXPECT_EQ(1, TakeActions("value_changed", slider.get()));
    }
    Manager().MouseUp(235, 340, 0, 1);
    EXPECT_FALSE(slider->GetThumb()->IsGrabbed());
    // This position is on the track but the button is up, so it must neither move the thumb nor
    // send a report.
    Manager().MouseMove(290, 305);
    EXPECT_FLOAT_EQ(0.25f, slider->GetValue()) << "released: moves do not drag";
    EXPECT_EQ(0, TakeActions("value_changed", slider.get()));

    // The right button neither grabs nor drags.
    Manager().MouseMove(235, 305);
    // At 0.25 the thumb spans 230 .. 250 on screen, so the press does land on it and is ignored
    // for its button alone.
    Manager().MouseDown(235, 305, 1, 1);
    EXPECT_FALSE(slider->GetThumb()->IsGrabbed());
    Manager().MouseMove(300, 305);
    Manager().MouseUp(300, 305, 1, 1);
    EXPECT_FLOAT_EQ(0.25f, slider->GetValue());
}

TEST_F(CSliderWidgetTest, AThumbAsWideAsTheUsableTrackStaysAtZero) {
    root->RemoveWidget(slider.get());
    // Insets of 50 on both sides leave 20 of the 120 pixels, exactly the thumb's width, so the
    // travel is 0 and cannot be used as a divisor.
    slider = MakeSlider(CInsets<float>(50, 0, 50, 0));
    slider->MoveTo(200, 400);
    root->AddWidget(slider);
    ASSERT_FLOAT_EQ(50, ThumbX());
    Manager().MouseMove(255, 405);
    // The thumb spans 250 .. 270 on screen, so this press grabs it 5 pixels in.
    Manager().MouseDown(255, 405, 0, 1);
    root->actions.clear();
    // The pointer goes right, left and next to where it was pressed. The value stays at 0 each
    // time, yet each drag still sends its report.
    for (int x : {300, 100, 256}) {
        SCOPED_TRACE(x);
        Manager().MouseMove(x, 405);
        EXPECT_FLOAT_EQ(0, slider->GetValue());
        EXPECT_FLOAT_EQ(50, ThumbX());
        EXPECT_EQ(1, TakeActions("value_changed", slider.get()));
    }
    Manager().MouseUp(256, 405, 0, 1);
}

TEST_F(CSliderWidgetTest, ALeftClickOnTheUsableTrackSetsTheValueThere) {
    // Usable track on screen: x 210 .. 310, y 300 .. 310.
    struct Case {
        int x, y, button;
        float expected;
        int reports;
    } cases[] = {
        {260, 305, 0, 0.5f, 1},  // halfway
        {310, 310, 0, 1, 1},     // the far corners count
        {210, 300, 0, 0, 1},
        {260, 305, 1, 0.9f, 0},  // the right button: nothing
        {205, 305, 0, 0.9f, 0},  // within the left inset
        {260, 315, 0, 0.9f, 0},  // below the track
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        slider->SetValue(0.9f);  // thumb at 282 .. 302, clear of the presses
        // SetValue has just sent a report of its own, which would otherwise be counted with the
        // click's.
        root->actions.clear();
        Click(c.x, c.y, c.button);
        EXPECT_FLOAT_EQ(c.expected, slider->GetValue());
        EXPECT_EQ(c.reports, TakeActions("value_changed", slider.get()));
        // A press on the track moves the thumb but does not start a drag.
        EXPECT_FALSE(slider->GetThumb()->IsGrabbed());
    }
}

TEST_F(CSliderWidgetTest, TemplatesBuildTheSliderUnderItsKeyword) {
    // Top-level templates are named by their tags; a child's tag is the keyword.
    const CLoader::CTemplate* t = Template(
        "<screen><slider_widget insets='10 0 10 0' slider_image='SLTRACK' thumb_image='SLTHUMB' "
        "label_font='FONT_TEST' label_text='Volume' value='0.25' label_distance='10' "
        "label_color='255 10 20 30' x='5' y='6' id='music'/></screen>\n"
        "<plain slider_image='SLTRACK' thumb_image='TALLTHUMB'/>",
        "screen");
    ASSERT_TRUE(t);
    CWidgetComposition screen("screen", 1);
    screen.LoadTemplate(*t);
    auto made = boost::dynamic_pointer_cast<CSliderWidget>(screen.GetWidget("music"));
    ASSERT_TRUE(made);
    EXPECT_EQ("music", made->GetId());
    // The height is the larger of track and thumb, 20 here, and the track is centred in it at (20
    // - 10) / 2 = 5.
    EXPECT_EQ(Sexy::FRect(5, 6, 120, 20), made->GetRect()) << "the track's width, the thumb's height";
    EXPECT_EQ(Sexy::FRect(0, 5, 120, 10), made->GetTrack()->GetRect()) << "centred on the thumb";
    // The value from the template already places the thumb: 10 + 0.25 * 80 = 30.
    EXPECT_EQ(Sexy::FRect(30, 0, 20, 20), made->GetThumb()->GetRect());
    EXPECT_FLOAT_EQ(0.25f, made->GetValue());
    EXPECT_EQ(CInsets<float>(10, 0, 10, 0), made->GetInsets());
    EXPECT_EQ(CInsets<float>(10, 0, 10, 0), made->GetThumb()->GetInsets());
    EXPECT_EQ(10, made->GetLabelDistance());
    const CLabelWidget& label = *made->GetLabel();
    EXPECT_EQ("Volume", label.GetText());
    EXPECT_FLOAT_EQ(-10, label.GetRect().mY + label.GetRect().mHeight);
    // The template writes the colour with alpha first, so '255 10 20 30' becomes red 10, green 20,
    // blue 30 and alpha 255.
    EXPECT_EQ(Sexy::Color(10, 20, 30, 255), label.GetColor());

    // This template gives only the two images, so the checks below show the defaults: value 0, no
    // insets, no label distance and an empty white label. The thumb is 30 high, which puts the
    // track at (30 - 10) / 2 = 10.
    CSliderWidget plain(mLoader.GetTemplate("plain"));
    EXPECT_FLOAT_EQ(0, plain.GetValue());
    EXPECT_EQ(0, plain.GetLabelDistance());
    EXPECT_EQ(CInsets<float>(), plain.GetInsets());
    EXPECT_EQ(Sexy::FRect(0, 0, 120, 30), plain.GetRect());
    EXPECT_EQ(Sexy::FRect(0, 10, 120, 10), plain.GetTrack()->GetRect());
    EXPECT_EQ(Sexy::FRect(0, 0, 20, 30), plain.GetThumb()->GetRect());
    EXPECT_EQ(Sexy::Color(255, 255, 255, 255), plain.GetLabel()->GetColor());
    EXPECT_EQ("", plain.GetLabel()->GetText());

    // Applied again under a parent: the parts are replaced, the value reported.
    screen.RemoveWidget(made.get());
    // The slider has left its first parent but stays alive through the local pointer. Under the
    // root its actions can be counted.
    root->AddWidget(made);
    root->actions.clear();
    made->LoadTemplate(*t->GetFirstChild().Get());
    made->Update(10);
    // Three children rather than six show that the old parts are gone after the second load.
    EXPECT_EQ(3u, made->GetChildren().size());
    EXPECT_EQ(1, TakeActions("value_changed", made.get()));
}

TEST_F(CSliderWidgetTest, AnArchivedSliderComesBackWholeAndWorking) {
    // Under a plain composition: the root's probe class has no export key.
    auto holder = boost::make_shared<CWidgetComposition>("holder", 1);
    root->RemoveWidget(slider.get());
    holder->AddWidget(slider);
    slider->SetValue(0.5f);
    slider->SetLabelDistance(4);
    slider->SetLabelColor(Sexy::Color(1, 2, 3, 4));
    // The coordinates are the slider's own. At 0.5 the thumb starts at 50, so a press at 55 stores
    // an offset of -5, and the archive has to carry this half-finished drag.
    ASSERT_TRUE(slider->GetThumb()->MouseDown(55, 5, 0, 0));  // grabbed 5 pixels in

    auto loaded = RoundTrip(holder);
    ASSERT_TRUE(loaded);
    auto copy = boost::dynamic_pointer_cast<CSliderWidget>(loaded->GetWidget("slider"));
    ASSERT_TRUE(copy);
    // The parent link must lead to the loaded holder, not to the one that was saved.
    EXPECT_EQ(loaded.get(), copy->GetParent());
    EXPECT_EQ(slider->GetRect(), copy->GetRect());
    EXPECT_FLOAT_EQ(0.5f, copy->GetValue());
    EXPECT_EQ(4, copy->GetLabelDistance());
    EXPECT_EQ(CInsets<float>(10, 0, 10, 0), copy->GetInsets());
    ASSERT_TRUE(copy->GetThumb() && copy->GetTrack() && copy->GetLabel());
    EXPECT_EQ(3u, copy->GetChildren().size());
    for (const auto& child : copy->GetChildren())
        EXPECT_EQ(copy.get(), child->GetParent());
    // The thumb, label and track pointers must refer to the very objects in the child list.
    // Separate copies would take changes that the drawn children never show.
    auto it = copy->GetChildren().begin();
    EXPECT_EQ(copy->GetThumb(), *it++) << "the typed parts are the children";
    EXPECT_EQ(copy->GetLabel(), *it++);
    EXPECT_EQ(copy->GetTrack(), *it);
    EXPECT_EQ("Volume", copy->GetLabel()->GetText());
    EXPECT_EQ(Sexy::Color(1, 2, 3, 4), copy->GetLabel()->GetColor());
    EXPECT_EQ(slider->GetLabel()->GetRect(), copy->GetLabel()->GetRect());
    EXPECT_EQ(slider->GetThumb()->GetRect(), copy->GetThumb()->GetRect());
    EXPECT_TRUE(copy->GetThumb()->IsGrabbed());
    EXPECT_TRUE(copy->GetThumb()->IsHovered());
    EXPECT_FLOAT_EQ(-5, copy->GetThumb()->GetGrabOffset());
    EXPECT_EQ(CInsets<float>(10, 0, 10, 0), copy->GetThumb()->GetInsets());
    EXPECT_EQ(CInsets<float>(10, 0, 10, 0), copy->GetTrack()->GetInsets());
    EXPECT_TRUE(copy->GetTrack()->GetImage().GetFlags() & CImage::box_image);
    EXPECT_TRUE(copy->GetThumb()->IsEnabled());

    // The grabbed copy drags its own slider.
    copy->GetThumb()->MouseDrag(35, 5);
    EXPECT_FLOAT_EQ(0.25f, copy->GetValue());
    EXPECT_FLOAT_EQ(0.5f, slider->GetValue());
}

TEST_F(CSliderWidgetTest, ScriptsDriveTheSliderAndCastToIt) {
    kv::lua::CLua machine("slider lua test");
    RegisterToolkitLuaBindings(machine);
    // The label serves as a widget of the wrong type: converting it to a slider has to give nil in
    // the script, not an error.
    root->AddWidget(boost::make_shared<CLabelWidget>(CFont("FONT_TEST"), "t", 0, "label", 1));
    const CLoader::CTemplate* t =
        Template("<made slider_image='SLTRACK' thumb_image='SLTHUMB' id='made'/>", "made");
    // The root is passed as a CWidgetComposition because luabind goes by the static type, and the
    // root's own class is a test class.
    luabind::globals(machine.GetState())["root"] = static_cast<CWidgetComposition*>(root.get());
    luabind::globals(machine.GetState())["template"] = t;
    ASSERT_TRUE(machine.DoString(
        "s = ConvertToCSliderWidget(root:GetWidget('slider'))\n"
        "s:SetValue(0.75) s:SetLabelDistance(6)\n"
        "result = tostring(s:GetValue()) .. ' ' .. tostring(ConvertToCSliderWidget(root:GetWidget('label')))\n"
        "made = CSliderWidget(template)\n"
        "made_id = made:GetId()\n"));
    // 0.75 is exact in binary, so it passes from the script to a float and back to text without
    // rounding.
    EXPECT_EQ("0.75 nil", lua_test::GlobalString(machine, "result"));
    EXPECT_EQ("made", lua_test::GlobalString(machine, "made_id"));
    EXPECT_FLOAT_EQ(0.75f, slider->GetValue());
    EXPECT_EQ(6, slider->GetLabelDistance());
    // A value set from a script is reported to the root just like one set from C++.
    EXPECT_EQ(1, TakeActions("value_changed", slider.get()));
}

}  // namespace
