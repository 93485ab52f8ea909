/*
 * Pins the link widget: a caption label inside a wider clickable widget, recoloured by the mouse
 * and reporting "pressed" to its parent. Links are built either by the script constructor, which
 * starts with three black colours, or by FromTemplate, which sets the colours from attributes.
 * Mouse events are sent to the parent, so they pass through its own dispatch before the link
 * answers. The outline switch is static and shared by the links, which is why the fixture puts it
 * back after each test.
 */
#include "framework/gui/CHyperlinkWidget.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <stdexcept>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "WidgetTestSupport.h"

using kv::gui::CFont;
using kv::gui::CHyperlinkWidget;
using kv::gui::CLabelWidget;

namespace {

const Sexy::Color kBlack(0, 0, 0, 255);
// The same values as in the template below, where the alpha of 255 comes first; the constructor
// with three values gives an opaque colour.
const Sexy::Color kNormal(10, 20, 30), kOver(40, 50, 60), kPressed(70, 80, 90);

class HyperlinkWidgetTest : public controls_test::ControlsTest {
protected:
    void TearDown() override {
        // The switch outlives a single widget, so a test that ends with it on would put green
        // outlines into later drawings.
        CHyperlinkWidget::SetShowRect(false);
        ControlsTest::TearDown();
    }
    // "Visit" at (20, 10) inside a 300-wide widget, centred.
    boost::shared_ptr<CHyperlinkWidget> FromTemplate(const std::string& extra = "") {
        // Size and justification come only from the extra attributes; without them the link is as
        // wide as its caption. The position (20, 10) is the base of the mouse coordinates used
        // further down.
        auto made = kv::gui::CWidgetCreatorRegistry::Instance().Create(
            Template("<hyperlink_widget id='link' font='FONT_TEST' text='Visit' color_normal='255 10 20 30' "
                     "color_over='255 40 50 60' color_pressed='255 70 80 90' x='20' y='10' " +
                         extra + "/>",
                     "hyperlink_widget"));
        auto link = boost::dynamic_pointer_cast<CHyperlinkWidget>(made);
        EXPECT_TRUE(link);
        return link;
    }
};

TEST_F(HyperlinkWidgetTest, TheScriptConstructorShowsABlackUnderlinedCaptionOfItsOwnSize) {
    CHyperlinkWidget link(CFont("FONT_TEST"), "Visit us", "link", 3);
    const auto& caption = link.GetLabel();
    ASSERT_TRUE(caption);
    EXPECT_EQ(&link, caption->GetParent());
    EXPECT_EQ(CLabelWidget::fit_size | CLabelWidget::single_line | CLabelWidget::underline, caption->GetFlags());
    EXPECT_EQ(-1, caption->GetJustification());
    EXPECT_EQ(static_cast<float>(Font()->StringWidth("Visit us")), link.GetRect().mWidth);
    EXPECT_EQ(caption->GetRect().mWidth, link.GetRect().mWidth);
    EXPECT_EQ(caption->GetRect().mHeight, link.GetRect().mHeight);
    EXPECT_EQ(3u, link.GetColorCount());
    EXPECT_EQ(kBlack, caption->GetColor());
    EXPECT_EQ("CHyperlinkWidget", link.GetTypeId());
    EXPECT_EQ(3, link.GetLayer());
}

TEST_F(HyperlinkWidgetTest, SetColorGrowsTheListAndRecoloursAtTheNextStateChange) {
    CHyperlinkWidget link(CFont("FONT_TEST"), "Visit", "link", 1);
    // Index 5 needs six entries, so the list grows from three and the new ones in between, 3 and
    // 4, are filled with black.
    link.SetColor(5, kOver);
    EXPECT_EQ(6u, link.GetColorCount());
    EXPECT_EQ(kBlack, link.GetColor(3));
    EXPECT_EQ(kBlack, link.GetColor(4));
    EXPECT_EQ(kOver, link.GetColor(5));
    link.SetColor(0, kNormal);
    EXPECT_EQ(kBlack, link.GetLabel()->GetColor()) << "not before the state changes";
    link.SetColorState(0);
    EXPECT_EQ(kNormal, link.GetLabel()->GetColor());
    // A -1 read as a 32-bit unsigned number. It must throw instead of growing the list, and the
    // six entries stay as they were.
    EXPECT_THROW(link.SetColor(0xFFFFFFFFu, kOver), std::out_of_range) << "a negative index from a script";
    EXPECT_EQ(6u, link.GetColorCount());
}

TEST_F(HyperlinkWidgetTest, SizeAndJustificationPlaceTheCaption) {
    const float captionW = static_cast<float>(Font()->StringWidth("Visit"));
    // The free width is shared out: half of 300 - captionW goes before a centred caption and the
    // whole of it before a right one, while "up" leaves x at 0. A width of 3 is raised to the
    // caption's.
    struct Case {
        const char* attributes;
        float w, x;
    } cases[] = {
        {"", captionW, 0},
        {"width='300' justification='center'", 300, (300 - captionW) * 0.5f},
        {"width='300' justification='right'", 300, 300 - captionW},
        {"width='300' justification='up'", 300, 0},
        {"width='3' height='2'", captionW, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto link = FromTemplate(c.attributes);
        const Sexy::FRect& caption = link->GetLabel()->GetRect();
        EXPECT_EQ(c.w, link->GetRect().mWidth);
        EXPECT_EQ(caption.mHeight, link->GetRect().mHeight) << "never smaller than the caption";
        EXPECT_FLOAT_EQ(c.x, caption.mX);
        EXPECT_EQ(0, caption.mY);
        EXPECT_EQ(kNormal, link->GetLabel()->GetColor());
    }
    auto link = FromTemplate("width='300' height='60'");
    // Here 1 means right. With a height of 60 the caption is also centred vertically, which the
    // rows above cannot show because their widget is just as high as the caption.
    link->SetJustification(1);
    EXPECT_FLOAT_EQ(300 - captionW, link->GetLabel()->GetRect().mX);
    EXPECT_FLOAT_EQ((60 - link->GetLabel()->GetRect().mHeight) * 0.5f, link->GetLabel()->GetRect().mY);
    // Resize keeps the same lower limit as the template does, and with no free width left the
    // caption returns to x 0.
    link->Resize(1, 1);
    EXPECT_EQ(captionW, link->GetRect().mWidth);
    EXPECT_EQ(0, link->GetLabel()->GetRect().mX);
}

TEST_F(HyperlinkWidgetTest, OnlyAPressAndReleaseOnTheCaptionReportPressed) {
    // The caption covers x 20 to 20 + width in the parent; the widget is 300 wide.
    const int onX = 25, besideX = 20 + Font()->StringWidth("Visit") + 20, y = 15;
    // Move and Drag are separate because a parent has a call for each: Drag stands for motion with
    // the button held, though the last row sends one without a press.
    enum Kind { Move, Drag, Down, Up };
    struct Step {
        Kind kind;
        int x;
        Sexy::Color shows;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // A press that is dragged off and released there reports nothing, while one that is
        // dragged back first counts as a click. The cursor is reset before each step, so it is 1
        // only if the last step asked for it, as a hover does; after a click it is 0.
        std::string actions;
        int state;
        int cursor;  // after the last step
    } cases[] = {
        {"hover", {{Move, onX, kOver}}, "", 1, 1},
        {"hover off", {{Move, onX, kOver}, {Move, besideX, kNormal}}, "", 0, 0},
        {"click", {{Move, onX, kOver}, {Down, onX, kPressed}, {Up, onX, kOver}}, "pressed", 1, 0},
        {"drag off and release off",
         {{Down, onX, kPressed}, {Drag, besideX, kOver}, {Up, besideX, kNormal}}, "", 0, 0},
        {"drag off and back", {{Down, onX, kPressed}, {Drag, besideX, kOver}, {Drag, onX, kPressed}, {Up, onX, kOver}},
         "pressed", 1, 0},
        {"beside the caption", {{Move, besideX, kNormal}, {Down, besideX, kNormal}, {Up, besideX, kNormal}}, "", 0, 0},
        {"release without press", {{Up, onX, kOver}}, "", 1, 0},
        {"drag unpressed", {{Move, onX, kOver}, {Drag, onX, kNormal}}, "", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCursor();
        auto parent = widget_test::Composition("parent", 1);
        auto link = FromTemplate("width='300'");
        parent->AddWidget(link);
        for (const Step& s : c.steps) {
            ResetCursor();  // as the agent does before every move
            switch (s.kind) {
                case Move: parent->MouseMove(s.x, y); break;
                case Drag: parent->MouseDrag(s.x, y); break;
                case Down: EXPECT_FALSE(parent->MouseDown(s.x, y, 0, 0)); break;
                case Up: parent->MouseUp(s.x, y, 0); break;
            }
            EXPECT_EQ(s.shows, link->GetLabel()->GetColor()) << "after step at " << s.x;
        }
        // The names are joined without a separator, so a link that reported twice would give
        // "pressedpressed" and fail the comparison.
        std::string actions;
        for (const auto& a : parent->actions) {
            actions += a.action;
            EXPECT_EQ(link.get(), a.source);
        }
        EXPECT_EQ(c.actions, actions);
        EXPECT_EQ(c.state, link->GetColorState());
        EXPECT_EQ(c.cursor, RequestedCursor());
    }
}

TEST_F(HyperlinkWidgetTest, TheGreenOutlineFollowsTheSwitch) {
    CHyperlinkWidget link(CFont("FONT_TEST"), "Hi", "link", 1);
    link.Resize(40, 20);
    // The outline starts at the position cut to (5, 3). For a size of 40 x 20 its far corner is 5
    // + 40 - 1 = 44 and 3 + 20 - 1 = 22, the two pixels read below.
    link.MoveTo(5.7f, 3.2f);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        CHyperlinkWidget::SetShowRect(on);
        Sexy::MemoryImage target(60, 40);
        Sexy::Graphics g(&target);
        link.Draw(&g);
        EXPECT_EQ(0u, g.GetStateDepth());
        EXPECT_EQ(on ? 0xFF00FF00u : 0u, gui_test::Pixel(target, 5, 3));
        EXPECT_EQ(on ? 0xFF00FF00u : 0u, gui_test::Pixel(target, 44, 22));
        EXPECT_GT(controls_test::InkBounds(target).mWidth, 0) << "the caption is drawn either way";
    }
}

TEST_F(HyperlinkWidgetTest, AReloadReplacesTheCaptionAndResetsTheColours) {
    auto link = FromTemplate();
    const auto old = link->GetLabel();
    link->LoadTemplate(*Template("<hyperlink_widget font='FONT_TEST' text='Elsewhere'/>", "hyperlink_widget"));
    link->Update(10);
    EXPECT_NE(old, link->GetLabel());
    // One child means that the old caption has left the list and not merely been joined by the new
    // one; the count is taken after an Update.
    EXPECT_EQ(1u, link->GetChildren().size());
    EXPECT_EQ("Elsewhere", link->GetLabel()->GetText());
    EXPECT_EQ(Sexy::Color(255, 255, 255, 255), link->GetLabel()->GetColor()) << "absent colours are white";
    EXPECT_EQ(static_cast<float>(Font()->StringWidth("Elsewhere")), link->GetRect().mWidth);
}

}  // namespace
