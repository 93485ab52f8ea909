#pragma once
// A small world for the shape tests: pictures in a real resource manager,
// a shape table naming them and the fill-shape settings, all undone again.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BoardTestPictures.h"
#include "framework/gui/GuiTestResources.h"
#include "game/app/CConstantsRegistry.h"
#include "game/board/CFillShape.h"
#include "game/board/ShapeImageCache.h"
#include "game/board/ShapeLoader.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "support/TempDir.h"

namespace shape_test {

using board_test::Picture;

// Black, white, grey, (200, 100, 50), half-transparent grey, transparent,
// (10, 20, 30) and (128, 64, 32).
const std::vector<uint32_t> kShapePixels = {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFFC86432u,
                                            0x80808080u, 0x00000000u, 0xFF0A141Eu, 0xFF804020u};

inline std::vector<uint32_t> OneVisiblePixel(int w, int h, int x, int y) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h), 0u);
    pixels[static_cast<size_t>(y * w + x)] = 0xFFFFFFFFu;
    return pixels;
}

// The table: shape 1 has a picture of 4 x 2 and a mask with one visible
// pixel, shape 2 a plain 3 x 3 picture and an empty mask, shape 3 names a
// picture nobody has, shape 4 names none.
const char kTable[] =
    "<?xml version=\"1.0\"?>\n<data>\n"
    "  <shape id=\"1\" image=\"IMAGE_T_SHAPE\" hole=\"IMAGE_T_HOLE\" border=\"IMAGE_T_BORDER\" "
    "mask=\"IMAGE_T_MASK\"/>\n"
    "  <shape id=\"2\" image=\"IMAGE_T_SHAPE2\" mask=\"IMAGE_T_EMPTY_MASK\"/>\n"
    "  <shape id=\"3\" image=\"IMAGE_T_NOBODY\"/>\n"
    "  <shape id=\"4\"/>\n"
    "</data>\n";

class ShapeWorld {
public:
    explicit ShapeWorld(bool withFillArt = true)
        : mShape(Picture(4, 2, kShapePixels)),
          mShape2(Picture(3, 3, {0xFF606060u})),
          mMask(Picture(8, 4, OneVisiblePixel(8, 4, 5, 2))),
          mEmptyMask(Picture(4, 4, {0x00FFFFFFu})),
          mScepter(Picture(6, 10, {0xFFC0A040u})),
          mGem(Picture(4, 4, {0xFFFFFFFFu})),
          mResources({{"IMAGE_T_SHAPE", mShape.get(), ""},
                      {"IMAGE_T_SHAPE2", mShape2.get(), ""},
                      {"IMAGE_T_MASK", mMask.get(), ""},
                      {"IMAGE_T_EMPTY_MASK", mEmptyMask.get(), ""},
                      {"IMAGE_T_SCEPTER", mScepter.get(), ""},
                      {"IMAGE_T_GEM", mGem.get(), ""}}) {
        Reset();
        tg::ShapeLoader_LoadShapes(mDir.Write("shapes.xml", kTable));
        if (withFillArt)
            SetFillArt("IMAGE_T_SCEPTER", "90", "IMAGE_T_GEM");
        platform::ClearMessageBoxLog();
    }
    ~ShapeWorld() {
        Reset();
        SetFillArt("", "", "");
        platform::ClearMessageBoxLog();
    }
    ShapeWorld(const ShapeWorld&) = delete;
    ShapeWorld& operator=(const ShapeWorld&) = delete;

    static void SetFillArt(const std::string& scepter, const std::string& angle, const std::string& gem) {
        tg::CConstantsRegistry::Group& group = tg::constants_registry().GetGroup("fill_shape");
        group["scepter_image"] = scepter;
        group["scepter_angle"] = angle;
        group["sceptergem_image"] = gem;
        tg::ReadFillShapeSettings();
    }

    static void Reset() {
        tg::ShapeLoader_Reset();
        tg::PurgeShapes();
        tg::ResetFillShapeSettings();
    }

    std::string Write(const std::string& name, const std::string& content) {
        return mDir.Write(name, content);
    }
    Sexy::Image* Resource(const std::string& id) { return mResources.Manager().GetImage(id); }

private:
    testing_support::TempDir mDir;
    std::unique_ptr<Sexy::MemoryImage> mShape, mShape2, mMask, mEmptyMask, mScepter, mGem;
    gui_test::Resources mResources;
};

// The texts of the message boxes shown so far.
inline std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const platform::MessageBoxRecord& box : platform::GetMessageBoxLog())
        texts.push_back(box.caption + ": " + box.text);
    return texts;
}

// What a widget draws into a cleared picture of w x h.
template <class Widget>
std::vector<uint32_t> DrawnPixels(Widget& widget, int w = 32, int h = 32) {
    Sexy::MemoryImage frame(w, h);
    {
        Sexy::Graphics g(&frame);
        widget.Draw(&g);
    }
    const uint32_t* bits = frame.GetBits();
    return std::vector<uint32_t>(bits, bits + w * h);
}

inline uint32_t Argb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

}  // namespace shape_test
