#pragma once
// A small world for the god place tests: the pictures of three gods (and of
// one whose happy face is missing), a sky, a bubble and two amulets in a real
// resource manager, a god table naming them and the "god_place" constants,
// all undone again.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/CWidgetCreatorRegistry.h"
#include "framework/gui/GuiTestResources.h"
#include "game/board/BoardTestPictures.h"
#include "game/board/BoardTestSupport.h"
#include "game/meta/CGodPlace.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "support/TempDir.h"

namespace god_test {

using board_test::Picture;

// Gods are 10 x 8: an opaque body, one visible pixel per mood at (1, 1) and
// a grey hair pixel at (2, 2). The sky is 100 x 20, wider than the place.
constexpr int kGodW = 10;
constexpr int kGodH = 8;
constexpr uint32_t kBody = 0xFF102030u;
constexpr uint32_t kMoodPixels[3] = {0xFFAA0000u, 0xFF00AA00u, 0xFF0000AAu};
constexpr uint32_t kHairPixel = 0xFF808080u;
constexpr uint32_t kSky = 0xFF405060u;
constexpr uint32_t kBubble = 0xFFFFFF00u;
constexpr int kSkyW = 100;

// Names in byte order A, B, C; GOD_NONE has no colour and GOD_A's second row
// repeats a name.
const char kGods[] =
    "<?xml version=\"1.0\"?>\n<data>\n"
    "  <god images=\"GOD_C\" hair_colors=\"#255 200 0 0,#255 0 200 0,#255 0 0 200\"/>\n"
    "  <god images=\"GOD_A\" hair_colors=\"#255 10 20 30;#128 40 50 60\"/>\n"
    "  <god images=\"GOD_B\" hair_colors=\"#255 90 80 70\"/>\n"
    "  <god images=\"GOD_NONE\" hair_colors=\"255 1 2 3\"/>\n"
    "  <god images=\"GOD_A\" hair_colors=\"#1 1 1 1\"/>\n"
    "</data>\n";

// The place at (10, 20), 40 x 30, its bubble and amulet top right.
const char kTemplate[] =
    "<god_place x='10' y='20' width='40' height='30' bubble_period='5000' bubble_show_time='1000' "
    "skyimage='IMAGE_T_SKY'>"
    "<image_widget id='bubble' image='IMAGE_T_BUBBLE' x='30' y='0'/>"
    "<image_widget id='amulet' image='IMAGE_T_AMULET' x='32' y='2'/>"
    "</god_place>";

inline std::vector<uint32_t> OnePixel(int w, int h, int x, int y, uint32_t colour) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h), 0u);
    pixels[static_cast<size_t>(y * w + x)] = colour;
    return pixels;
}

inline void LoadGodConstants(const std::string& flash = "30", const std::string& speed = "20") {
    board_test::LoadConstants("god_place", {{"dark", "50"},
                                            {"flash", flash},
                                            {"aflashperiod", "2000"},
                                            {"bflashperiod", "500"},
                                            {"satchangespeed", speed},
                                            {"highlight_color", "255 200 100 50"}});
}

inline std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const platform::MessageBoxRecord& r : platform::GetMessageBoxLog())
        texts.push_back(r.caption + ": " + r.text);
    return texts;
}

inline uint32_t At(const Sexy::Image& image, int x, int y) {
    return image.GetBits()[y * image.GetWidth() + x];
}

class GodWorld {
public:
    GodWorld()
        : mBody(Picture(kGodW, kGodH, {kBody})),
          mAngry(Picture(kGodW, kGodH, OnePixel(kGodW, kGodH, 1, 1, kMoodPixels[0]))),
          mNormal(Picture(kGodW, kGodH, OnePixel(kGodW, kGodH, 1, 1, kMoodPixels[1]))),
          mHappy(Picture(kGodW, kGodH, OnePixel(kGodW, kGodH, 1, 1, kMoodPixels[2]))),
          mHair(Picture(kGodW, kGodH, OnePixel(kGodW, kGodH, 2, 2, kHairPixel))),
          mSky(Picture(kSkyW, 20, {kSky})),
          mBubble(Picture(8, 6, {kBubble})),
          mAmulet(Picture(12, 12, {0xFF00FFFFu})),
          mBigAmulet(Picture(24, 24, {0xFFFF00FFu})),
          mResources(Pictures()) {
        kv::gui::RegisterStandardWidgetCreators();
        tg::CGodPlace::ResetGods();
        tg::CGodPlace::LoadGods(mDir.Write("gods.xml", kGods));
        LoadGodConstants();
        platform::ClearMessageBoxLog();
    }
    ~GodWorld() {
        tg::CGodPlace::ResetGods();
        LoadGodConstants();
        platform::ClearMessageBoxLog();
    }
    GodWorld(const GodWorld&) = delete;
    GodWorld& operator=(const GodWorld&) = delete;

    testing_support::TempDir& Dir() { return mDir; }
    gui_test::Resources& Resources() { return mResources; }

private:
    std::vector<gui_test::Resources::Picture> Pictures() const {
        std::vector<gui_test::Resources::Picture> pictures = {
            {"IMAGE_T_SKY", mSky.get(), ""},
            {"IMAGE_T_BUBBLE", mBubble.get(), ""},
            {"IMAGE_T_AMULET", mAmulet.get(), ""},
            {"IMAGE_T_BIG_AMULET", mBigAmulet.get(), ""},
        };
        for (const char* god : {"GOD_A", "GOD_B", "GOD_C", "GOD_D"}) {
            const std::string name = god;
            pictures.push_back({name + "_body", mBody.get(), ""});
            pictures.push_back({name + "_hair", mHair.get(), ""});
            pictures.push_back({name + "_angry", mAngry.get(), ""});
            pictures.push_back({name + "_normal", mNormal.get(), ""});
            if (name != "GOD_D")
                pictures.push_back({name + "_happy", mHappy.get(), ""});
        }
        return pictures;
    }

    testing_support::TempDir mDir;
    std::unique_ptr<Sexy::MemoryImage> mBody, mAngry, mNormal, mHappy, mHair, mSky, mBubble, mAmulet,
        mBigAmulet;
    gui_test::Resources mResources;
};

// Counts the danger sounds instead of playing them; throws from the sound
// when asked to, as a broken sound device would.
class CCountingGodPlace : public tg::CGodPlace {
public:
    using CGodPlace::CGodPlace;
    int sounds = 0;
    bool fail = false;

protected:
    void PlayDangerSound() override {
        ++sounds;
        if (fail)
            throw std::runtime_error("no sound device");
    }
};

inline void Tick(tg::CGodPlace& place, int updates, float dt = 10) {
    for (int i = 0; i < updates; ++i)
        place.Update(dt);
}

}  // namespace god_test
