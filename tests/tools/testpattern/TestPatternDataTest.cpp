#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Headless.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "tools/testpattern/TestPatternApp.h"
#include "platform/Transform2D.h"
#include "ScopedWorkingFolder.h"
#include "support/TempDir.h"

// The run command's picture on the shipped manifest: the art is drawn afresh
// by tools/make-data-art into a temporary data folder, the manifest and fonts
// are copied beside it, and the app runs headless there. Fonts come from the
// system, so text is checked for where its ink lies, not pixel by pixel.
namespace {

using Form = platform::TestPatternApp::DrawForm;

bool CopyFile(const std::string& from, const std::string& to) {
    const std::string command = "mkdir -p \"$(dirname '" + to + "')\" && cp '" + from + "' '" + to + "'";
    return std::system(command.c_str()) == 0;
}

std::string SystemFont(const std::string& name) {
    const std::string shipped = testing_support::SourceDir() + "/data/fonts/" + name;
    if (FILE* f = std::fopen(shipped.c_str(), "rb")) {
        std::fclose(f);
        return shipped;
    }
    return "/usr/share/fonts/truetype/dejavu/" + name;
}

struct Shot {
    mutable Sexy::MemoryImage mImage;
    uint32_t At(int x, int y) const { return mImage.GetBits()[y * mImage.GetWidth() + x]; }
};

class TestPatternDataTest : public testing::Test {
protected:
    void SetUp() override {
        platform::SetHeadless(true);
        platform::ClearMessageBoxLog();
        const std::string data = mFolder.Dir().Path();
        const std::string tool = testing_support::SourceDir() + "/tools/make-data-art";
        ASSERT_EQ(std::system(("python3 '" + tool + "' '" + data + "' >/dev/null").c_str()), 0);
        ASSERT_TRUE(CopyFile(testing_support::SourceDir() + "/data/properties/resources.xml",
                             data + "/properties/resources.xml"));
        for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            ASSERT_TRUE(CopyFile(SystemFont(face), data + "/fonts/" + face));
    }
    void TearDown() override { platform::ClearMessageBoxLog(); }

    // Runs the app to tick 6, capturing the screen at ticks 2 and 6.
    void Run(bool expectData) {
        const std::string dir = mFolder.Dir().Path();
        const std::string script =
            mFolder.Dir().Write("capture.txt", "2 capture " + dir + "/a.png\n6 capture " + dir + "/b.png\n8 quit\n");
        {
            platform::TestPatternApp app;
            app.Init();
            EXPECT_EQ(app.ShowsData(), expectData);
            app.Start();
        }
        std::string error;
        ASSERT_TRUE(platform::LoadImageFile(dir + "/a.png", mA.mImage, error)) << error;
        ASSERT_TRUE(platform::LoadImageFile(dir + "/b.png", mB.mImage, error)) << error;
        ASSERT_EQ(mA.mImage.GetWidth(), 800);
        ASSERT_EQ(mA.mImage.GetHeight(), 600);
    }

    // Pixel (x, y) of the form's cell is within tolerance of rgb, per channel.
    void ExpectNear(Form form, int x, int y, uint32_t rgb, int tolerance = 0) const {
        const Sexy::Rect cell = platform::TestPatternApp::FormCell(form);
        const uint32_t got = mA.At(cell.mX + x, cell.mY + y);
        bool near = (got >> 24) == 0xFF;
        for (int shift = 0; shift < 24; shift += 8)
            near = near && std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                    static_cast<int>((rgb >> shift) & 0xFF)) <= tolerance;
        EXPECT_TRUE(near) << platform::TestPatternApp::FormName(form) << " at " << x << "," << y << ": "
                          << std::hex << got << ", not " << rgb;
    }

    // Pixels of the box (cell coordinates) that differ from the background.
    int Ink(Form form, int x, int y, int w, int h) const {
        const Sexy::Rect cell = platform::TestPatternApp::FormCell(form);
        int n = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                n += mA.At(cell.mX + xx, cell.mY + yy) != platform::TestPatternApp::kDataBackground;
        return n;
    }

    ScopedWorkingFolder mFolder;
    ScopedEnv mHome{"PYX_DATA_HOME", nullptr};
    ScopedEnv mScript{"PYX_SCRIPT", nullptr};
    Shot mA, mB;
};

const uint32_t kBack = platform::TestPatternApp::kDataBackground & 0xFFFFFFu;
const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kWhite = 0xFFFFFF;

uint32_t SparkColour(int cel) {  // the cel colours make-data-art draws
    const uint32_t colours[8] = {0xFF0000, 0xFFBF00, 0x80FF00, 0x00FF40, 0x00FFFF, 0x0040FF, 0x8000FF, 0xFF00BF};
    return colours[cel];
}

TEST_F(TestPatternDataTest, EveryDrawFormLandsInItsCell) {
    ScopedEnv home("PYX_DATA_HOME", (mFolder.Dir().Path() + "/home").c_str());
    ScopedEnv script("PYX_SCRIPT", (mFolder.Dir().Path() + "/capture.txt").c_str());
    ASSERT_NO_FATAL_FAILURE(Run(true));
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());

    // Plain: the tile's quadrants at (8, 8), then its right half at (88, 40).
    ExpectNear(Form::Plain, 16, 16, kRed);
    ExpectNear(Form::Plain, 56, 16, kGreen);
    ExpectNear(Form::Plain, 16, 56, kBlue);
    ExpectNear(Form::Plain, 40, 40, kWhite);  // the disc
    ExpectNear(Form::Plain, 96, 48, kGreen);
    ExpectNear(Form::Plain, 119, 40, kGreen);
    ExpectNear(Form::Plain, 120, 40, kBack);
    // Float: (8.4, 8.6) rounds to (8, 9).
    ExpectNear(Form::Float, 8, 8, kBack);
    ExpectNear(Form::Float, 8, 9, kRed);
    ExpectNear(Form::Float, 71, 72, kYellow);
    ExpectNear(Form::Float, 72, 72, kBack);
    ExpectNear(Form::Float, 89, 40, kBlue);  // (88.5, 40.49) -> (89, 40)
    ExpectNear(Form::Float, 88, 40, kBack);
    // Stretched over 144 x 112.
    ExpectNear(Form::Stretched, 8, 8, kRed);
    ExpectNear(Form::Stretched, 151, 8, kGreen);
    ExpectNear(Form::Stretched, 8, 119, kBlue);
    ExpectNear(Form::Stretched, 151, 119, kYellow);
    ExpectNear(Form::Stretched, 152, 119, kBack);
    // Mirrored: green left of red.
    ExpectNear(Form::Mirrored, 16, 16, kGreen);
    ExpectNear(Form::Mirrored, 56, 16, kRed);
    ExpectNear(Form::Mirrored, 16, 56, kYellow);
    ExpectNear(Form::Mirrored, 84, 116, kYellow);
    ExpectNear(Form::Mirrored, 148, 116, kBlue);
    // Box: corners keep their 16 pixels, the centre stretches.
    ExpectNear(Form::Box, 8, 8, kWhite);
    ExpectNear(Form::Box, 12, 12, 0x000080);
    ExpectNear(Form::Box, 147, 115, 0x000080);
    ExpectNear(Form::Box, 80, 12, 0x0080C0);
    ExpectNear(Form::Box, 12, 64, 0x0080C0);
    ExpectNear(Form::Box, 80, 64, 0xA0E0FF);
    ExpectNear(Form::Box, 30, 30, 0xA0E0FF);
    // Cels 3 and 5 of the strip, the second stretched to 96 x 96.
    ExpectNear(Form::Cel, 8 + 16, 8 + 8, SparkColour(3));
    ExpectNear(Form::Cel, 8, 8, kBack);  // the strip's transparent rim
    ExpectNear(Form::Cel, 96, 32, SparkColour(5));

    // Animated: a cel of the loop, moving on between the two captures (40 ms a cel).
    {
        const Sexy::Rect cell = platform::TestPatternApp::FormCell(Form::Animated);
        const uint32_t a = mA.At(cell.mX + 72, cell.mY + 40) & 0xFFFFFF;
        const uint32_t b = mB.At(cell.mX + 72, cell.mY + 40) & 0xFFFFFF;
        int celA = -1, celB = -1;
        for (int c = 0; c < 8; ++c) {
            if (a == SparkColour(c)) celA = c;
            if (b == SparkColour(c)) celB = c;
        }
        EXPECT_GE(celA, 0) << std::hex << a;
        EXPECT_GE(celB, 0) << std::hex << b;
        EXPECT_EQ(celB, celA + 1) << "4 ticks of 10 ms are one cel of 40 ms";
    }

    // A quarter turn about the centre (80, 60): red goes to the top right.
    ExpectNear(Form::RotatedCentre, 96, 44, kRed);
    ExpectNear(Form::RotatedCentre, 64, 44, kBlue);
    ExpectNear(Form::RotatedCentre, 64, 76, kYellow);
    ExpectNear(Form::RotatedCentre, 96, 76, kGreen);
    // A half turn about the top left (80, 76): the tile lies up and left of it.
    ExpectNear(Form::RotatedPoint, 64, 60, kRed);
    ExpectNear(Form::RotatedPoint, 32, 28, kYellow);
    ExpectNear(Form::RotatedPoint, 32, 60, kGreen);
    ExpectNear(Form::RotatedPoint, 64, 28, kBlue);
    ExpectNear(Form::RotatedPoint, 100, 90, kBack);
    // Through a scale and a turn, centred on (80, 64).
    {
        Sexy::Transform2D t;
        t.Scale(2.0, 0.75).RotateRad(0.25);
        const struct { double u, v; uint32_t rgb; } quadrants[] = {
            {-16, -16, kRed}, {16, -16, kGreen}, {-16, 16, kBlue}, {16, 16, kYellow}, {0, 0, kWhite}};
        for (const auto& q : quadrants) {
            double x = 0, y = 0;
            t.Apply(q.u, q.v, x, y);
            ExpectNear(Form::Transformed, static_cast<int>(std::lround(80 + x)),
                       static_cast<int>(std::lround(64 + y)), q.rgb, 2);
        }
    }
    // Colourised by orange, then by half-transparent white.
    ExpectNear(Form::Colourised, 16, 16, kRed);
    ExpectNear(Form::Colourised, 56, 56, 0xFF8000, 1);
    ExpectNear(Form::Colourised, 56, 16, 0x008000, 1);
    ExpectNear(Form::Colourised, 40, 40, 0xFF8000, 1);
    ExpectNear(Form::Colourised, 96, 64, 0x8F1418, 2);  // red half over the background
    // Additive over dark blue: sums, clamped.
    ExpectNear(Form::Additive, 24, 24, 0xFF0080);
    ExpectNear(Form::Additive, 64, 24, 0x00FF80);
    ExpectNear(Form::Additive, 24, 64, 0x0000FF);
    ExpectNear(Form::Additive, 120, 72, 0xF8F8FF, 8);  // the glow's middle
    ExpectNear(Form::Additive, 89, 41, 0x000080, 2);   // its clear corner
    // Fills: opaque orange, half white over it and over the background.
    ExpectNear(Form::Fills, 20, 20, 0xFF8000);
    ExpectNear(Form::Fills, 80, 70, 0xFFBF7F, 2);
    ExpectNear(Form::Fills, 130, 110, 0x8F9397, 2);
    ExpectNear(Form::Fills, 153, 110, kBack);
    // Outlines: the border of the same 100 x 60 a fill covers.
    ExpectNear(Form::Outlines, 8, 30, 0x00FFFF);
    ExpectNear(Form::Outlines, 107, 30, 0x00FFFF);
    ExpectNear(Form::Outlines, 50, 8, 0x00FFFF);
    ExpectNear(Form::Outlines, 50, 67, 0x00FFFF);
    ExpectNear(Form::Outlines, 9, 30, kBack);
    ExpectNear(Form::Outlines, 108, 30, kBack);
    ExpectNear(Form::Outlines, 24, 100, 0xFF00FF);
    ExpectNear(Form::Outlines, 143, 119, 0xFF00FF);
    // Lines: both ends included.
    ExpectNear(Form::Lines, 8, 10, kWhite);
    ExpectNear(Form::Lines, 151, 10, kWhite);
    ExpectNear(Form::Lines, 80, 11, kBack);
    ExpectNear(Form::Lines, 150, 120, kWhite);
    ExpectNear(Form::Lines, 58, 70, kGreen);
    ExpectNear(Form::Lines, 108, 120, kGreen);
    ExpectNear(Form::Lines, 59, 70, kBack);

    // Text: the ink of each justification lies where it should, above the label.
    EXPECT_GT(Ink(Form::TextLeft, 4, 20, 56, 80), 40);
    EXPECT_EQ(Ink(Form::TextLeft, 100, 0, 60, 128), 0);
    EXPECT_GT(Ink(Form::TextCentre, 60, 20, 40, 80), 40);
    EXPECT_EQ(Ink(Form::TextCentre, 0, 0, 30, 128), 0);
    EXPECT_EQ(Ink(Form::TextCentre, 130, 0, 30, 128), 0);
    EXPECT_GT(Ink(Form::TextRight, 110, 20, 44, 80), 40);
    EXPECT_EQ(Ink(Form::TextRight, 0, 0, 60, 128), 0);
    // Word wrap: at least three lines of ink inside the 144-wide box.
    {
        int lines = 0;
        bool inLine = false;
        for (int y = 8; y < 128; ++y) {
            const bool ink = Ink(Form::WordWrap, 8, y, 144, 1) > 0;
            lines += ink && !inLine;
            inLine = ink;
        }
        EXPECT_GE(lines, 3);
        EXPECT_EQ(Ink(Form::WordWrap, 153, 0, 7, 128), 0);
        EXPECT_EQ(Ink(Form::WordWrap, 0, 0, 8, 128), 0);
    }
    // The Init group's picture, stretched: its first row, then the text on it.
    ExpectNear(Form::Loading, 10, 8, 0x141E5A);
    ExpectNear(Form::Loading, 7, 8, kBack);
    // Every cell carries its label at the bottom.
    for (int i = 0; i < static_cast<int>(Form::Count); ++i)
        EXPECT_GT(Ink(static_cast<Form>(i), 0, 132, 160, 18), 10) << platform::TestPatternApp::FormName(static_cast<Form>(i));
}

TEST_F(TestPatternDataTest, BrokenManifestReportsAndKeepsThePlainPattern) {
    mFolder.Dir().Write("properties/resources.xml",
                        "<resources>\n  <group id=\"Init\">\n    <image id=\"X\" path=\"images\\none.png\"/>\n"
                        "  </group>\n</resources>\n");
    ScopedEnv home("PYX_DATA_HOME", (mFolder.Dir().Path() + "/home").c_str());
    ScopedEnv script("PYX_SCRIPT", (mFolder.Dir().Path() + "/capture.txt").c_str());
    ASSERT_NO_FATAL_FAILURE(Run(false));
    const auto log = platform::GetMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, "Resource Error");
    EXPECT_NE(log[0].text.find("images\\none.png"), std::string::npos) << log[0].text;
    EXPECT_EQ(mA.At(0, 0), platform::TestPatternApp::PatternPixel(0, 0, 800, 600));
    EXPECT_EQ(mA.At(799, 599), platform::TestPatternApp::PatternPixel(799, 599, 800, 600));
}

}  // namespace
