#include <gtest/gtest.h>

#include <memory>

#include "ShapeTestSupport.h"
#include "game/board/ShapeTint.h"
#include "platform/Color.h"
#include "platform/MemoryImage.h"

using shape_test::Argb;

namespace {

struct HslCase {
    int r, g, b;
    int h, s, l;
};

// Pure red lands on hue 255; grey has neither hue nor saturation.
const HslCase kHslCases[] = {
    {255, 0, 0, 255, 255, 127},
    {128, 64, 32, 14, 153, 80},
    {0, 255, 0, 85, 255, 127},
    {0, 0, 255, 170, 255, 127},
    {128, 128, 128, 0, 0, 128},
    {255, 255, 255, 0, 0, 255},
    {0, 0, 0, 0, 0, 0},
    {200, 100, 50, 14, 153, 125},
    // Out-of-range components count as the nearest end, never as a divisor
    // of 0: (300, -5, 0) reads as pure red.
    {300, -5, 0, 255, 255, 127},
    {-1000, -1000, 512, 170, 255, 127},
};

TEST(ShapeTint, RgbToHslTable) {
    for (const HslCase& c : kHslCases) {
        const tg::CHsl hsl = tg::RgbToHsl(c.r, c.g, c.b);
        EXPECT_EQ(c.h, hsl.h) << c.r << ',' << c.g << ',' << c.b;
        EXPECT_EQ(c.s, hsl.s) << c.r << ',' << c.g << ',' << c.b;
        EXPECT_EQ(c.l, hsl.l) << c.r << ',' << c.g << ',' << c.b;
    }
}

struct TintCase {
    Sexy::Color colour;
    uint32_t from, to;
};

// The pixels of the shape picture (black, white, grey, (200, 100, 50),
// half-transparent grey, transparent, (10, 20, 30), (128, 64, 32)) tinted.
const TintCase kTintCases[] = {
    {Sexy::Color(255, 0, 0), 0xFF000000u, 0xFF000000u},
    {Sexy::Color(255, 0, 0), 0xFFFFFFFFu, 0xFFFFFFFFu},
    {Sexy::Color(255, 0, 0), 0xFF808080u, Argb(255, 255, 1, 3)},
    {Sexy::Color(255, 0, 0), 0xFFC86432u, Argb(255, 250, 0, 2)},
    // Alpha stays whatever the colour's alpha.
    {Sexy::Color(255, 0, 0, 7), 0x80808080u, Argb(0x80, 255, 1, 3)},
    {Sexy::Color(255, 0, 0), 0x00000000u, 0x00000000u},
    {Sexy::Color(128, 64, 32), 0xFF808080u, Argb(255, 205, 101, 51)},
    // Without saturation every pixel becomes a grey of its own lightness.
    {Sexy::Color(255, 255, 255), 0xFFC86432u, Argb(255, 125, 125, 125)},
    {Sexy::Color(0, 0, 0), 0xFFC86432u, Argb(255, 125, 125, 125)},
    {Sexy::Color(0, 0, 0), 0xFF0A141Eu, Argb(255, 20, 20, 20)},
};

TEST(ShapeTint, TintTable) {
    for (const TintCase& c : kTintCases) {
        auto source = shape_test::Picture(1, 1, {c.from});
        std::unique_ptr<Sexy::MemoryImage> tinted(tg::TintImage(source.get(), c.colour));
        ASSERT_TRUE(tinted);
        EXPECT_EQ(c.to, tinted->GetBits()[0]) << std::hex << c.from << " by " << std::dec << c.colour.mRed
                                              << ',' << c.colour.mGreen << ',' << c.colour.mBlue;
        EXPECT_EQ(c.from, source->GetBits()[0]) << "the source stays as it was";
    }
}

TEST(ShapeTint, ATintKeepsTheSizeAndRefusesNothingToCopy) {
    auto source = shape_test::Picture(4, 2, shape_test::kShapePixels);
    std::unique_ptr<Sexy::MemoryImage> tinted(tg::TintImage(source.get(), Sexy::Color(0, 255, 0)));
    ASSERT_TRUE(tinted);
    EXPECT_EQ(4, tinted->GetWidth());
    EXPECT_EQ(2, tinted->GetHeight());
    EXPECT_EQ(nullptr, tg::TintImage(nullptr, Sexy::Color(0, 255, 0)));
    Sexy::MemoryImage empty;
    EXPECT_EQ(nullptr, tg::TintImage(&empty, Sexy::Color(0, 255, 0)));
}

}  // namespace
