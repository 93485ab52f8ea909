/*
 * Drives the edit field with simulated clicks, drags and keys, then reads back its text, caret,
 * selection and the reports it sends. The fixture builds a field from a template and puts it on a
 * form; input goes to the screen manager, and what the field reports collects in form->actions.
 * That list keeps growing until a test clears it, so an expected report string covers everything
 * since the last clear. Tables of cases walk the editing rules one field at a time, while later
 * tests cover drawing, layout, archiving and the Lua binding.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <luabind/luabind.hpp>

#include <string>
#include <utility>
#include <vector>

#include "TextControlsTestSupport.h"
#include "framework/data/CStringTable.h"
#include "framework/gui/CEditWidget.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "platform/Font.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"

using namespace kv::gui;
using namespace text_controls_test;

namespace {

constexpr int kBackspace = 0x08, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kRight = 0x27, kDelete = 0x2E;

// A field at (100, 50) on the form, built from a template over the 60 x 30
// picture "WIDE" with the test font.
class EditWidgetTest : public TextControlsTest {
protected:
    // The attributes are pasted into the template's XML before the closing slash, so a test passes
    // them as ready XML text with the quotes escaped. The form shares ownership with the caller,
    // and the field gets input because it is on the form.
    boost::shared_ptr<CEditWidget> MakeEdit(const std::string& attributes = "") {
        const CLoader::CTemplate* t = Template(
            "<edit_widget id=\"name\" image=\"WIDE\" font=\"FONT_TEST\" x=\"100\" y=\"50\" " + attributes + "/>",
            "edit_widget");
        auto edit = boost::make_shared<CEditWidget>(t);
        form->AddWidget(edit);
        return edit;
    }
    // Active, with the text, the caret and the selection set, and no reports yet.
    boost::shared_ptr<CEditWidget> ActiveEdit(const std::string& text, int caret, int selA = -1, int selB = -1,
                                             const std::string& attributes = "") {
        auto edit = MakeEdit(attributes);
        // The text goes in before the click and the caret after it, because a click inside the
        // field places the caret itself. The click at (105, 55) is 5 pixels right of and below the
        // field's corner.
        edit->SetText(text);
        Click(105, 55);
        EXPECT_TRUE(edit->IsActive());
        edit->SetCaret(caret);
        // Both branches set the selection after the caret, so a test starts from a known pair of
        // ends. Without a selection both ends lie on the caret: caret 3 gives 3 to 3.
        if (selA >= 0)
            edit->SelectText(selA, selB);
        else
            edit->SelectText(caret, caret);
        // Setting the text and activating both send reports. Dropping them here lets a test
        // compare against just its own actions.
        form->actions.clear();
        return edit;
    }
    int Width(const std::string& text) { return Font()->StringWidth(text); }
    // A pointer x that puts the caret of a left-aligned "hello world" at i.
    int XForCaret(int i) { return 100 + Width(std::string("hello world").substr(0, static_cast<size_t>(i))) + 5; }
};

// Follows one field from inactive to active and back. Activation and deactivation send the same
// "activated" report, so the report alone does not tell which happened and IsActive has to be
// asked.
TEST_F(EditWidgetTest, KeysReachOnlyAnActiveFieldAndEveryTypedCharacterIsReported) {
    auto edit = MakeEdit();
    Type("ab");
    Key(kLeft);
    EXPECT_EQ("", edit->GetText()) << "an inactive field ignores every key";
    EXPECT_EQ("", Actions());

    Click(105, 55);
    EXPECT_TRUE(edit->IsActive());
    EXPECT_EQ("activated", Actions());
    form->actions.clear();

    Type("a b");
    EXPECT_EQ("a b", edit->GetText());
    EXPECT_EQ(3, edit->GetCaret());
    // Three characters give three reports: changes are not gathered into one, and the space counts
    // like a letter.
    EXPECT_EQ("text_changed text_changed text_changed", Actions());
    EXPECT_EQ(edit.get(), form->actions.back().source);

    form->actions.clear();
    // The four characters lie on both sides of the allowed range: 9 and 27 are below 32, 127 is
    // just above 126, and 0xE6 is negative where char is signed and 230 where it is not.
    Type("\t\x7f\xe6\x1b");
    EXPECT_EQ("a b", edit->GetText()) << "only 32 to 126 can be typed";
    EXPECT_EQ("", Actions());

    Click(700, 500);
    EXPECT_FALSE(edit->IsActive());
    EXPECT_EQ("activated", Actions()) << "deactivation is reported too";
    Type("x");
    EXPECT_EQ("a b", edit->GetText());
}

// Typing over a selection erases first and inserts second, and the limit is checked against the
// text left after the erasure. With "abcde", limit 5 and 0 to 3 selected, the erasure leaves "de",
// so x fits and gives "xde" with a single report for both steps. A limit of 0 means no limit.
TEST_F(EditWidgetTest, TheCharacterLimitStopsTypingAndASelectionIsReplaced) {
    struct Case {
        const char* text;
        const char* maxChars;
        int caret, selA, selB;
        const char* typed;
        const char* expected;
        int expectedCaret;
        // Counts text_changed reports. A refused character sends none: "abc" with limit 5 takes x
        // and y and refuses z, which makes 2.
        int reports;
    };
    const Case cases[] = {
        {"abcde", "5", 5, -1, -1, "x", "abcde", 5, 0},
        {"abcde", "5", 3, 0, 3, "x", "xde", 1, 1},
        {"abc", "5", 3, -1, -1, "xyz", "abcxy", 5, 2},
        {"abc", "-5", 1, -1, -1, "xyz", "axybc", 3, 2},  // the absolute value
        {"abc", "0", 3, -1, -1, "defgh", "abcdefgh", 8, 5},
        // A text set over the limit: the erasure still counts, the insertion not.
        {"abcdefg", "5", 1, 0, 1, "x", "bcdefg", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " max " + c.maxChars + " typed " + c.typed);
        auto edit = ActiveEdit(c.text, c.caret, c.selA, c.selB, std::string("max_chars=\"") + c.maxChars + "\"");
        Type(c.typed);
        EXPECT_EQ(c.expected, edit->GetText());
        EXPECT_EQ(c.expectedCaret, edit->GetCaret());
        EXPECT_EQ(edit->GetCaret(), edit->GetSelectionStart()) << "no selection is left";
        EXPECT_EQ(edit->GetCaret(), edit->GetSelectionEnd());
        EXPECT_EQ(c.reports, Count("text_changed"));
        // The next case puts a field with the same id at the same spot and clicks there, so this
        // one must be gone from the form first.
        form->RemoveWidget(edit.get());
        form->FlushPendingRemovals();
    }
}

// With shift the end away from the caret stays as the anchor, and the getters return the ends in
// ascending order. From caret 3, shift+home selects 0 to 3 and the following shift+end selects 3
// to 11, because the anchor is still 3. Without shift an arrow moves one step from the caret, not
// to an edge of the old selection: 1 to 4 with the caret at 4 becomes 5.
TEST_F(EditWidgetTest, ArrowsHomeAndEndMoveTheCaretAndShiftExtendsTheSelection) {
    struct Case {
        const char* name;
        int caret, selA, selB;
        std::vector<std::pair<int, int>> keys;  // key, mods
        int expectedCaret, start, end;
    };
    const Case cases[] = {
        {"shift right twice", 2, -1, -1, {{kRight, kModShift}, {kRight, kModShift}}, 4, 2, 4},
        {"then shift left shrinks", 2, -1, -1, {{kRight, kModShift}, {kRight, kModShift}, {kLeft, kModShift}}, 3, 2, 3},
        {"shift left from the start", 3, -1, -1, {{kLeft, kModShift}, {kLeft, kModShift}}, 1, 1, 3},
        {"left stops at 0", 0, -1, -1, {{kLeft, 0}}, 0, 0, 0},
        {"right stops at the end", 11, -1, -1, {{kRight, 0}}, 11, 11, 11},
        {"an arrow without shift collapses", 4, 1, 4, {{kRight, 0}}, 5, 5, 5},
        {"ctrl does not jump words", 0, -1, -1, {{kRight, kModCtrl}}, 1, 1, 1},
        {"home", 6, -1, -1, {{kHome, 0}}, 0, 0, 0},
        {"end", 6, -1, -1, {{kEnd, 0}}, 11, 11, 11},
        {"shift home then shift end", 3, -1, -1, {{kHome, kModShift}, {kEnd, kModShift}}, 11, 3, 11},
        {"other keys do nothing", 3, 1, 3, {{0x41, 0}, {0x26, kModShift}, {0x0D, 0}}, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto edit = ActiveEdit("hello world", c.caret, c.selA, c.selB);
        for (const auto& key : c.keys)
            Key(key.first, key.second);
        EXPECT_EQ(c.expectedCaret, edit->GetCaret());
        EXPECT_EQ(c.start, edit->GetSelectionStart());
        EXPECT_EQ(c.end, edit->GetSelectionEnd());
        EXPECT_EQ("hello world", edit->GetText());
        EXPECT_EQ("", Actions()) << "moving reports nothing";
        // No frame is advanced in this loop, so the blink time has to be at its start after the
        // keys.
        EXPECT_EQ(0.0f, edit->GetCaretTime());
        form->RemoveWidget(edit.get());
        form->FlushPendingRemovals();
    }
}

// Ctrl+backspace takes the word and the separator before it: "hello world" from 11 becomes
// "hello", and "a,b" from 3 becomes "a". Ctrl+delete stops in front of the separator, so from 0 it
// leaves " world". A selection takes precedence: with 1 to 4 selected, ctrl+delete erases just
// "ell" and the caret lands at 1, whichever end it was on.
TEST_F(EditWidgetTest, BackspaceAndDeleteEraseCharactersWordsOrTheSelection) {
    struct Case {
        const char* text;
        int caret, selA, selB;
        int key, mods;
        const char* expected;
        int expectedCaret;
        // Zero where there is nothing to erase, as with backspace at 0 or delete at the end.
        // Erasing a whole word or selection is one report.
        int reports;
    };
    const Case cases[] = {
        {"hello world", 11, -1, -1, kBackspace, kModCtrl, "hello", 5, 1},
        {"hello", 5, -1, -1, kBackspace, kModCtrl, "", 0, 1},
        {"a,b", 3, -1, -1, kBackspace, kModCtrl, "a", 1, 1},
        {"hello world", 0, -1, -1, kDelete, kModCtrl, " world", 0, 1},
        {"hello world", 6, -1, -1, kDelete, kModCtrl, "hello ", 6, 1},
        {"hello world", 5, -1, -1, kBackspace, 0, "hell world", 4, 1},
        {"hello world", 5, -1, -1, kDelete, 0, "helloworld", 5, 1},
        {"hello", 0, -1, -1, kBackspace, 0, "hello", 0, 0},
        {"hello", 5, -1, -1, kDelete, 0, "hello", 5, 0},
        {"hello world", 4, 1, 4, kBackspace, 0, "ho world", 1, 1},
        {"hello world", 4, 1, 4, kDelete, kModCtrl, "ho world", 1, 1},
        {"hello world", 1, 1, 4, kBackspace, 0, "ho world", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " caret " + std::to_string(c.caret) + " key " + std::to_string(c.key) +
                     " mods " + std::to_string(c.mods));
        auto edit = ActiveEdit(c.text, c.caret, c.selA, c.selB);
        Key(c.key, c.mods);
        EXPECT_EQ(c.expected, edit->GetText());
        EXPECT_EQ(c.expectedCaret, edit->GetCaret());
        EXPECT_EQ(c.reports, Count("text_changed"));
        // An end left beyond the shortened text would make later drawing or editing index past it.
        EXPECT_LE(edit->GetSelectionEnd(), static_cast<int>(edit->GetText().size()));
        form->RemoveWidget(edit.get());
        form->FlushPendingRemovals();
    }
}

TEST_F(EditWidgetTest, AClickLandsAfterACharacterOnlyFivePixelsPastItsMiddle) {
    auto edit = ActiveEdit("hello world", 0);
    // The four offsets straddle the threshold. One pixel short of it, middle + 4 still gives 0,
    // and middle + 5 gives 1. The middle of the second character is the mean of the widths of "h"
    // and "he", and 5 pixels past it gives 2.
    const int middle = Width("h") / 2;
    struct Case {
        int dx;
        int caret;
    } cases[] = {{0, 0}, {middle + 4, 0}, {middle + 5, 1}, {(Width("h") + Width("he")) / 2 + 5, 2}};
    for (const Case& c : cases) {
        // Moves the caret away from all the expected values, so a click that did nothing could not
        // pass on the position left by the case before.
        edit->SetCaret(7);
        Click(100 + c.dx, 55);
        EXPECT_EQ(c.caret, edit->GetCaret()) << c.dx;
        EXPECT_EQ(c.caret, edit->HitTest(100 + c.dx)) << c.dx;
    }
    EXPECT_EQ(0, edit->HitTest(-1000));
    EXPECT_EQ(11, edit->HitTest(1000)) << "past the end gives the length";
    // Counted as 100.75, the pointer would be only middle + 4.25 pixels into the field and give 0.
    // Truncated to 100, it is exactly at the threshold and gives 1.
    edit->MoveTo(100.75f, 50);
    EXPECT_EQ(1, edit->HitTest(100 + middle + 5)) << "the position counts truncated";
}

// The press sets both the caret and the anchor, and moves before the release carry the caret
// along. One field runs through all the steps, so each step starts from the caret and selection
// the one before left.
TEST_F(EditWidgetTest, DraggingSelectsAndShiftClickExtendsFromTheCaret) {
    auto edit = ActiveEdit("hello world", 0);
    Move(120, 55);
    EXPECT_EQ(3, RequestedCursor()) << "the text cursor over the field";
    EXPECT_TRUE(edit->IsHovering());

    Press(XForCaret(1), 55);
    EXPECT_TRUE(edit->IsSelecting());
    Move(XForCaret(4), 55);  // a drag while the button is held
    Release(XForCaret(4), 55);
    EXPECT_EQ(1, edit->GetSelectionStart());
    EXPECT_EQ(4, edit->GetSelectionEnd());
    EXPECT_EQ(4, edit->GetCaret());
    EXPECT_FALSE(edit->IsSelecting());

    // Dragging back over the anchor turns the selection round.
    Press(XForCaret(3), 55);
    // This is x = 100, the field's left edge, so the pointer is still inside. Anchor 3 and caret 0
    // read back as 0 to 3.
    Move(XForCaret(0) - 5, 55);
    Release(XForCaret(0) - 5, 55);
    EXPECT_EQ(0, edit->GetSelectionStart());
    EXPECT_EQ(3, edit->GetSelectionEnd());
    EXPECT_EQ(0, edit->GetCaret());

    // The drag left 0 to 3 selected with the caret at 0. Collapsing to 2 gives the shift-click a
    // new anchor, so the expected 2 to 5 cannot come from the old one.
    edit->SelectText(2, 2);
    edit->SetCaret(2);
    // Click takes no modifiers here, so shift is held through the manager for the length of the
    // click and let go after it, or later clicks would extend too.
    manager.KeyDown(kShift);
    Click(XForCaret(5), 55);
    manager.KeyUp(kShift);
    EXPECT_EQ(2, edit->GetSelectionStart());
    EXPECT_EQ(5, edit->GetSelectionEnd());
    EXPECT_EQ(5, edit->GetCaret());

    // The last argument is the button. With button 1 the caret keeps its 5, although the pointer
    // is at position 1.
    Click(XForCaret(1), 55, 1);
    EXPECT_EQ(5, edit->GetCaret()) << "only the left button places the caret";
    EXPECT_TRUE(edit->IsActive()) << "any button inside activates";
}

// What counts is where the button is released: a drag that began inside still deactivates the
// field when it ends outside.
TEST_F(EditWidgetTest, PressingInsideAndReleasingOutsideDeactivatesAndClearsTheSelection) {
    auto edit = ActiveEdit("hello world", 0);
    Press(XForCaret(1), 55);
    Move(XForCaret(3), 55);
    EXPECT_EQ(1, edit->GetSelectionStart());
    EXPECT_EQ(3, edit->GetSelectionEnd());
    Move(400, 300);
    Release(400, 300);
    EXPECT_FALSE(edit->IsActive());
    EXPECT_EQ("activated", Actions());
    EXPECT_EQ(edit->GetSelectionStart(), edit->GetSelectionEnd());
    // Where the far drag left the caret is not fixed here; the selection just has to collapse onto
    // it.
    EXPECT_EQ(edit->GetCaret(), edit->GetSelectionStart());
}

// The attribute makes the field active from the start without a report. Neither a click elsewhere
// nor Activate(false) turns it off, and since nothing changes, nothing is reported.
TEST_F(EditWidgetTest, AForcedFieldStaysActive) {
    auto edit = MakeEdit("force_active=\"1\"");
    EXPECT_TRUE(edit->IsActive());
    EXPECT_TRUE(edit->IsForceActive());
    Click(700, 500);
    edit->Activate(false);
    EXPECT_TRUE(edit->IsActive());
    EXPECT_EQ("", Actions());
    Type("ok");
    EXPECT_EQ("ok", edit->GetText());
}

// Replacing the text clamps the caret and each selection end to the new length, and SetText sends
// text_changed like typing does. Drawing and editing after each replacement exercise code that
// uses those positions as indexes into the text.
TEST_F(EditWidgetTest, AShorterTextFromAScriptPullsTheCaretAndSelectionIntoIt) {
    auto edit = ActiveEdit("hello world", 11, 6, 11);
    edit->SetText("hi");
    EXPECT_EQ("text_changed", Actions());
    EXPECT_EQ(2, edit->GetCaret());
    EXPECT_EQ(2, edit->GetSelectionStart());
    EXPECT_EQ(2, edit->GetSelectionEnd());
    Sexy::MemoryImage screen(800, 600);
    Sexy::Graphics g(&screen);
    manager.DrawScreen(&g);
    Type("!");
    EXPECT_EQ("hi!", edit->GetText());
    Key(kBackspace, kModCtrl);
    EXPECT_EQ("hi", edit->GetText()) << "the punctuation ends the word";
    EXPECT_EQ(2, edit->GetSelectionEnd());

    edit->SetText("hello world");
    edit->SetCaret(1);
    edit->SelectText(1, 11);
    edit->SetText("hey");
    // Just the end that lies outside moves: 1 to 11 over "hey" becomes 1 to 3, so delete then
    // removes "ey".
    EXPECT_EQ(1, edit->GetSelectionStart());
    EXPECT_EQ(3, edit->GetSelectionEnd());
    manager.DrawScreen(&g);
    Key(kDelete);
    EXPECT_EQ("h", edit->GetText());
    EXPECT_EQ(1, edit->GetCaret());

    edit->SetText("hello world");
    edit->SetCaret(11);
    // With no text at all, the caret and both ends can only be 0. The shift moves and the word
    // erasure must accept that and leave a field that still takes typing.
    edit->SetText("");
    Key(kLeft, kModShift);
    Key(kHome, kModShift);
    Key(kDelete, kModCtrl);
    Type("z");
    EXPECT_EQ("z", edit->GetText());
    manager.DrawScreen(&g);
}

// Compares recorded fills and texts, both their values and their order. The colour attributes list
// alpha first, as four decimals or as hex after an x, so "255 250 1 1" is the Color(250, 1, 1)
// above and xFF01FA01 is (1, 250, 1).
TEST_F(EditWidgetTest, TheCaretBlinksTwoPixelsWideInTheSelectionColour) {
    const Sexy::Color text(250, 1, 1), selectedText(1, 250, 1), selection(1, 1, 250);
    auto edit = ActiveEdit("hello world", 3, -1, -1,
                           "color_text=\"255 250 1 1\" color_selected_text=\"xFF01FA01\" "
                           "color_selection=\"255 1 1 250\" insets=\"2 3 4 5\"");
    // The insets run left, top, right, bottom, here 2, 3, 4 and 5. The text starts after the left
    // one, and the bar begins 4 pixels below the top one. Its height works out as the field's
    // height less 13.
    const int x = 100 + 2, top = 50 + 3 + 4;
    const int barHeight = static_cast<int>(3 + (edit->GetRect().mHeight - 3 - 5) - 8);
    Sexy::MemoryImage screen(800, 600);
    auto draw = [&] {
        // Declared before the Graphics that keeps a pointer to it, so the log outlives its user.
        DrawLog log;
        Sexy::Graphics g(&screen);
        g.SetRecorder(&log);
        manager.DrawScreen(&g);
        return log;
    };

    DrawLog shown = draw();
    ASSERT_EQ(2u, shown.fills.size()) << "the black screen, then the caret";
    EXPECT_EQ(Sexy::Rect(x + Width("hel"), top, 2, barHeight), shown.fills[1].rect);
    EXPECT_EQ(selection, shown.fills[1].color);
    ASSERT_EQ(1u, shown.texts.size());
    EXPECT_EQ("hello world", shown.texts[0].text);
    EXPECT_EQ(text, shown.texts[0].color);

    // A frame adds 10 ms: 35 of them reach 350, where the caret goes out, and 36 more make 710,
    // which wraps to 10 and shows it again.
    for (int i = 0; i < 35; ++i)
        manager.UpdateFrame();
    EXPECT_EQ(350.0f, edit->GetCaretTime());
    EXPECT_EQ(1u, draw().fills.size()) << "hidden from 350 ms";
    for (int i = 0; i < 36; ++i)
        manager.UpdateFrame();
    EXPECT_EQ(10.0f, edit->GetCaretTime()) << "wrapped at 700";
    EXPECT_EQ(2u, draw().fills.size());

    // A selection that starts at the caret leaves it 2 pixels of room.
    edit->SetCaret(1);
    edit->SelectText(1, 4);
    DrawLog selected = draw();
    // The order is black screen, selection, caret, so the caret ends up on top. The texts come as
    // the part before the selection, the part after it, then the selected part.
    ASSERT_EQ(3u, selected.fills.size());
    EXPECT_EQ(Sexy::Rect(x + Width("h") + 2, top, Width("ell") - 2, barHeight), selected.fills[1].rect);
    EXPECT_EQ(selection, selected.fills[1].color);
    EXPECT_EQ(Sexy::Rect(x + Width("h"), top, 2, barHeight), selected.fills[2].rect) << "the caret";
    ASSERT_EQ(3u, selected.texts.size());
    EXPECT_EQ("h", selected.texts[0].text);
    EXPECT_EQ(text, selected.texts[0].color);
    EXPECT_EQ("o world", selected.texts[1].text);
    EXPECT_EQ(x + Width("h") + Width("ell"), selected.texts[1].x);
    EXPECT_EQ("ell", selected.texts[2].text);
    EXPECT_EQ(selectedText, selected.texts[2].color);
    EXPECT_EQ(x + Width("h"), selected.texts[2].x);

    edit->SetCaret(4);
    edit->SelectText(1, 4);
    EXPECT_EQ(Sexy::Rect(x + Width("h"), top, Width("ell"), barHeight), draw().fills[1].rect)
        << "with the caret at the end the selection starts at the text";

    edit->Activate(false);
    DrawLog inactive = draw();
    EXPECT_EQ(1u, inactive.fills.size()) << "no caret and no selection while inactive";
    ASSERT_EQ(1u, inactive.texts.size());
}

// Covers the defaults, the justification and the size of a field. The height comes from the font,
// descent plus height, not from the 30 pixel picture, while the width is the picture's 60. An
// unknown justification such as "middle" is laid out like left.
TEST_F(EditWidgetTest, TemplateAttributesAndTheTextLayout) {
    Sexy::Font* font = Font();
    struct Case {
        const char* justification;
        int expectedX;
    };
    const int textWidth = Width("abc");
    const Case cases[] = {
        {"", 3},
        {"justification=\"left\"", 3},
        {"justification=\"middle\"", 3},
        {"justification=\"center\"", static_cast<int>((60 - 7 - 3 - textWidth) * 0.5f + 3)},
        {"justification=\"right\"", 60 - 7 - textWidth - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.justification);
        auto edit = MakeEdit(std::string("text=\"abc\" insets=\"3 1 7 2\" ") + c.justification);
        EXPECT_EQ("abc", edit->GetText());
        EXPECT_EQ(60.0f, edit->GetRect().mWidth);
        EXPECT_EQ(static_cast<float>(font->GetDescent() + font->GetHeight()), edit->GetRect().mHeight);
        EXPECT_EQ(c.expectedX, edit->GetTextPosition().x);
        EXPECT_EQ(static_cast<int>(edit->GetRect().mHeight) - 2 - font->GetDescent(), edit->GetTextPosition().y);
        EXPECT_EQ(edit->GetRect().mWidth, edit->GetBack()->GetRect().mWidth);
        EXPECT_TRUE(edit->GetBack()->GetImage().GetFlags() & CImage::box_image);
        EXPECT_EQ(Sexy::Color(255, 255, 255), edit->GetColor(CEditWidget::color_text));
        EXPECT_EQ(Sexy::Color(64, 64, 64), edit->GetColor(CEditWidget::color_selected_text));
        EXPECT_EQ(Sexy::Color(192, 192, 192), edit->GetColor(CEditWidget::color_selection));
        EXPECT_FALSE(edit->IsActive());
        EXPECT_EQ(0u, edit->GetMaxChars());
        EXPECT_EQ("", Actions()) << "a template's text is not a change";
    }

    auto plain = boost::make_shared<CEditWidget>(
        Template("<edit_widget id=\"plain\" image=\"PIC\" x=\"100\" y=\"50\" active=\"1\"/>", "edit_widget"));
    form->AddWidget(plain);
    EXPECT_EQ(Sexy::FRect(100, 50, 30, 10), plain->GetRect()) << "without a font the picture's size";
    EXPECT_TRUE(plain->IsActive());
    EXPECT_EQ(Sexy::Color(0, 0, 0, 255), plain->GetColor(7)) << "a missing colour reads as opaque black";
    // The five fields from the loop are still on the form but inactive, so this character goes to
    // the one created active.
    Type("x");
    EXPECT_EQ("x", plain->GetText()) << "a field without a font still edits";
    Sexy::MemoryImage screen(800, 600);
    Sexy::Graphics g(&screen);
    manager.DrawScreen(&g);

    CEditWidget made("hey", CImage("WIDE"), CFont("FONT_TEST"), CInsets<float>(1, 2, 3, 4), "made", 4);
    EXPECT_EQ("made", made.GetId());
    EXPECT_EQ(4, made.GetLayer());
    EXPECT_EQ(Sexy::FRect(0, 0, 60, static_cast<float>(font->GetDescent() + font->GetHeight())), made.GetRect());
    EXPECT_EQ(1, made.GetTextPosition().x);
    EXPECT_EQ(Sexy::Color(64, 64, 64), made.GetColor(CEditWidget::color_selected_text));
    ASSERT_EQ(1u, made.GetChildren().size());
    EXPECT_EQ(made.GetBack(), made.GetChildren().front());
}

// Gives the field a state that differs from the defaults in most properties, so a value missing
// from the archive shows up as a default in the copy. It is saved inside a composition to check
// the links to parent and child as well.
TEST_F(EditWidgetTest, AnArchiveBringsTheFieldBackAndItKeepsWorking) {
    auto root = boost::make_shared<CWidgetComposition>("root", 1);
    auto edit = boost::make_shared<CEditWidget>("hello world", CImage("WIDE"), CFont("FONT_TEST"),
                                                CInsets<float>(1, 2, 3, 4), "field", 2);
    root->AddWidget(edit);
    edit->MoveTo(10, 20);
    // The press is not released, so the field is saved in the middle of selecting. It comes before
    // the caret and selection are set because a press would move them.
    edit->MouseDown(15, 25, 0, 0);  // activates
    edit->SetCaret(7);
    edit->SelectText(2, 7);
    edit->SetColor(5, Sexy::Color(1, 2, 3, 4));
    edit->SetMaxChars(12);
    edit->SetJustification(1);
    edit->Update(123);

    auto loaded = Load<CWidgetComposition>(Save(root));
    ASSERT_TRUE(loaded);
    auto copy = boost::dynamic_pointer_cast<CEditWidget>(loaded->GetWidget("field"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(loaded.get(), copy->GetParent());
    EXPECT_EQ("CEditWidget", copy->GetTypeId());
    EXPECT_EQ("hello world", copy->GetText());
    EXPECT_EQ(edit->GetTextPosition(), copy->GetTextPosition());
    EXPECT_EQ(1, copy->GetJustification());
    EXPECT_EQ("FONT_TEST", copy->GetFont().GetFontId());
    // The same pointer is expected: the copy refers to the loaded font and does not bring a second
    // one.
    EXPECT_EQ(Font(), copy->GetFont().GetFont());
    ASSERT_TRUE(copy->GetBack());
    ASSERT_EQ(1u, copy->GetChildren().size());
    EXPECT_EQ(copy->GetBack(), copy->GetChildren().front()) << "the picture is the child, not a copy";
    EXPECT_TRUE(copy->IsActive());
    EXPECT_EQ(7, copy->GetCaret());
    EXPECT_EQ(123.0f, copy->GetCaretTime());
    EXPECT_EQ(2, copy->GetSelectionStart());
    EXPECT_EQ(7, copy->GetSelectionEnd());
    EXPECT_EQ(Sexy::Color(1, 2, 3, 4), copy->GetColor(5));
    EXPECT_EQ(Sexy::Color(192, 192, 192), copy->GetColor(CEditWidget::color_selection));
    EXPECT_TRUE(copy->IsHovering());
    EXPECT_EQ(12u, copy->GetMaxChars());
    EXPECT_EQ(CInsets<float>(1, 2, 3, 4), copy->GetInsets());
    EXPECT_FALSE(copy->IsForceActive());
    EXPECT_TRUE(copy->IsSelecting());
    EXPECT_EQ(edit->GetRect(), copy->GetRect());

    // The selection 2 to 7 covers "llo w". Erasing it leaves "heorld", and X goes in at 2, which
    // puts the caret at 3. This needs the active flag, the selection and the limit to have come
    // back right.
    copy->KeyChar('X', 0);
    EXPECT_EQ("heXorld", copy->GetText()) << "the selection is replaced";
    EXPECT_EQ(3, copy->GetCaret());
}

TEST_F(EditWidgetTest, ScriptsReachTheFieldThroughItsBinding) {
    kv::gui::string_table();
    // The log is shared by the whole process, so it is emptied here to ignore entries from other
    // tests and again at the end to leave none.
    platform::ClearMessageBoxLog();
    kv::lua::CLua machine("edit lua test");
    RegisterToolkitLuaBindings(machine);
    auto edit = MakeEdit();
    // Handed over as the base class, so the script has to convert it before it can call the edit
    // methods. It is a plain pointer and gives Lua no ownership.
    luabind::globals(machine.GetState())["field"] = static_cast<CBaseWidget*>(edit.get());
    luabind::globals(machine.GetState())["tmpl"] = mLoader.GetTemplate("edit_widget");
    ASSERT_TRUE(machine.DoString(
        "e = ConvertToCEditWidget(field)\n"
        "constants = CEditWidget.color_text .. CEditWidget.color_selected_text .. CEditWidget.color_selection\n"
        "e:Activate(true)\n"
        "e:SetText('scripted')\n"
        "e:SelectText(9, 2)\n"
        "e:SetColor(CEditWidget.color_selection, CColor(9, 8, 7, 6))\n"
        "e:SetJustification(1)\n"
        "text = e:GetText()\n"
        "other = CEditWidget(tmpl)\n"
        "missing = tostring(ConvertToCEditWidget(CBaseWidget('plain', 1)) == nil)\n"));
    // Lua joins the three constants as digits, so this fixes their values at 0, 1 and 2 in that
    // order.
    EXPECT_EQ("012", lua_test::GlobalString(machine, "constants"));
    EXPECT_EQ("scripted", lua_test::GlobalString(machine, "text"));
    EXPECT_EQ("true", lua_test::GlobalString(machine, "missing"));
    EXPECT_TRUE(edit->IsActive());
    // Activation and the new text report; selecting, colouring and justifying do not.
    EXPECT_EQ("activated text_changed", Actions());
    // The script passed 9 and 2 for the 8 characters of "scripted". The ends are put in order and
    // the larger one is cut to the length, giving 2 to 8.
    EXPECT_EQ(2, edit->GetSelectionStart());
    EXPECT_EQ(8, edit->GetSelectionEnd());
    EXPECT_EQ(1, edit->GetJustification());
    EXPECT_EQ(Sexy::Color(9, 8, 7, 6), edit->GetColor(CEditWidget::color_selection));
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
    platform::ClearMessageBoxLog();
}

}  // namespace
