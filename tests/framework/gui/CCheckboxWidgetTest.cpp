/*
 * Checks a checkbox made of two state pictures, which are its children, and a caption, which is
 * not. The caption joins the box's parent as a neighbour, is placed from the box's position, size
 * and label distance, and follows it in visibility and removal. A click on either one toggles the
 * box and is reported to the parent in the box's name. The caption points back to its box, so
 * several tests follow that link through reloads and through the end of the box.
 */
#include "framework/gui/CCheckboxWidget.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "WidgetTestSupport.h"

using kv::gui::CCheckboxWidget;
using kv::gui::CFont;
using kv::gui::CImage;
using kv::gui::CLabelWidget;
using Caption = kv::gui::CCheckboxWidget::CCheckboxLabel;

namespace {

class CheckboxWidgetTest : public controls_test::ControlsTest {
protected:
    // The last argument is the layer, which the caption copies when the box joins a parent.
    boost::shared_ptr<CCheckboxWidget> Make(const std::string& text = "Sound") {
        return boost::make_shared<CCheckboxWidget>(CImage("BOX"), CFont("FONT_TEST"), text, "sound", 4);
    }
    // Returns the recorded actions joined by spaces and empties the list, so a later call tells
    // only what came after.
    static std::string Actions(widget_test::CProbeComposition& parent) {
        std::string all;
        for (const auto& a : parent.actions)
            all += (all.empty() ? "" : " ") + a.action;
        parent.actions.clear();
        return all;
    }
    // Looks at both pictures, so a box showing both or neither passes as neither checked nor
    // unchecked.
    static bool ShowsChecked(const CCheckboxWidget& box) {
        return box.GetStateImage(true)->IsVisible() && !box.GetStateImage(false)->IsVisible();
    }
    static bool ShowsUnchecked(const CCheckboxWidget& box) {
        return !box.GetStateImage(true)->IsVisible() && box.GetStateImage(false)->IsVisible();
    }
};

TEST_F(CheckboxWidgetTest, TheConstructorCutsTwoPicturesAndPutsTheCaptionOnTheRight) {
    auto box = Make();
    EXPECT_EQ(20, box->GetRect().mWidth);
    EXPECT_EQ(20, box->GetRect().mHeight);
    EXPECT_EQ(Sexy::TRect<int>(0, 0, 20, 20), box->GetStateImage(false)->GetImage().GetSourceRect());
    EXPECT_EQ(Sexy::TRect<int>(20, 0, 20, 20), box->GetStateImage(true)->GetImage().GetSourceRect());
    EXPECT_EQ(20, box->GetStateImage(true)->GetRect().mWidth);
    EXPECT_EQ(2u, box->GetChildren().size()) << "the caption is no child of the box";
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(ShowsUnchecked(*box));
    const auto& caption = box->GetLabel();
    ASSERT_TRUE(caption);
    EXPECT_EQ(box.get(), caption->GetOwner());
    EXPECT_TRUE(caption->IsEnabled()) << "the caption takes the pointer";
    // The box has no parent yet, so the caption has none to join.
    EXPECT_EQ(nullptr, caption->GetParent());
    EXPECT_EQ(CLabelWidget::fit_size | CLabelWidget::single_line, caption->GetFlags());
    EXPECT_EQ(Sexy::Color(255, 255, 255, 255), caption->GetColor());
    EXPECT_EQ("CLabelWidget", caption->GetTypeId());
    EXPECT_EQ("CCheckboxWidget", box->GetTypeId());
    EXPECT_EQ(CCheckboxWidget::pos_right, box->GetLabelPos());
    EXPECT_EQ(5, box->GetLabelDistance());
    // The box's width of 20 plus the distance of 5. Vertically the caption is centred on the box:
    // a height of 12 would put it at y = 4.
    EXPECT_EQ(25, caption->GetRect().mX);
    EXPECT_FLOAT_EQ((20 - caption->GetRect().mHeight) * 0.5f, caption->GetRect().mY);
    EXPECT_EQ(-1, caption->GetJustification());
}

TEST_F(CheckboxWidgetTest, PlaceLabelPutsTheCaptionByPositionAndDistance) {
    auto box = Make("Sixty");
    box->MoveTo(100, 50);
    // Measured from the live caption, so the expectations do not depend on the font.
    const float lw = box->GetLabel()->GetRect().mWidth, lh = box->GetLabel()->GetRect().mHeight;
    // With the box at (100, 50), 20 by 20, and a caption of 40 by 12, left gives (55, 54), right
    // (127, 54), top (90, 35) and bottom (90, 73). Justification turns the text towards the box: 1
    // on the left, -1 on the right, 0 above and below. The unknown position 9 is placed like
    // bottom.
    struct Case {
        int position, distance;
        int justification;
        float x, y;
    } cases[] = {
        {CCheckboxWidget::pos_left, 5, 1, 100 - lw - 5, 50 + (20 - lh) * 0.5f},
        {CCheckboxWidget::pos_right, 7, -1, 127, 50 + (20 - lh) * 0.5f},
        {CCheckboxWidget::pos_top, 3, 0, 100 + (20 - lw) * 0.5f, 50 - 3 - lh},
        {CCheckboxWidget::pos_bottom, 3, 0, 100 + (20 - lw) * 0.5f, 73},
        {9, 3, 0, 100 + (20 - lw) * 0.5f, 73},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        box->SetLabelPos(c.position);
        box->SetLabelDistance(c.distance);
        const Sexy::FRect& r = box->GetLabel()->GetRect();
        EXPECT_EQ(c.justification, box->GetLabel()->GetJustification());
        EXPECT_FLOAT_EQ(c.x, r.mX);
        EXPECT_FLOAT_EQ(c.y, r.mY);
    }
    // Resizing does not move the caption; the next placement does.
    box->SetLabelPos(CCheckboxWidget::pos_right);
    // The distance of 3 from the last case still counts, so x stays at 100 + 20 + 3 = 123. MoveTo
    // places the caption again even though the box stays where it is, and then the new width gives
    // 100 + 40 + 3 = 143.
    box->Resize(40, 20);
    EXPECT_FLOAT_EQ(123, box->GetLabel()->GetRect().mX);
    box->MoveTo(100, 50);
    EXPECT_FLOAT_EQ(143, box->GetLabel()->GetRect().mX);
}

TEST_F(CheckboxWidgetTest, ACaptionOnTheLeftEndsItsDistanceBeforeTheBox) {
    auto box = Make();
    box->MoveTo(100, 0);
    // A fixed width makes the result exact: 100 - 60 - 5 = 35. It has to be set before the
    // position, because placing reads it.
    box->GetLabel()->Resize(60, 10);
    box->SetLabelPos(CCheckboxWidget::pos_left);
    EXPECT_FLOAT_EQ(35, box->GetLabel()->GetRect().mX);
    EXPECT_EQ(1, box->GetLabel()->GetJustification());
}

TEST_F(CheckboxWidgetTest, TheCaptionFollowsTheBoxIntoAndOutOfItsParentAndItsVisibility) {
    auto parent = widget_test::Composition("parent", 1);
    auto box = Make();
    parent->AddWidget(box);
    // This copy keeps the caption alive after the box has gone, so its parent can still be asked
    // for at the end.
    const auto caption = box->GetLabel();
    EXPECT_EQ(parent.get(), caption->GetParent());
    EXPECT_EQ(box->GetLayer(), caption->GetLayer());
    // The box and its caption, side by side.
    EXPECT_EQ(2u, parent->GetChildren().size());

    box->Hide(true);
    EXPECT_FALSE(caption->IsVisible());
    EXPECT_TRUE(box->GetStateImage(false)->IsVisible()) << "the pictures are left alone";
    box->Hide(false);
    EXPECT_TRUE(caption->IsVisible());

    box->SetLayer(9);
    EXPECT_EQ(4, caption->GetLayer()) << "a later layer change does not move the caption";

    // Only the box is removed by name, yet after the parent's update the caption has left too.
    parent->RemoveWidget(box.get());
    parent->Update(10);
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_EQ(nullptr, caption->GetParent());
}

TEST_F(CheckboxWidgetTest, CheckShowsThePictureAndClicksReportChecked) {
    auto parent = widget_test::Composition("parent", 1);
    auto box = Make();
    box->MoveTo(10, 10);
    parent->AddWidget(box);
    // Drops anything reported while the box was being added, so the next check sees Check alone.
    parent->actions.clear();

    box->Check(true);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(ShowsChecked(*box));
    EXPECT_EQ("", Actions(*parent)) << "Check reports nothing";

    // Two pixels inside the caption's top left corner, wherever the font's height has put it.
    const float captionX = box->GetLabel()->GetRect().mX + 2;
    const float captionY = box->GetLabel()->GetRect().mY + 2;
    // The rows build on each other: the box starts out checked, and each row begins with the state
    // the one before left. The action is "checked" in both directions, so a listener has to ask
    // the box which way it went. Buttons other than 0 change nothing.
    struct Click {
        const char* where;
        int x, y, button;
        bool checked;
        std::string actions;
    } clicks[] = {
        {"box", 15, 15, 0, false, "checked"},
        {"box again", 15, 15, 0, true, "checked"},
        {"box, right button", 15, 15, 1, true, ""},
        {"caption", int(captionX), int(captionY), 0, false, "checked"},
        {"caption, middle button", int(captionX), int(captionY), 2, false, ""},
        {"beside both", 5, 5, 0, false, ""},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.where);
        EXPECT_FALSE(parent->MouseDown(c.x, c.y, c.button, 0));
        parent->MouseUp(c.x, c.y, c.button);
        EXPECT_EQ(c.checked, box->IsChecked());
        EXPECT_EQ(c.checked, ShowsChecked(*box));
        // A click on the caption also names the box as its source.
        for (const auto& a : parent->actions)
            EXPECT_EQ(box.get(), a.source);
        EXPECT_EQ(c.actions, Actions(*parent));
    }
}

// Disabling reaches the pictures, not the caption, which stays clickable.
TEST_F(CheckboxWidgetTest, TheCaptionOfADisabledCheckboxStillToggles) {
    auto parent = widget_test::Composition("parent", 1);
    auto box = Make();
    parent->AddWidget(box);
    parent->actions.clear();
    // Disabling a checkbox reports nothing: the list was just cleared and at the end holds only
    // the caption's click.
    box->Disable(true);
    EXPECT_TRUE(box->GetLabel()->IsEnabled());
    EXPECT_FALSE(parent->MouseDown(5, 5, 0, 0));
    EXPECT_FALSE(box->IsChecked()) << "the box itself gets no input";
    const Sexy::FRect& r = box->GetLabel()->GetRect();
    parent->MouseDown(int(r.mX) + 2, int(r.mY) + 2, 0, 0);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ("checked", Actions(*parent));
}

TEST_F(CheckboxWidgetTest, HoveringTheBoxOrTheCaptionAsksForTheHand) {
    // The box covers (0, 0) to (20, 20) and the caption starts at x = 25, so (30, 10) is on the
    // caption. The caption of a disabled box still asks for the hand, in line with its still
    // taking clicks.
    struct Case {
        const char* where;
        bool disabled;
        int x, y;
        int cursor;
    } cases[] = {
        {"box", false, 5, 5, 1},
        {"caption", false, 30, 10, 1},
        {"nowhere", false, 5, 40, 0},
        {"disabled box", true, 5, 5, 0},
        {"caption of a disabled box", true, 30, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ResetCursor();
        auto parent = widget_test::Composition("parent", 1);
        auto box = Make();
        parent->AddWidget(box);
        box->Disable(c.disabled);
        parent->MouseMove(c.x, c.y);
        EXPECT_EQ(c.cursor, RequestedCursor());
        // A drag at the same spot leaves neither part hovering, even though the pointer is still
        // over one of them.
        parent->MouseDrag(c.x, c.y);
        EXPECT_FALSE(box->IsHovering());
        EXPECT_FALSE(box->GetLabel()->IsHovering());
    }
}

TEST_F(CheckboxWidgetTest, TemplateAttributesBuildPicturesAndCaption) {
    // An unknown position such as center falls back to the right side. Colours are written alpha
    // first, so 255 9 8 7 is the opaque colour (9, 8, 7).
    struct Case {
        const char* attributes;
        int position, distance;
        Sexy::Color color;
    } cases[] = {
        {"", CCheckboxWidget::pos_right, 5, Sexy::Color(255, 255, 255, 255)},
        {"label_pos='left' label_distance='8' label_color='255 9 8 7'", CCheckboxWidget::pos_left, 8,
         Sexy::Color(9, 8, 7)},
        {"label_pos='top'", CCheckboxWidget::pos_top, 5, Sexy::Color(255, 255, 255, 255)},
        {"label_pos='bottom'", CCheckboxWidget::pos_bottom, 5, Sexy::Color(255, 255, 255, 255)},
        {"label_pos='center'", CCheckboxWidget::pos_right, 5, Sexy::Color(255, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto made = kv::gui::CWidgetCreatorRegistry::Instance().Create(
            Template(std::string("<checkbox_widget id='c' image='BOX' label_font='FONT_TEST' label_text='On' "
                                 "x='50' y='40' ") +
                         c.attributes + "/>",
                     "checkbox_widget"));
        auto box = boost::dynamic_pointer_cast<CCheckboxWidget>(made);
        ASSERT_TRUE(box);
        EXPECT_EQ(20, box->GetRect().mWidth);
        EXPECT_EQ(50, box->GetRect().mX);
        EXPECT_EQ(c.position, box->GetLabelPos());
        EXPECT_EQ(c.distance, box->GetLabelDistance());
        EXPECT_EQ(c.color, box->GetLabel()->GetColor());
        EXPECT_EQ("On", box->GetLabel()->GetText());
        // Only this position has an x that does not depend on the width of the text: 50 + 20 + 5 =
        // 75.
        if (c.position == CCheckboxWidget::pos_right) {
            EXPECT_EQ(50 + 20 + c.distance, box->GetLabel()->GetRect().mX) << "placed after x and y";
        }
    }
}

TEST_F(CheckboxWidgetTest, AReloadRebuildsPartsJoinsTheNewCaptionAndKeepsTheState) {
    auto parent = widget_test::Composition("parent", 1);
    // Once the inner block ends the parent alone owns the box, and the plain pointer stays good as
    // long as the parent keeps it.
    CCheckboxWidget* raw = nullptr;
    {
        auto box = boost::make_shared<CCheckboxWidget>(
            Template("<checkbox_widget image='BOX' label_font='FONT_TEST' label_text='One'/>", "checkbox_widget"));
        raw = box.get();
        parent->AddWidget(box);
    }
    // Set before the reload to show that the checked state outlasts it, unlike a push button,
    // which goes back to normal.
    raw->Check(true);
    // Holds the old caption, so its links to parent and box can be checked after the reload.
    const auto oldCaption = raw->GetLabel();
    raw->LoadTemplate(*Template("<checkbox_widget image='BOX' label_font='FONT_TEST' label_text='Two'/>",
                                "checkbox_widget"));
    // The old caption was a child of the parent and the old pictures were children of the box, so
    // both get an update before their children are counted.
    parent->Update(10);
    raw->Update(10);
    EXPECT_TRUE(raw->IsChecked());
    EXPECT_TRUE(ShowsChecked(*raw));
    // Just the two new pictures; the parent in turn holds the box and the new caption.
    EXPECT_EQ(2u, raw->GetChildren().size());
    EXPECT_EQ(nullptr, oldCaption->GetParent());
    EXPECT_EQ(nullptr, oldCaption->GetOwner()) << "the old caption forgets the box";
    EXPECT_EQ(parent.get(), raw->GetLabel()->GetParent());
    EXPECT_EQ("Two", raw->GetLabel()->GetText());
    EXPECT_EQ(2u, parent->GetChildren().size());
}

// Whoever holds the caption can keep it longer than the box. Its link must be empty by then, or
// the click below would go to a box that no longer exists; with no owner the press is simply not
// taken.
TEST_F(CheckboxWidgetTest, ACaptionThatOutlivesItsBoxForgetsIt) {
    boost::shared_ptr<Caption> caption;
    {
        auto box = Make();
        caption = box->GetLabel();
    }
    EXPECT_EQ(nullptr, caption->GetOwner());
    EXPECT_FALSE(caption->MouseDown(2, 2, 0, 0));
}

}  // namespace
