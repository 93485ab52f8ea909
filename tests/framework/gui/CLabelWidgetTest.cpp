/*
 * Checks how a label turns its source text into shown text, lines, a size and finally pixels.
 * SetText does the layout under the flags in force at that moment; flag changes alone leave the
 * old layout standing, while Update lays the text out again after a string table reload. Drawing
 * is compared pixel by pixel with a picture made directly with the graphics writer. The outline
 * switch, the string table and the file monitor's poll interval are shared beyond one label, so
 * tests that change the switch or the interval have to put them back.
 */
#include "framework/gui/CLabelWidget.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "framework/data/CFileMonitor.h"
#include "framework/data/CLocalString.h"
#include "framework/data/CStringTable.h"
#include "framework/data/WaitFor.h"

using kv::gui::CFont;
using kv::gui::CLabelWidget;

namespace {

// Sets access and modification time to a whole second, so a rewritten file gets a known, different
// stamp however quickly the writes follow each other. A failed assertion here leaves this helper
// only; the calling test goes on.
void SetFileTime(const std::string& path, time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

constexpr int kWrap = CLabelWidget::wrap_text;
constexpr int kFit = CLabelWidget::fit_size;
constexpr int kSingle = CLabelWidget::single_line;
constexpr int kUnderline = CLabelWidget::underline;

class LabelWidgetTest : public controls_test::ControlsTest {
protected:
    void TearDown() override {
        // The outline switch is static and applies to labels in general, so a test that turned it
        // on would otherwise change what later tests draw.
        CLabelWidget::SetShowRect(false);
        ControlsTest::TearDown();
    }
    CFont TestFont() { return CFont("FONT_TEST"); }
};

TEST_F(LabelWidgetTest, ConstructorsStartDisabledWhiteLeftJustifiedAndEmpty) {
    CLabelWidget loaded;
    CLabelWidget made(TestFont(), "text", kSingle, "made", 7);
    EXPECT_FALSE(loaded.IsEnabled());
    EXPECT_FALSE(made.IsEnabled());
    EXPECT_EQ("", loaded.GetId());
    EXPECT_EQ("made", made.GetId());
    EXPECT_EQ(7, made.GetLayer());
    for (const CLabelWidget* label : {&loaded, &made}) {
        EXPECT_EQ(Sexy::Color(255, 255, 255, 255), label->GetColor());
        // Justification is coded as -1 for left, 0 for centre and 1 for right.
        EXPECT_EQ(-1, label->GetJustification());
        EXPECT_EQ("CLabelWidget", label->GetTypeId());
    }
    EXPECT_EQ(nullptr, loaded.GetFont().GetFont());
    EXPECT_EQ(0, loaded.GetFlags());
    EXPECT_EQ(kSingle, made.GetFlags());
    EXPECT_EQ("text", made.GetText());
    EXPECT_EQ(0, made.GetRect().mWidth) << "without fit_size the caller sizes a label";
    EXPECT_EQ(0, made.GetRect().mHeight);
}

TEST_F(LabelWidgetTest, SetTextSplitsTheShownTextIntoLines) {
    // Only the newline splits, so a carriage return stays at the end of its line. A trailing
    // newline yields a last empty line, and an empty text still counts as one empty line. With
    // wrap_text the line list stays empty because the breaks depend on the width, but single_line
    // still cuts the shown text at the first newline.
    struct Case {
        std::string text;
        int flags;
        std::vector<std::string> lines;
        std::string shown;
    } cases[] = {
        {"a\nbb\n", 0, {"a", "bb", ""}, "a\nbb\n"},
        {"", 0, {""}, ""},
        {"x\r\ny", 0, {"x\r", "y"}, "x\r\ny"},
        {"one\ntwo", kSingle, {"one"}, "one"},
        {"one\ntwo", kWrap, {}, "one\ntwo"},
        {"one\ntwo", kWrap | kSingle, {}, "one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " flags " + std::to_string(c.flags));
        // Starting with two lines of old text makes leftovers visible if SetText fails to clear
        // the list.
        CLabelWidget label(TestFont(), "old\nlines", 0, "l", 1);
        label.SetFlags(c.flags);
        label.SetText(c.text);
        EXPECT_EQ(c.lines, label.GetLines());
        EXPECT_EQ(c.shown, label.GetText());
        EXPECT_EQ(c.text, label.GetSourceText()) << "the source keeps every line";
    }
}

TEST_F(LabelWidgetTest, FitSizeOnlyGrowsTheLabelToItsText) {
    Sexy::Font* font = Font();
    const float spacing = static_cast<float>(font->GetLineSpacing());
    CLabelWidget label(TestFont(), "a\nbb\n", kFit, "l", 1);
    EXPECT_EQ(static_cast<float>(font->StringWidth("bb")), label.GetRect().mWidth);
    // The text ends in a newline, so it has three lines, the last one empty, and each counts
    // towards the height.
    EXPECT_EQ(3 * spacing, label.GetRect().mHeight);

    label.Resize(500, 200);
    label.SetText("short");
    EXPECT_EQ(500, label.GetRect().mWidth) << "a larger label keeps its size";
    EXPECT_EQ(200, label.GetRect().mHeight);
    // Resize applies the fit as well: 1x1 is too small for the text, so the label grows back
    // without another SetText.
    label.Resize(1, 1);
    EXPECT_EQ(static_cast<float>(font->StringWidth("short")), label.GetRect().mWidth);
    EXPECT_EQ(spacing, label.GetRect().mHeight);

    const std::string text = "a few words that need more than one line to fit";
    CLabelWidget wrapped(TestFont(), "", kFit | kWrap, "w", 1);
    // The width has to be set before the text, since wrapping needs it to find the line breaks;
    // the height then grows from 0 to hold them.
    wrapped.Resize(80, 0);
    wrapped.SetText(text);
    Sexy::Graphics measure;
    measure.SetFont(font);
    EXPECT_EQ(80, wrapped.GetRect().mWidth) << "wrapping keeps the width";
    EXPECT_EQ(static_cast<float>(measure.GetWordWrappedHeight(80, text)), wrapped.GetRect().mHeight);
    EXPECT_GT(wrapped.GetRect().mHeight, 2 * spacing);

    // Without a font there is nothing to measure with, so even fit_size leaves the width at 0.
    CLabelWidget fontless(CFont(), "text", kFit, "n", 1);
    EXPECT_EQ(0, fontless.GetRect().mWidth);
}

TEST_F(LabelWidgetTest, FlagChangesDoNotLayTheTextOutAgain) {
    CLabelWidget label(TestFont(), "one\ntwo", kFit, "l", 1);
    const Sexy::FRect size = label.GetRect();
    // The flags are stored at once, but lines, shown text and size remain those of the last layout
    // until SetText runs again.
    label.AddFlags(kSingle | kWrap);
    EXPECT_EQ(kFit | kSingle | kWrap, label.GetFlags());
    EXPECT_EQ("one\ntwo", label.GetText()) << "nothing is cut until the next SetText";
    EXPECT_EQ(2u, label.GetLines().size());
    label.RemFlags(kWrap | kFit);
    EXPECT_EQ(kSingle, label.GetFlags());
    label.SetFlags(kWrap);
    EXPECT_EQ(kWrap, label.GetFlags());
    EXPECT_EQ(2u, label.GetLines().size());
    EXPECT_EQ(size, label.GetRect());
    label.SetText("one\ntwo");
    EXPECT_TRUE(label.GetLines().empty()) << "a wrapped SetText keeps no lines";
}

// The label's picture against one drawn by hand with the writer at the
// anchor and baseline the layout rules give.
TEST_F(LabelWidgetTest, DrawsLinesAtTheAnchorAndBaselineOfItsJustification) {
    Sexy::Font* font = Font();
    const int x = 10, y = 5, w = 180, h = 60;
    const int height = font->GetHeight(), spacing = font->GetLineSpacing();
    // A single line is centred vertically in the label, not hung from its top. With y = 5 and h =
    // 60 the baseline is half the font height + 30 + 5 - the descent, with each half rounded down
    // by itself.
    const int singleBaseline = height / 2 + h / 2 + y - font->GetDescent();
    struct Case {
        const char* name;
        int flags, justification;
        std::string text;
        // The references capture the layout values above by reference, which holds because they
        // are called before the test body ends.
        std::function<void(Sexy::Graphics&)> reference;
    } cases[] = {
        {"left", 0, -1, "Hello\nyou",
         [&](Sexy::Graphics& g) {
             g.WriteString("Hello", x, y + height, -1, -1);
             // Each further line sits one line spacing lower, while the first baseline is one font
             // height below the top.
             g.WriteString("you", x, y + height + spacing, -1, -1);
         }},
        {"centre", 0, 0, "Hello", [&](Sexy::Graphics& g) { g.WriteString("Hello", x + w / 2, y + height, -1, 0); }},
        {"right", 0, 1, "Hello", [&](Sexy::Graphics& g) { g.WriteString("Hello", x + w, y + height, -1, 1); }},
        {"single line", kSingle, -1, "Hello\nyou",
         [&](Sexy::Graphics& g) { g.WriteString("Hello", x, singleBaseline, -1, -1); }},
        {"underline", kUnderline, -1, "Hello",
         [&](Sexy::Graphics& g) {
             g.WriteString("Hello", x, y + height, -1, -1);
             // The underline is one pixel high, three below the baseline, and as wide as the text
             // rather than the label.
             g.FillRect(x, y + height + 3, font->StringWidth("Hello"), 1);
         }},
        {"wrapped", kWrap, 0, "several words wrapped into the label",
         [&](Sexy::Graphics& g) {
             g.WriteWordWrapped(Sexy::Rect(x, y, w / 3, h), "several words wrapped into the label", -1, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLabelWidget label(TestFont(), "", c.flags, "l", 1);
        label.SetJustification(c.justification);
        label.SetColor(Sexy::Color(250, 200, 100, 255));
        // Position and size are each cut to whole pixels before they are added. For right
        // justification 10 + 180 gives 190, whereas adding 10.75 + 180.9 first would give 191 and
        // shift the text.
        label.MoveTo(static_cast<float>(x) + 0.75f, static_cast<float>(y) + 0.5f);
        label.Resize(static_cast<float>(c.flags & kWrap ? w / 3 : w) + 0.9f, static_cast<float>(h) + 0.9f);
        label.SetText(c.text);

        Sexy::MemoryImage actual(220, 120), expected(220, 120);
        Sexy::Graphics g(&actual);
        label.Draw(&g);
        // Draw must pop every graphics state it pushes, or its settings would carry over to
        // whatever is drawn next.
        EXPECT_EQ(0u, g.GetStateDepth());
        Sexy::Graphics r(&expected);
        r.SetColor(Sexy::Color(250, 200, 100, 255));
        r.SetFont(font);
        c.reference(r);
        // Two blank pictures would also match, so the reference has to contain ink before the
        // comparison means anything.
        EXPECT_GT(controls_test::InkBounds(expected).mWidth, 0);
        EXPECT_TRUE(controls_test::SamePixels(actual, expected));
    }
}

TEST_F(LabelWidgetTest, TheRedOutlineShowsOnlyForLabelsWithAFont) {
    CLabelWidget::SetShowRect(true);
    CLabelWidget label(TestFont(), "", 0, "l", 1);
    label.MoveTo(3, 4);
    label.Resize(20, 10);
    Sexy::MemoryImage target(40, 30);
    Sexy::Graphics g(&target);
    label.Draw(&g);
    EXPECT_EQ(Sexy::Rect(3, 4, 20, 10), controls_test::InkBounds(target));
    EXPECT_EQ(0xFFFF0000u, gui_test::Pixel(target, 3, 4));
    // The far corner is inside the rectangle: 3 + 20 - 1 = 22 and 4 + 10 - 1 = 13. Pixels read as
    // alpha, red, green, blue, so the value is opaque red.
    EXPECT_EQ(0xFFFF0000u, gui_test::Pixel(target, 22, 13));
    EXPECT_EQ(0u, gui_test::Pixel(target, 10, 8)) << "an outline, not a fill";

    CLabelWidget fontless(CFont(), "text", 0, "n", 1);
    fontless.Resize(20, 10);
    Sexy::MemoryImage empty(40, 30);
    Sexy::Graphics e(&empty);
    fontless.Draw(&e);
    EXPECT_EQ(0, controls_test::InkBounds(empty).mWidth);
}

TEST_F(LabelWidgetTest, TemplateAttributesAddFlagsAndResetColourAndJustification) {
    // Every row keeps the underline flag set before loading, and a '0' attribute adds nothing. A
    // missing text attribute empties the label, and an unknown justification such as 'middle'
    // falls back to left. The hexadecimal colour is alpha first: x80102030 is alpha 0x80, red
    // 0x10, green 0x20, blue 0x30.
    struct Case {
        const char* attributes;
        int flags;
        Sexy::Color color;
        int justification;
        std::string text;
    } cases[] = {
        {"", kUnderline, Sexy::Color(255, 255, 255, 255), -1, ""},
        {"font='FONT_TEST' text='Hi' wrap_text='1' fit_size='0'", kUnderline | kWrap,
         Sexy::Color(255, 255, 255, 255), -1, "Hi"},
        {"single_line='1' fit_size='1' color='x80102030'", kUnderline | kSingle | kFit,
         Sexy::Color(0x10, 0x20, 0x30, 0x80), -1, ""},
        {"justification='center'", kUnderline, Sexy::Color(255, 255, 255, 255), 0, ""},
        {"justification='right'", kUnderline, Sexy::Color(255, 255, 255, 255), 1, ""},
        {"justification='middle'", kUnderline, Sexy::Color(255, 255, 255, 255), -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // A label a script changed, then given a template: colour and
        // justification start over, flags are only added.
        CLabelWidget label(TestFont(), "before", kUnderline, "l", 1);
        label.SetColor(Sexy::Color(1, 2, 3));
        label.SetJustification(1);
        label.LoadTemplate(*Template(std::string("<caption ") + c.attributes + "/>", "caption"));
        EXPECT_EQ(c.flags, label.GetFlags());
        EXPECT_EQ(c.color, label.GetColor());
        EXPECT_EQ(c.justification, label.GetJustification());
        EXPECT_EQ(c.text, label.GetText());
    }
}

TEST_F(LabelWidgetTest, ATemplateKnowsItsSizeBeforeTheTextIsLaidOut) {
    auto widget = kv::gui::CWidgetCreatorRegistry::Instance().Create(
        Template("<label_widget font='FONT_TEST' wrap_text='1' fit_size='1' width='60' "
                 "text='words words words words'/>",
                 "label_widget"));
    auto label = boost::dynamic_pointer_cast<CLabelWidget>(widget);
    ASSERT_TRUE(label);
    Sexy::Graphics measure;
    measure.SetFont(Font());
    EXPECT_EQ(60, label->GetRect().mWidth);
    // The expected height is the one wrapped at 60 pixels, so the width attribute must have been
    // applied before the text was laid out. With the steps reversed, the line breaks would come
    // from another width.
    EXPECT_EQ(static_cast<float>(measure.GetWordWrappedHeight(60, "words words words words")),
              label->GetRect().mHeight);
    EXPECT_FALSE(label->IsEnabled());
}

// A reload of the string table lays the label out again from its source text:
// the "$<number>" references stay live, and a "$" the table put into the
// shown text is not read as a reference (string 9302 exists).
TEST_F(LabelWidgetTest, AStringTableReloadKeepsTheSourceTextOfALabel) {
    kv::CFileMonitor::SetPollIntervalForTesting(10);
    const std::string path =
        mDir.Write("strings.xml", "<data><string id='9301' text='Coins'/><string id='9302' text='7'/></data>");
    SetFileTime(path, 5000000);
    kv::gui::CStringTable& table = kv::gui::string_table();
    table.LoadFile(path);
    // The pause leaves the monitor time to take in the first version before the rewrites begin.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    table.CheckChanges();

    // "$9301" is replaced by its string, while "$$" stands for one plain dollar sign. The shown
    // text therefore contains "$9302", which would turn into "7" if it were ever formatted a
    // second time.
    CLabelWidget label(TestFont(), "$9301: $$9302", kFit, "l", 1);
    EXPECT_EQ("Coins: $9302", label.GetText());
    label.Update(10);
    EXPECT_EQ("Coins: $9302", label.GetText()) << "nothing changed yet";

    // Tells when the table has re-formatted its texts.
    kv::gui::CLocalString probe("$9301");
    float width = label.GetRect().mWidth;
    time_t stamp = 5000010;
    std::string previous = "Coins";
    for (const std::string coins : {"Gold", "Silver"}) {
        SCOPED_TRACE(coins);
        // Read back on this thread, in CheckChanges, so never half written.
        mDir.Write("strings.xml", "<data><string id='9301' text='" + coins + "'/></data>");
        // The stamps run 5000020, then 5000030, so each rewrite has a modification time different
        // from the one before.
        SetFileTime(path, stamp += 10);
        // CheckChanges is called inside the wait because the new strings are taken over there;
        // waiting alone would not change the probe.
        ASSERT_TRUE(testing_support::WaitFor([&] {
            table.CheckChanges();
            return probe.GetText() == coins;
        }));
        // The table has already changed here, but the label still shows the old string because it
        // picks up changes in Update.
        EXPECT_EQ(previous + ": $9302", label.GetText()) << "laid out again at the next update";
        label.Update(10);
        EXPECT_EQ(coins + ": $9302", label.GetText());
        EXPECT_EQ("$9301: $$9302", label.GetSourceText());
        // Fitting does not shrink a label, so the expected width is the largest so far, not that
        // of the present text.
        width = std::max(width, static_cast<float>(Font()->StringWidth(coins + ": $9302")));
        EXPECT_EQ(width, label.GetRect().mWidth) << "the fitted size follows the new text";
        // A second update without a table change must leave the text alone, including the "$9302"
        // in it.
        label.Update(10);
        EXPECT_EQ(coins + ": $9302", label.GetText());
        previous = coins;
    }
    // The interval is set on the class and outlives this test, so the short value is replaced for
    // the tests that follow.
    kv::CFileMonitor::SetPollIntervalForTesting(1000);
}

}  // namespace
