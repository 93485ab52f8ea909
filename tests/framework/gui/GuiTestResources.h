#pragma once
// Small pictures and a real resource manager for the toolkit's tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/ResourceManagerPointer.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "platform/ResourceManager.h"
#include "support/TempDir.h"

namespace gui_test {

// A one-row strip of `cols` cels of celW x h pixels, cel c filled with
// colours[c] (0xAARRGGBB) except for a marker pixel 0xFF000000 + c at its top left.
inline std::unique_ptr<Sexy::MemoryImage> MakeStrip(int cols, int celW, int h,
                                                    const std::vector<uint32_t>& colours) {
    auto image = std::make_unique<Sexy::MemoryImage>(cols * celW, h);
    image->mNumCols = cols;
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < cols * celW; ++x) {
            const int c = x / celW;
            bits[y * cols * celW + x] = (x % celW == 0 && y == 0) ? 0xFF000000u + static_cast<uint32_t>(c)
                                                                  : colours[static_cast<size_t>(c) % colours.size()];
        }
    return image;
}

// Distinct opaque colours, one per pixel, so any misplaced pixel shows.
inline std::unique_ptr<Sexy::MemoryImage> MakeGradient(int w, int h) {
    auto image = std::make_unique<Sexy::MemoryImage>(w, h);
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[y * w + x] = 0xFF000000u | static_cast<uint32_t>((x * 6) << 16) |
                              static_cast<uint32_t>((y * 11) << 8) | 0x40u;
    return image;
}

inline void SetAnimation(Sexy::Image& image, int type, int cels, int delay,
                         std::vector<int> perFrame = {}, std::vector<int> frameMap = {}) {
    auto anim = std::make_unique<Sexy::AnimInfo>();
    anim->mAnimType = type;
    anim->mFrameDelay = delay;
    anim->mPerFrameDelay = std::move(perFrame);
    anim->mFrameMap = std::move(frameMap);
    anim->Compute(cels);
    image.SetAnimInfo(std::move(anim));
}

inline uint32_t Pixel(Sexy::Image& image, int x, int y) {
    return image.GetBits()[y * image.GetWidth() + x];
}

// A resource manager over pictures written to a temporary folder, installed
// as the toolkit's g_ResourceManager for the object's lifetime.
class Resources {
public:
    struct Picture {
        std::string id;
        const Sexy::Image* image;
        std::string extra;  // further manifest attributes, e.g. cols="4" anim="loop"
    };

    Resources(const std::vector<Picture>& pictures, bool withFont = false) {
        std::string manifest = "<resources>\n  <group id=\"Test\">\n";
        for (const Picture& p : pictures) {
            const std::string path = mDir / (p.id + ".png");
            std::string error;
            EXPECT_TRUE(platform::WritePng(*p.image, path, &error)) << error;
            manifest += "    <image id=\"" + p.id + "\" path=\"" + path + "\" " + p.extra + "/>\n";
        }
        if (withFont)
            manifest += "    <font id=\"FONT_TEST\" path=\"" + testing_support::SourceDir() +
                        "/data/fonts/DejaVuSans.ttf\" size=\"16\"/>\n";
        manifest += "  </group>\n</resources>\n";
        const std::string file = mDir.Write("resources.xml", manifest);
        EXPECT_TRUE(mManager.ParseResourcesFile(file)) << mManager.GetErrorText();
        EXPECT_TRUE(mManager.LoadResources("Test")) << mManager.GetErrorText();
        kv::gui::g_ResourceManager = &mManager;
    }
    ~Resources() { kv::gui::g_ResourceManager = nullptr; }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    Sexy::ResourceManager& Manager() { return mManager; }

private:
    testing_support::TempDir mDir;
    Sexy::ResourceManager mManager;
};

}  // namespace gui_test
