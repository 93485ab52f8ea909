/*
 * Checks text measuring, wrapping and drawing against results that can be worked out by hand. Most
 * tests use BoxFont, whose fixed advances and solid glyph boxes turn a string into exact widths
 * and pixel positions. The wrapping tests compare the lines from WrapText and the heights from
 * WrappedHeight directly, while the drawing tests point a Graphics at a MemoryImage and read the
 * result back through FindInk. The last test repeats the height and bounds checks with a real
 * TrueType face. No state is shared between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/GraphicsRecorder.h"
#include "platform/MemoryImage.h"
#include "platform/TextLayout.h"
#include "platform/TrueTypeFont.h"

namespace {

// A font with round numbers: letters advance 10, blanks 5, control bytes 0;
// the pair "AV" kerns by -3. Each letter inks an 8 x 10 box standing on the
// baseline, one pixel in from its pen position.
class BoxFont : public Sexy::Font {
public:
    // Full coverage in all 80 bytes makes every pixel of the box count as ink. The glyph points
    // into mBox, so that vector must keep its storage for as long as the font is used.
    BoxFont() : mBox(8 * 10, 255) {
        mGlyph.mCoverage = mBox.data();
        mGlyph.mPitch = 8;
        mGlyph.mWidth = 8;
        mGlyph.mHeight = 10;
        mGlyph.mOffsetX = 1;
        // Offsets are relative to the pen on the baseline, with y growing downwards: at baseline
        // 30 the box fills rows 20 to 29.
        mGlyph.mOffsetY = -10;
    }
    // Ascent plus descent gives the 16 pixel line box, which is smaller than the line spacing of
    // 20, so the height tests can tell the two apart.
    int GetAscent() override { return 12; }
    int GetDescent() override { return 4; }
    int GetLineSpacing() override { return 20; }
    int CharWidth(char c) override {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20) return 0;
        return c == ' ' || c == '\t' ? 5 : 10;
    }
    // The current character comes first and the one before it second. For "AV" the V is asked for
    // with prev 'A' and advances 7, so the pair is 17 wide.
    int CharWidthKern(char c, char prev) override { return CharWidth(c) + (prev == 'A' && c == 'V' ? -3 : 0); }
    // One shared box serves all characters above the blank. The cast keeps bytes from 0x80 up from
    // comparing as negative where char is signed.
    const Sexy::FontGlyph* GetGlyph(char c) override {
        return static_cast<unsigned char>(c) <= ' ' ? nullptr : &mGlyph;
    }

private:
    std::vector<uint8_t> mBox;
    Sexy::FontGlyph mGlyph;
};

using Lines = std::vector<std::string>;

struct WrapCase {
    const char* name;
    std::string text;
    int width;
    // An empty list means no line at all, which differs from a list holding one empty string.
    Lines lines;
};

// A word joins the line while the total still fits, the limit included: "hello world" is 50 + 5 +
// 50 = 105, so it stays whole at 105 and splits at 104. Kerning is part of the sum: "AVAV" is 10 +
// 7 + 10 + 7 = 34.
TEST(WrapText, FillsParagraphsGreedilyAndBreaksOverlongWords) {
    const WrapCase cases[] = {
        {"empty text gives no line", "", 100, {}},
        {"a lone newline gives two empty lines", "\n", 100, {"", ""}},
        {"an empty paragraph gives one empty line", "ab\n\ncd", 100, {"ab", "", "cd"}},
        {"a trailing newline ends in an empty line", "ab\n", 100, {"ab", ""}},
        {"two words that just fit", "hello world", 105, {"hello world"}},
        {"one pixel short breaks", "hello world", 104, {"hello", "world"}},
        {"blanks at a break are dropped", "ab    cd", 20, {"ab", "cd"}},
        {"opening blanks stay", "  ab cd", 1000, {"  ab cd"}},
        {"closing blanks go", "ab   ", 1000, {"ab"}},
        {"overlong word breaks before the overflowing character", "abcdefghijkl", 35, {"abc", "def", "ghi", "jkl"}},
        {"overlong word starts on a line of its own", "ab cdefgh", 30, {"ab", "cde", "fgh"}},
        {"a line keeps at least one character", "abc", 5, {"a", "b", "c"}},
        {"zero width still makes progress", "ab c", 0, {"a", "b", "c"}},
        {"kerning counts in the measure", "AVAV", 34, {"AVAV"}},
        {"kerning counts one pixel short", "AVAV", 33, {"AVA", "V"}},
        {"kerned words with a blank between", "AV AV", 39, {"AV AV"}},
        {"control bytes take no room", "a\rb", 20, {"a\rb"}},
        {"a tab is a blank", "ab\tcd", 20, {"ab", "cd"}},
    };
    BoxFont font;
    for (const WrapCase& c : cases) {
        EXPECT_EQ(platform::WrapText(font, c.text, c.width), c.lines) << c.name;
        // Every line fits unless it holds a single character.
        for (const std::string& line : platform::WrapText(font, c.text, c.width)) {
            // Single characters are exempt because a line takes at least one even when the width
            // is smaller, as with "abc" at width 5. StringWidth must count kerning as well, or
            // "AVAV" would measure 40 against its limit of 34.
            if (line.size() > 1) {
                EXPECT_LE(font.StringWidth(line), c.width) << c.name << ": " << line;
            }
        }
    }
}

// For n lines the height is (n - 1) * spacing + 16. A negative spacing selects the font's own 20,
// whereas 0 is taken literally and stacks the lines on each other.
TEST(WrapText, HeightCountsSpacingBetweenLinesAndOneLineBox) {
    BoxFont font;  // height 16, spacing 20
    // No lines is a case of its own: the formula would give -20 + 16 = -4.
    EXPECT_EQ(platform::WrappedHeight(font, 0, -1), 0);
    EXPECT_EQ(platform::WrappedHeight(font, 1, -1), 16);
    EXPECT_EQ(platform::WrappedHeight(font, 3, -1), 2 * 20 + 16);
    EXPECT_EQ(platform::WrappedHeight(font, 3, 7), 2 * 7 + 16);
    EXPECT_EQ(platform::WrappedHeight(font, 3, 0), 16);
}

// Columns and rows holding any non-transparent pixel.
struct Ink {
    // -1 marks "no ink found". Once set, all four bounds are inclusive.
    int left = -1, right = -1, top = -1, bottom = -1;
    bool Any() const { return left >= 0; }
};

// Searches columns x0 up to but not including x1, over the full height; a negative x1 stands for
// the image's width. The alpha byte alone decides what is ink, so colour does not matter.
Ink FindInk(Sexy::MemoryImage& img, int x0 = 0, int x1 = -1) {
    if (x1 < 0) x1 = img.GetWidth();
    Ink ink;
    const uint32_t* bits = img.GetBits();
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = x0; x < x1; ++x)
            if (bits[y * img.GetWidth() + x] >> 24) {
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
                // Rows are visited downwards, so the first inked row is the top and the latest one
                // seen is the bottom.
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
            }
    return ink;
}

// The return value is the kerned advance, 10 + 7 = 17, not the width of the ink. The two boxes
// meet in column 28, so the search windows leave that column out and each sees one letter only.
TEST(WriteString, PlacesEachGlyphAtItsKernedPenPosition) {
    BoxFont font;
    Sexy::MemoryImage img(200, 40);
    Sexy::Graphics g(&img);
    g.SetFont(&font);
    EXPECT_EQ(g.WriteString("AV", 20, 30), 17);
    // A at 20 inks 21..28; V follows at 20 + 10 - 3 and inks 28..35.
    Ink a = FindInk(img, 0, 27), v = FindInk(img, 29, 200);
    EXPECT_EQ(a.left, 21);
    EXPECT_EQ(v.right, 35);
    EXPECT_EQ(a.top, 20);     // baseline 30, ten rows above it
    EXPECT_EQ(a.bottom, 29);  // the row just above the baseline
}

// A width of -1 means that x is an anchor rather than the left edge of a span.
struct JustifyCase {
    int width, justification, expectedLeftInk;
};

TEST(WriteString, JustifiesAroundAnAnchorOrWithinAWidth) {
    // "abc" is 30 wide; its ink starts one pixel after the pen.
    const JustifyCase cases[] = {
        {-1, -1, 101}, {-1, 0, 86}, {-1, 1, 71},  // from, centred on, ending before x = 100
        {60, -1, 101}, {60, 0, 116}, {60, 1, 131},  // within [100, 160)
        {-1, 7, 101},                              // anything else is left
    };
    BoxFont font;
    for (const JustifyCase& c : cases) {
        // A fresh image for each case keeps ink from an earlier one out of the leftmost column.
        Sexy::MemoryImage img(300, 40);
        Sexy::Graphics g(&img);
        g.SetFont(&font);
        EXPECT_EQ(g.WriteString("abc", 100, 30, c.width, c.justification), 30);
        // Centring on the anchor puts the pen at 100 - 30 / 2 = 85 and the ink at 86. Centring
        // within 60 puts it at 100 + (60 - 30) / 2 = 115 and the ink at 116.
        EXPECT_EQ(FindInk(img).left, c.expectedLeftInk) << c.width << " " << c.justification;
    }
}

// A missing font gives zero for drawing and measuring alike, but a missing target still gives the
// real measures, so layout can be worked out without an image.
TEST(WriteString, WithoutFontOrTargetDrawsNothing) {
    BoxFont font;
    Sexy::MemoryImage img(100, 40);
    Sexy::Graphics g(&img);
    EXPECT_EQ(g.WriteString("abc", 10, 30), 0);
    EXPECT_EQ(g.WriteWordWrapped(Sexy::Rect(0, 0, 100, 40), "abc"), 0);
    EXPECT_EQ(g.GetWordWrappedHeight(100, "abc"), 0);
    EXPECT_FALSE(FindInk(img).Any());

    Sexy::Graphics measure;  // no target: measures only
    measure.SetFont(&font);
    EXPECT_EQ(measure.GetFont(), &font);
    EXPECT_EQ(measure.WriteString("abc", 10, 30), 30);
    // "abc" is one word of 30, too wide for 25, so it breaks after "ab" at 20 and makes two lines.
    EXPECT_EQ(measure.WriteWordWrapped(Sexy::Rect(0, 0, 25, 40), "abc"), 20 + 16);  // "ab", "c"
}

// The four bytes below 0x20 advance 0 in BoxFont, so the returned 10 comes from DEL alone: a
// character can move the pen without leaving ink.
TEST(WriteString, ControlBytesDrawNothing) {
    BoxFont font;
    Sexy::MemoryImage img(100, 40);
    Sexy::Graphics g(&img);
    g.SetFont(&font);
    // The font would ink DEL; the writer still leaves control bytes blank.
    EXPECT_EQ(g.WriteString(std::string("\x01\r\n\t\x7F", 5), 10, 30), 10);
    EXPECT_FALSE(FindInk(img).Any());
}

TEST(WriteWordWrapped, DrawsEachLineOneSpacingLowerAndReturnsItsHeight) {
    BoxFont font;
    Sexy::MemoryImage img(100, 100);
    Sexy::Graphics g(&img);
    g.SetFont(&font);
    // Three lines: "ab", "cd", "ef" at baselines 5 + 12, +20, +40.
    EXPECT_EQ(g.WriteWordWrapped(Sexy::Rect(10, 5, 25, 60), "ab cd ef"), 2 * 20 + 16);
    const uint32_t* bits = img.GetBits();
    auto rowHasInk = [&](int y) {
        for (int x = 0; x < 100; ++x)
            if (bits[y * 100 + x] >> 24) return true;
        return false;
    };
    for (int y = 0; y < 100; ++y) {
        // Each range is the ten rows above a baseline: 17 gives 7 to 16, 37 gives 27 to 36 and 57
        // gives 47 to 56. The rows between must stay blank.
        const bool expected = (y >= 7 && y < 17) || (y >= 27 && y < 37) || (y >= 47 && y < 57);
        EXPECT_EQ(rowHasInk(y), expected) << "row " << y;
    }
    // Only the clip cuts the text: the rectangle's height does not.
    Sexy::MemoryImage small(100, 100);
    Sexy::Graphics g2(&small);
    g2.SetFont(&font);
    g2.WriteWordWrapped(Sexy::Rect(10, 5, 25, 1), "ab cd ef", 30, 1);
    Ink ink = FindInk(small);
    // With spacing 30 the third baseline is 17 + 60 = 77, so the last inked row is 76, far below a
    // rectangle only one pixel high.
    EXPECT_EQ(ink.bottom, 5 + 12 + 60 - 1);
    // Each line is 20 wide and ends at x = 35, so its second letter has its pen at 25 and inks 26
    // to 33.
    EXPECT_EQ(ink.right, 10 + 25 - 10 + 8);  // right-justified within the width
}

// Logs the text calls in order, with a prefix that tells a wrapped call from a plain one.
struct RecordedText : Sexy::GraphicsRecorder {
    std::vector<std::string> calls;
    void WriteString(const Sexy::Graphics&, const std::string& text, int, int, int, int) override {
        calls.push_back("string " + text);
    }
    void WriteWordWrapped(const Sexy::Graphics&, const Sexy::Rect&, const std::string& text, int, int) override {
        calls.push_back("wrapped " + text);
    }
};

// "ab cd" wraps into two lines at width 25, yet the recorder must see the whole text once.
// Forwarding the lines as well would add "string" entries for "ab" and "cd" and break the
// comparison.
TEST(WriteWordWrapped, IsRecordedAsOneCall) {
    BoxFont font;
    Sexy::MemoryImage img(100, 100);
    Sexy::Graphics g(&img);
    RecordedText recorder;
    g.SetRecorder(&recorder);
    g.SetFont(&font);
    g.WriteWordWrapped(Sexy::Rect(0, 0, 25, 60), "ab cd");
    g.WriteString("x", 0, 20);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"wrapped ab cd", "string x"}));
    EXPECT_EQ(g.GetRecorder(), &recorder);
}

// With the real face, the measure a label uses equals what the writer draws.
TEST(WriteWordWrapped, MeasuredHeightEqualsDrawnHeightWithTrueType) {
    std::string error;
    auto font = Sexy::TrueTypeFont::Open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16, error);
    // Stops the test here when the face cannot be opened, since everything below uses the font.
    ASSERT_TRUE(font) << error;
    struct Case {
        std::string text;
        int width, spacing;
    };
    const Case cases[] = {
        {"The quick brown fox jumps over the lazy dog", 120, -1},
        {"The quick brown fox jumps over the lazy dog", 60, 25},
        {"Supercalifragilisticexpialidocious", 50, -1},
        {"one\n\ntwo", 200, -1},
        {"AVA Wo AVA Wo AVA Wo", 70, 18},
        {"", 100, -1},
    };
    for (const Case& c : cases) {
        Sexy::MemoryImage img(400, 400);
        Sexy::Graphics g(&img);
        g.SetFont(font.get());
        const Sexy::Rect rect(20, 10, c.width, 50);
        const int drawn = g.WriteWordWrapped(rect, c.text, c.spacing);
        EXPECT_EQ(drawn, g.GetWordWrappedHeight(c.width, c.text, c.spacing)) << c.text;
        const size_t lines = platform::WrapText(*font, c.text, c.width).size();
        // Three routes must agree on the height: drawing, the measuring call, and wrapping
        // followed by WrappedHeight on the line count.
        EXPECT_EQ(drawn, platform::WrappedHeight(*font, lines, c.spacing)) << c.text;
        Ink ink = FindInk(img);
        // Empty text wraps to no lines, so there is no ink whose bounds could be checked below.
        if (c.text.empty()) {
            EXPECT_EQ(drawn, 0);
            EXPECT_FALSE(ink.Any());
            continue;
        }
        ASSERT_TRUE(ink.Any()) << c.text;
        EXPECT_GE(ink.top, rect.mY) << c.text;
        // The drawn height is an exclusive bound, so ink may reach row mY + drawn - 1 at the
        // lowest.
        EXPECT_LT(ink.bottom, rect.mY + drawn) << c.text;
        // One pixel of slack on the left, because a real glyph's ink can begin slightly before its
        // pen position.
        EXPECT_GE(ink.left, rect.mX - 1) << c.text;
        // Only single characters may stick out of the width.
        for (const std::string& line : platform::WrapText(*font, c.text, c.width)) {
            if (line.size() > 1) {
                EXPECT_LE(font->StringWidth(line), c.width) << line;
            }
        }
    }
}

}  // namespace
