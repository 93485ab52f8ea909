/*
 * Drives a four-state push button through its constructor, templates, drawing, pointer input and
 * text fitting. The button is a parent for four state pictures and one caption: a state change
 * picks the picture that shows and the caption's colour, while a change of size or insets reaches
 * the pictures and the caption's room. Pointer tests put the button into a probe parent, send
 * events in the parent's coordinates and read back the actions the parent was told about. Image
 * sizes and column colours come from the shared controls fixture, and many expected numbers rest
 * on a 40 by 20 column.
 */
#include "framework/gui/CButtonWidget.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "WidgetTestSupport.h"

using kv::gui::CButtonWidget;
using kv::gui::CFont;
using kv::gui::CImage;
using kv::gui::CInsets;
using kv::gui::CLabelWidget;

namespace {

const Sexy::Color kBlack(0, 0, 0, 255);

class ButtonWidgetTest : public controls_test::ControlsTest {
protected:
    boost::shared_ptr<CButtonWidget> Make(const std::string& image = "STRIP", const std::string& text = "Ok") {
        return boost::make_shared<CButtonWidget>(CImage(image), CFont("FONT_TEST"), text, "ok", 2);
    }

    // The one visible state picture, or -1 when not exactly one shows.
    static int Shown(const CButtonWidget& button) {
        // Counting instead of stopping at the first hit catches two pictures left showing
        // together. A missing picture is passed over, so a button without pictures gives -1 as
        // well.
        int shown = -1, count = 0;
        for (int i = 0; i < CButtonWidget::state_count; ++i)
            if (button.GetStateImage(i) && button.GetStateImage(i)->IsVisible()) {
                shown = i;
                ++count;
            }
        return count == 1 ? shown : -1;
    }

    // Joins the recorded actions with spaces, as in "over down pressed", and empties the list.
    // Whatever else a test wants from the entries, such as their source, it must read before this
    // call.
    static std::string Actions(widget_test::CProbeComposition& parent) {
        std::string all;
        for (const auto& a : parent.actions)
            all += (all.empty() ? "" : " ") + a.action;
        parent.actions.clear();
        return all;
    }
};

TEST_F(ButtonWidgetTest, TheConstructorCutsTheStripIntoFourStatePictures) {
    // The column is the width of one state's slice, and the button takes its own size from a
    // single slice, not from the whole strip.
    struct Case {
        const char* image;
        int column;
        float w, h;
    } cases[] = {{"STRIP", 40, 40, 20}, {"STRIP402", 100, 100, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        auto button = Make(c.image);
        EXPECT_EQ(c.w, button->GetRect().mWidth);
        EXPECT_EQ(c.h, button->GetRect().mHeight);
        EXPECT_EQ("CButtonWidget", button->GetTypeId());
        for (int i = 0; i < CButtonWidget::state_count; ++i) {
            const auto& picture = button->GetStateImage(i);
            ASSERT_TRUE(picture);
            // Slices lie side by side in state order: with a column of 40, picture 3 starts at x =
            // 120.
            EXPECT_EQ(Sexy::TRect<int>(i * c.column, 0, c.column, 20), picture->GetImage().GetSourceRect());
            EXPECT_TRUE(picture->GetImage().GetFlags() & CImage::box_image);
            EXPECT_EQ(c.w, picture->GetRect().mWidth);
            EXPECT_EQ(button.get(), picture->GetParent());
        }
        EXPECT_EQ(CButtonWidget::normal, button->GetState());
        EXPECT_EQ(0, Shown(*button));
        const auto& caption = button->GetLabel();
        ASSERT_TRUE(caption);
        EXPECT_EQ(button->GetChildren().front(), caption) << "the caption is drawn over the pictures";
        EXPECT_EQ(0, caption->GetJustification());
        EXPECT_EQ(CLabelWidget::fit_size | CLabelWidget::single_line, caption->GetFlags());
        for (int i = 0; i < CButtonWidget::state_count; ++i)
            EXPECT_EQ(kBlack, button->GetLabelColor(i)) << "script buttons have black captions";
        EXPECT_EQ(kBlack, caption->GetColor());
    }
}

TEST_F(ButtonWidgetTest, EachStateDrawsItsOwnColumn) {
    // The caption is empty so that only the picture leaves ink to measure.
    auto button = Make("STRIP", "");
    button->MoveTo(10, 5);
    for (int state = 0; state < CButtonWidget::state_count; ++state) {
        SCOPED_TRACE(state);
        button->SetState(state);
        // Larger than the button on all sides, so ink outside (10, 5) to (50, 25) would show up in
        // the bounds.
        Sexy::MemoryImage target(60, 30);
        Sexy::Graphics g(&target);
        button->Draw(&g);
        EXPECT_EQ(Sexy::Rect(10, 5, 40, 20), controls_test::InkBounds(target));
        // The top left pixel of each column holds the state number in its low byte, for example
        // 0xFF000002 for state 2. Finding it exactly at the button's corner proves that the slice
        // starts on the right source pixel, which the plain column colour could not.
        EXPECT_EQ(0xFF000000u + static_cast<uint32_t>(state), gui_test::Pixel(target, 10, 5)) << "column marker";
        EXPECT_EQ(controls_test::kColumnColours[state], gui_test::Pixel(target, 30, 15));
        // The last pixel inside the button: 10 + 40 - 1 and 5 + 20 - 1.
        EXPECT_EQ(controls_test::kColumnColours[state], gui_test::Pixel(target, 49, 24));
    }
}

TEST_F(ButtonWidgetTest, PointerSequencesReportActionsAndMoveTheState) {
    // The button covers (20, 10) to (60, 30) in the parent.
    enum Kind { Move, Drag, Down, Up, RightDown };
    struct Step {
        Kind kind;
        int x, y;
    };
    // The state and the picture are separate expectations because they can differ. A pressed
    // button whose pointer is dragged off stays in the pressed state but shows picture 1, and
    // shows picture 2 again when the pointer returns. A drag that began without a press leaves the
    // state at over while picture 0 shows.
    struct Case {
        const char* name;
        bool disable;
        std::vector<Step> steps;
        std::string actions;
        int state;
        int shown;
    } cases[] = {
        {"enter", false, {{Move, 5, 5}, {Move, 30, 20}, {Move, 31, 20}}, "over", CButtonWidget::over, 1},
        {"leave", false, {{Move, 30, 20}, {Move, 70, 20}}, "over", CButtonWidget::normal, 0},
        {"click", false, {{Move, 30, 20}, {Down, 30, 20}, {Up, 30, 20}}, "over down pressed", CButtonWidget::over, 1},
        {"click again", false, {{Down, 30, 20}, {Up, 30, 20}, {Move, 31, 20}}, "down pressed over",
         CButtonWidget::over, 1},
        {"any button", false, {{RightDown, 30, 20}, {Up, 30, 20}}, "down pressed", CButtonWidget::over, 1},
        {"drag off", false, {{Down, 30, 20}, {Drag, 70, 20}}, "down", CButtonWidget::pressed, 1},
        {"drag back", false, {{Down, 30, 20}, {Drag, 70, 20}, {Drag, 30, 20}}, "down", CButtonWidget::pressed, 2},
        {"release off", false, {{Down, 30, 20}, {Drag, 70, 20}, {Up, 70, 20}}, "down", CButtonWidget::normal, 0},
        {"release back on", false, {{Down, 30, 20}, {Drag, 70, 20}, {Drag, 30, 20}, {Up, 30, 20}},
         "down pressed", CButtonWidget::over, 1},
        {"release without press", false, {{Up, 30, 20}}, "over", CButtonWidget::over, 1},
        {"drag unpressed", false, {{Move, 30, 20}, {Drag, 30, 20}}, "over", CButtonWidget::over, 0},
        {"disabled click", true, {{Move, 30, 20}, {Down, 30, 20}, {Drag, 30, 20}, {Up, 30, 20}, {Down, 5, 5}},
         "disabled", CButtonWidget::disabled, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCursor();
        auto parent = widget_test::Composition("parent", 1);
        auto button = Make();
        button->MoveTo(20, 10);
        parent->AddWidget(button);
        // Done after the button has joined the parent, so the parent hears of it: disabling
        // reports "disabled" and is the whole list of the last case, while passing false adds
        // nothing to the others.
        button->DisableButton(c.disable);
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Move: parent->MouseMove(s.x, s.y); break;
                case Drag: parent->MouseDrag(s.x, s.y); break;
                case Down: EXPECT_FALSE(parent->MouseDown(s.x, s.y, 0, 0)); break;
                // A press with another button number counts like the main one, and the release
                // that follows still completes the click.
                case RightDown: EXPECT_FALSE(parent->MouseDown(s.x, s.y, 1, 4)); break;
                case Up: parent->MouseUp(s.x, s.y, 0); break;
            }
        }
        // Must run before Actions, which empties the list.
        for (const auto& a : parent->actions)
            EXPECT_EQ(button.get(), a.source);
        EXPECT_EQ(c.actions, Actions(*parent));
        EXPECT_EQ(c.state, button->GetState());
        EXPECT_EQ(c.shown, Shown(*button));
        EXPECT_EQ(button->GetLabelColor(c.state), button->GetLabel()->GetColor());
    }
}

TEST_F(ButtonWidgetTest, HoveringAsksForTheHandUnlessTurnedOff) {
    // The cursor is 1 where the hand is expected and 0 where nothing is asked for. With the button
    // from x = 20 to 60, x = 30 is on it and 70 is beside it.
    struct Case {
        bool hoverCursor, disabled;
        int x;
        int cursor;
    } cases[] = {{true, false, 30, 1}, {true, false, 70, 0}, {false, false, 30, 0}, {true, true, 30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hoverCursor << c.disabled << c.x);
        ResetCursor();
        auto parent = widget_test::Composition("parent", 1);
        auto button = Make();
        button->MoveTo(20, 10);
        parent->AddWidget(button);
        button->SetHoverCursor(c.hoverCursor);
        button->DisableButton(c.disabled);
        parent->MouseMove(c.x, 20);
        EXPECT_EQ(c.cursor, RequestedCursor());
    }
}

TEST_F(ButtonWidgetTest, SetTextWidensTheButtonByTheFitMode) {
    const std::string text = "A caption much wider than the button";
    const float needed = static_cast<float>(Font()->StringWidth(text));
    // The text has to be wider than the 100 the button gets below, or no mode would have a reason
    // to widen it.
    ASSERT_GT(needed, 120);
    // Mode 0 grows the button to both sides, 1 to the right, -1 and 5 to the left, and 2 not at
    // all. If the text needs 180, the 100 wide button at x = 200 moves to 160, 200 or 120. Insets
    // of 10 and 6 leave room for 84, so the width becomes 196 and mode 0 moves x by half of 96, to
    // 152.
    struct Case {
        int mode;
        CInsets<float> insets;
        float width, x;
    } cases[] = {
        {0, {}, needed, 200 - (needed - 100) * 0.5f},
        {1, {}, needed, 200},
        {-1, {}, needed, 200 - (needed - 100)},
        {5, {}, needed, 200 - (needed - 100)},
        {2, {}, 100, 200},
        {1, {10, 2, 6, 3}, needed + 16, 200},
        {0, {10, 2, 6, 3}, needed + 16, 200 - (needed - 84) * 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto button = Make();
        // Size, position and insets come first because SetText works out the missing room from
        // them.
        button->Resize(100, 20);
        button->MoveTo(200, 50);
        button->SetInsets(c.insets);
        button->SetText(text, c.mode);
        EXPECT_FLOAT_EQ(c.width, button->GetRect().mWidth);
        EXPECT_FLOAT_EQ(c.x, button->GetRect().mX);
        EXPECT_EQ(50, button->GetRect().mY);
        EXPECT_EQ(20, button->GetRect().mHeight) << "the height stays";
        EXPECT_EQ(text, button->GetLabel()->GetText());
        // Mode 2 also takes fit_size off the caption, which then no longer sizes itself to the
        // text.
        EXPECT_EQ(c.mode != 2, (button->GetLabel()->GetFlags() & CLabelWidget::fit_size) != 0);
        for (int i = 0; i < CButtonWidget::state_count; ++i)
            EXPECT_FLOAT_EQ(c.width, button->GetStateImage(i)->GetRect().mWidth);
    }

    // A text that fits changes nothing: the button neither shrinks to it nor moves, even in the
    // mode that grows to both sides.
    auto fits = Make();
    fits->Resize(100, 20);
    fits->MoveTo(200, 50);
    fits->SetText("Ok", 0);
    EXPECT_EQ(100, fits->GetRect().mWidth);
    EXPECT_EQ(200, fits->GetRect().mX);
}

TEST_F(ButtonWidgetTest, InsetsPlaceTheCaptionAndGiveItTheRoomInside) {
    auto button = Make("STRIP", "");
    button->Resize(100, 40);
    // The order is left, top, right, bottom, so the caption gets 100 - 10 - 20 = 70 by 40 - 4 - 6
    // = 30.
    button->SetInsets(CInsets<float>(10, 4, 20, 6));
    const Sexy::FRect& caption = button->GetLabel()->GetRect();
    EXPECT_EQ(10, caption.mX);
    EXPECT_EQ(4, caption.mY);
    EXPECT_EQ(70, caption.mWidth);
    EXPECT_EQ(30, caption.mHeight);
    // The insets stay in force: the caption's width is now 50 - 10 - 20 = 20.
    button->Resize(50, 30);
    EXPECT_EQ(20, button->GetLabel()->GetRect().mWidth);
    EXPECT_EQ(10, button->GetLabel()->GetRect().mX) << "Resize does not move the caption";
    EXPECT_EQ(50, button->GetStateImage(3)->GetRect().mWidth);
}

TEST_F(ButtonWidgetTest, TemplateAttributesBuildPicturesCaptionAndColours) {
    const Sexy::Color white(255, 255, 255, 255);
    // One image name is cut into four slices and four names give one picture per state. Three
    // names are taken as a single id, which leaves the button without a size. Colours are written
    // alpha first, so x80FF0000 is red with alpha 128. label_color sets all four states and
    // label_color_disabled then replaces the last. Of the two state values tried, disabled takes
    // effect and pressed leaves the button normal.
    struct Case {
        const char* attributes;
        float w, h;
        // An empty list skips the picture checks for that case.
        std::vector<std::string> ids;
        Sexy::Color normal, disabledColor;
        int state;
    } cases[] = {
        {"image='STRIP'", 40, 20, {"STRIP", "STRIP", "STRIP", "STRIP"}, white, white, CButtonWidget::normal},
        {"image='PIC WIDE BOX STRIP'", 30, 10, {"PIC", "WIDE", "BOX", "STRIP"}, white, white, CButtonWidget::normal},
        {"image='PIC WIDE BOX'", 0, 0, {"PIC WIDE BOX", "PIC WIDE BOX", "PIC WIDE BOX", "PIC WIDE BOX"}, white,
         white, CButtonWidget::normal},
        {"image='PIC WIDE BOX STRIP PIC'", 0, 0, {}, white, white, CButtonWidget::normal},
        {"", 0, 0, {"", "", "", ""}, white, white, CButtonWidget::normal},
        {"image='STRIP' width='90' label_color='255 1 2 3' state='disabled'", 90, 20, {}, Sexy::Color(1, 2, 3),
         Sexy::Color(1, 2, 3), CButtonWidget::disabled},
        {"image='STRIP' label_color='255 1 2 3' label_color_disabled='x80FF0000' state='pressed'", 40, 20, {},
         Sexy::Color(1, 2, 3), Sexy::Color(255, 0, 0, 128), CButtonWidget::normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Built straight from the template without the creator registry, so the tag name plays no
        // part here.
        CButtonWidget button(Template(std::string("<push label_font='FONT_TEST' label_text='Go' ") + c.attributes +
                                          "/>",
                                      "push"));
        EXPECT_EQ(c.w, button.GetRect().mWidth);
        EXPECT_EQ(c.h, button.GetRect().mHeight);
        for (size_t i = 0; i < c.ids.size(); ++i) {
            const auto& picture = button.GetStateImage(static_cast<int>(i));
            ASSERT_TRUE(picture);
            EXPECT_EQ(c.ids[i], picture->GetImage().GetImageId());
            EXPECT_TRUE(picture->GetImage().GetFlags() & CImage::box_image);
        }
        // Without a colour attribute a template gives white captions, unlike the black ones of the
        // other constructor.
        EXPECT_EQ(c.normal, button.GetLabelColor(CButtonWidget::normal));
        EXPECT_EQ(c.normal, button.GetLabelColor(CButtonWidget::over));
        EXPECT_EQ(c.normal, button.GetLabelColor(CButtonWidget::pressed));
        EXPECT_EQ(c.disabledColor, button.GetLabelColor(CButtonWidget::disabled));
        EXPECT_EQ(c.state, button.GetState());
        EXPECT_EQ(c.state, Shown(button));
        EXPECT_EQ(button.GetLabelColor(c.state), button.GetLabel()->GetColor());
        EXPECT_EQ("Go", button.GetLabel()->GetText());
        EXPECT_EQ(0, button.GetLabel()->GetJustification());
    }
}

TEST_F(ButtonWidgetTest, FitTextAndInsetsFromATemplate) {
    const std::string text = "Far too long a caption";
    const float needed = static_cast<float>(Font()->StringWidth(text));
    // Insets of 3 and 1 add 4 to the width the text needs, and growth is counted from the slice
    // width of 40. For a need of 140 the button becomes 144 wide and moves from x = 100 to -4, 48
    // or 100. The value "1" works like expand_right, and an unknown word turns fitting off.
    struct Case {
        const char* fit;
        float width, x;
    } cases[] = {
        {"expand_left", needed + 4, 100 - (needed + 4 - 40)},
        {"expand_center", needed + 4, 100 - (needed + 4 - 40) * 0.5f},
        {"expand_right", needed + 4, 100},
        {"1", needed + 4, 100},
        {"sideways", 40, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fit);
        CButtonWidget button(Template("<push image='STRIP' label_font='FONT_TEST' label_text='" + text +
                                          "' insets='3 1 1 1' x='100' y='7' fit_text='" + c.fit + "'/>",
                                      "push"));
        EXPECT_FLOAT_EQ(c.width, button.GetRect().mWidth);
        EXPECT_FLOAT_EQ(c.x, button.GetRect().mX);
        // The caption's position is relative to the button, so it stays at the left and top insets
        // whichever way the button grew.
        EXPECT_EQ(3, button.GetLabel()->GetRect().mX);
        EXPECT_EQ(1, button.GetLabel()->GetRect().mY);
    }
}

TEST_F(ButtonWidgetTest, AReloadRebuildsThePartsAndResetsTheState) {
    const auto* t = Template("<button_widget id='b' image='STRIP' label_font='FONT_TEST' label_text='One'/>",
                             "button_widget");
    auto made = kv::gui::CWidgetCreatorRegistry::Instance().Create(t);
    auto button = boost::dynamic_pointer_cast<CButtonWidget>(made);
    ASSERT_TRUE(button);
    EXPECT_EQ("b", button->GetId());
    button->SetState(CButtonWidget::pressed);
    // Holding the old parts keeps their addresses in use. If they were freed, a new part could get
    // the same address and the comparisons below would fail by chance.
    const auto oldCaption = button->GetLabel();
    const auto oldPicture = button->GetStateImage(0);
    button->LoadTemplate(*Template("<button_widget id='b' image='PIC WIDE BOX STRIP' label_font='FONT_TEST' "
                                   "label_text='Two'/>",
                                   "button_widget"));
    // Gives the button an update in which to drop its old parts before the children are counted.
    button->Update(10);
    EXPECT_NE(oldCaption, button->GetLabel());
    EXPECT_NE(oldPicture, button->GetStateImage(0));
    EXPECT_EQ(nullptr, oldCaption->GetParent());
    // Four pictures and one caption.
    EXPECT_EQ(5u, button->GetChildren().size()) << "old parts gone";
    EXPECT_EQ("Two", button->GetLabel()->GetText());
    EXPECT_EQ(CButtonWidget::normal, button->GetState());
    button->SetState(7);
    EXPECT_EQ(CButtonWidget::normal, button->GetState()) << "no such state";
}

// IsVisible tells a widget's own flag and not its parent's: the pictures and the caption still
// answer true inside a hidden button.
TEST_F(ButtonWidgetTest, HidingTheButtonLeavesItsPicturesAlone) {
    auto button = Make();
    button->Hide(true);
    EXPECT_FALSE(button->IsVisible());
    EXPECT_TRUE(button->GetStateImage(0)->IsVisible());
    EXPECT_TRUE(button->GetLabel()->IsVisible());
}

}  // namespace
