#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../board/BoardTestPictures.h"
#include "game/meta/OffscreenImage.h"
#include "platform/MemoryImage.h"

namespace {

struct SideCase {
    float width, height;
    int wantWidth, wantHeight;
};

// Sides are truncated; what cannot be a side becomes 0 or the limit.
const SideCase kSides[] = {
    {4.9f, 2.2f, 4, 2},
    {0.0f, 3.0f, 0, 0},
    {-3.0f, 3.0f, 0, 0},
    {std::nanf(""), 3.0f, 0, 0},
    {3.0f, std::numeric_limits<float>::infinity(), 0, 0},
};

TEST(OffscreenImage, BlankSides) {
    for (const SideCase& c : kSides) {
        Sexy::MemoryImage image(7, 7);
        image.GetBits()[0] = 0xFFFFFFFFu;
        tg::MakeBlankImage(image, c.width, c.height);
        EXPECT_EQ(c.wantWidth, image.GetWidth()) << c.width << 'x' << c.height;
        if (c.wantWidth > 0) {
            EXPECT_EQ(c.wantHeight, image.GetHeight());
        }
        for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
            ASSERT_EQ(0u, image.GetBits()[i]);
    }
}

TEST(OffscreenImage, ColourAndGreyOfAStretchedPicture) {
    // A 1 × 1 opaque pixel stretched over 3 × 2: every pixel the same, the
    // grey one the mean of the channels.
    auto picture = board_test::Picture(1, 1, {0xFF306090u});
    Sexy::MemoryImage colour, grey;
    tg::MakeBlankImage(colour, 3, 2);
    tg::MakeBlankImage(grey, 3, 2);
    tg::DrawColourAndGrey(colour, grey, picture.get());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(0xFF306090u, colour.GetBits()[i]);
        EXPECT_EQ(0xFF606060u, grey.GetBits()[i]);
    }
    // No picture leaves both blank.
    tg::MakeBlankImage(colour, 3, 2);
    tg::DrawColourAndGrey(colour, grey, nullptr);
    EXPECT_EQ(0u, colour.GetBits()[0]);
}

}  // namespace
