#pragma once
// A small world for the amulet bar's tests: a back picture and an amulet
// picture in a real resource manager, the bar's constants, a template of a
// place and the colours the bar's pixels take.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../board/BoardTestPictures.h"
#include "../board/BoardTestSupport.h"
#include "framework/gui/GuiTestResources.h"
#include "game/meta/CAmulet.h"
#include "game/meta/CAmuletPlace.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"

namespace amulet_test {

// The back picture is one pixel, stretched over the bar. The amulet's is
// the bar's size: its left half opaque red, its right half clear, so that
// the back shows through there.
constexpr uint32_t kBack = 0xFF306090u;
constexpr uint32_t kGreyBack = 0xFF606060u;  // (0x30 + 0x60 + 0x90) / 3
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreyRed = 0xFF555555u;  // 0xFF / 3
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The place at (10, 20); the bar 4 x 8 at (2, 3) inside it, so at 12..15,
// 23..30 on the screen.
constexpr int kBarW = 4;
constexpr int kBarH = 8;
constexpr int kScreenX = 12;
constexpr int kScreenY = 23;

constexpr const char* kTemplate =
    "<amulet x='10' y='20' width='20' height='40' amuletx='2' amulety='3' amuletwidth='4' amuletheight='8' "
    "backimage='IMAGE_T_BACK'/>";

inline std::vector<uint32_t> HalfRed() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kBarH; ++y)
        for (int x = 0; x < kBarW; ++x)
            pixels.push_back(x < kBarW / 2 ? kRed : 0u);
    return pixels;
}

// Score value 100.
inline tg::CAmulet Ankh() { return tg::CAmulet(30, 100, 5, "ankh", "IMAGE_T_AMULET"); }

// Seconds to rise, seconds to drain, the fade-in's scale.
inline void LoadBarConstants(const std::string& up, const std::string& down, const std::string& show) {
    board_test::LoadConstants(tg::CAmuletPlace::kConstantsGroup,
                              {{"score_up_speed", up}, {"score_down_speed", down}, {"show_time", show}});
}

class AmuletWorld {
public:
    AmuletWorld() {
        LoadBarConstants("2", "1", "1000");
        platform::ClearMessageBoxLog();
    }
    ~AmuletWorld() {
        LoadBarConstants("2", "1", "1000");
        platform::ClearMessageBoxLog();
    }
    AmuletWorld(const AmuletWorld&) = delete;
    AmuletWorld& operator=(const AmuletWorld&) = delete;

    boost::shared_ptr<tg::CAmuletPlace> Make(const std::string& body = kTemplate) {
        return boost::make_shared<tg::CAmuletPlace>(mTemplates.Get(body, "amulet"));
    }

private:
    std::unique_ptr<Sexy::MemoryImage> mBack = board_test::Picture(1, 1, {kBack});
    std::unique_ptr<Sexy::MemoryImage> mAmulet = board_test::Picture(kBarW, kBarH, HalfRed());
    gui_test::Resources mResources{
        {{"IMAGE_T_BACK", mBack.get(), ""}, {"IMAGE_T_AMULET", mAmulet.get(), ""}}};
    board_test::Templates mTemplates;
};

// Updates of 10 ms, one framework tick each.
inline void Tick(tg::CAmuletPlace& place, int ticks) {
    for (int i = 0; i < ticks; ++i)
        place.Update(10);
}

}  // namespace amulet_test
