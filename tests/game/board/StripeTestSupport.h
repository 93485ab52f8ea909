#pragma once
// A small world for the stripe, hole and bonus tests: pictures in a real
// resource manager, a shape table, a stripe table and a bonus table naming
// them, all undone again.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BoardTestPictures.h"
#include "framework/gui/GuiTestResources.h"
#include "game/board/CBonus.h"
#include "game/board/CStripe.h"
#include "game/board/ShapeImageCache.h"
#include "game/board/ShapeLoader.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "support/TempDir.h"

namespace stripe_test {

using board_test::Picture;

// Parts of 8 x 4; the mask of shape 1 covers the left half of a part, the
// mask of shape 2 is smaller than a part; shape 1 has a hole picture with
// one visible pixel at (3, 1) and a border; shape 3 names a border nobody
// has; shape 4 names nothing.
constexpr int kPartW = 8;
constexpr int kPartH = 4;
constexpr uint32_t kPartA = 0xFF102030u;
constexpr uint32_t kPartB = 0xFF405060u;
constexpr uint32_t kHolePixel = 0xFFAA0000u;
constexpr uint32_t kGlyph0 = 0xFF00FF00u;
constexpr uint32_t kGlyph1 = 0xFF0000FFu;

const char kShapes[] =
    "<?xml version=\"1.0\"?>\n<data>\n"
    "  <shape id=\"1\" image=\"IMAGE_T_SHAPE\" hole=\"IMAGE_T_HOLE\" border=\"IMAGE_T_BORDER\" "
    "mask=\"IMAGE_T_MASK\"/>\n"
    "  <shape id=\"2\" image=\"IMAGE_T_SHAPE\" mask=\"IMAGE_T_SMALL_MASK\"/>\n"
    "  <shape id=\"3\" image=\"IMAGE_T_SHAPE\" border=\"IMAGE_T_NOBODY\"/>\n"
    "  <shape id=\"4\"/>\n"
    "</data>\n";

const char kStripes[] =
    "<?xml version=\"1.0\"?>\n<data>\n"
    "  <stripe_part image=\"IMAGE_T_PART_A\"/>\n"
    "  <stripe_part image=\"IMAGE_T_NOBODY\"/>\n"
    "  <stripe_part image=\"IMAGE_T_PART_B\"/>\n"
    "  <stripe_hyeroglyphics image=\"IMAGE_T_GLYPHS\" split=\"-2\" number=\"2\" offset=\"1\"/>\n"
    "</data>\n";

const char kBonuses[] =
    "<?xml version=\"1.0\"?>\n<data>\n"
    "  <bonus_glow image=\"IMAGE_T_GLOW\" min_rot_speed=\"60\" max_rot_speed=\"180\" min_scale=\"0.4\""
    " max_scale=\"0.7\" scale_period=\"3000\"/>\n"
    "  <bonus id=\"coins\" image=\"IMAGE_T_BONUS\"/>\n"
    "  <bonus id=\"wide\" image=\"IMAGE_T_WIDE_BONUS\"/>\n"
    "  <bonus id=\"coins\" image=\"IMAGE_T_WIDE_BONUS\"/>\n"
    "</data>\n";

inline std::vector<uint32_t> LeftHalf(int w, int h, uint32_t left, uint32_t right) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(x < w / 2 ? left : right);
    return pixels;
}

inline std::vector<uint32_t> OnePixel(int w, int h, int x, int y, uint32_t colour) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h), 0u);
    pixels[static_cast<size_t>(y * w + x)] = colour;
    return pixels;
}

class StripeWorld {
public:
    explicit StripeWorld(const std::string& stripes = kStripes)
        : mPartA(Picture(kPartW, kPartH, {kPartA})),
          mPartB(Picture(kPartW, kPartH, {kPartB})),
          mPart64(Picture(64, 64, {0xFF808080u})),
          mMask(Picture(kPartW, kPartH, LeftHalf(kPartW, kPartH, 0xFFFFFFFFu, 0x00FFFFFFu))),
          mSmallMask(Picture(4, 2, {0xFFFFFFFFu})),
          mHole(Picture(kPartW, kPartH, OnePixel(kPartW, kPartH, 3, 1, kHolePixel))),
          mBorder(Picture(kPartW, kPartH, OnePixel(kPartW, kPartH, 6, 3, 0xFF112233u))),
          mShape(Picture(4, 2, {0xFF808080u, 0xFFFFFFFFu, 0x00000000u, 0xFF404040u})),
          mGlyphs(Picture(4, 1, {kGlyph0, kGlyph0, kGlyph1, kGlyph1})),
          mGlow(Picture(16, 16, {0xFF202020u})),
          mBonus(Picture(10, 6, {0xFF3060C0u})),
          mWideBonus(Picture(20, 4, {0xFFC06030u})),
          mResources({{"IMAGE_T_PART_A", mPartA.get(), ""},
                      {"IMAGE_T_PART_B", mPartB.get(), ""},
                      {"IMAGE_T_PART_64", mPart64.get(), ""},
                      {"IMAGE_T_MASK", mMask.get(), ""},
                      {"IMAGE_T_SMALL_MASK", mSmallMask.get(), ""},
                      {"IMAGE_T_HOLE", mHole.get(), ""},
                      {"IMAGE_T_BORDER", mBorder.get(), ""},
                      {"IMAGE_T_SHAPE", mShape.get(), ""},
                      {"IMAGE_T_GLYPHS", mGlyphs.get(), ""},
                      {"IMAGE_T_GLOW", mGlow.get(), ""},
                      {"IMAGE_T_BONUS", mBonus.get(), ""},
                      {"IMAGE_T_WIDE_BONUS", mWideBonus.get(), ""}}) {
        Reset();
        tg::ShapeLoader_LoadShapes(mDir.Write("shapes.xml", kShapes));
        tg::CStripe::LoadStripes(mDir.Write("stripes.xml", stripes));
        tg::CBonus::LoadBonuses(mDir.Write("bonuses.xml", kBonuses));
        platform::ClearMessageBoxLog();
    }
    ~StripeWorld() {
        Reset();
        platform::ClearMessageBoxLog();
    }
    StripeWorld(const StripeWorld&) = delete;
    StripeWorld& operator=(const StripeWorld&) = delete;

    testing_support::TempDir& Dir() { return mDir; }

    static void Reset() {
        tg::ShapeLoader_Reset();
        tg::PurgeShapes();
        tg::CStripe::ResetStripes();
        tg::CBonus::ResetBonuses();
    }

private:
    testing_support::TempDir mDir;
    std::unique_ptr<Sexy::MemoryImage> mPartA, mPartB, mPart64, mMask, mSmallMask, mHole, mBorder, mShape,
        mGlyphs, mGlow, mBonus, mWideBonus;
    gui_test::Resources mResources;
};

inline std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const platform::MessageBoxRecord& r : platform::GetMessageBoxLog())
        texts.push_back(r.caption + ": " + r.text);
    return texts;
}

inline uint32_t At(const Sexy::Image& image, int x, int y) {
    return image.GetBits()[y * image.GetWidth() + x];
}

// The widget drawn into a fresh transparent picture.
template <class Widget>
std::unique_ptr<Sexy::MemoryImage> Render(Widget& widget, int w, int h) {
    auto target = std::make_unique<Sexy::MemoryImage>(w, h);
    Sexy::Graphics g(target.get());
    widget.Draw(&g);
    return target;
}

}  // namespace stripe_test
