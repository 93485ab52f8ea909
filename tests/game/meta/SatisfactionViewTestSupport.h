#pragma once
// A small world for the satisfaction gauge's tests: its five pictures in a
// real resource manager, its constants, a template and a view built from it.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/gui/GuiTestResources.h"
#include "game/board/BoardTestPictures.h"
#include "game/board/BoardTestSupport.h"
#include "game/meta/CSatisfactionView.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"

namespace satisfaction_test {

using Constants = std::vector<std::pair<std::string, std::string>>;

// Follows at 50 a second; glows from 80; blinks up to 20, every 1000 ms
// there and every 200 ms at 0; breathes 40 deep every 1000 ms.
inline const Constants& StandardConstants() {
    static const Constants constants = {
        {"satchangespeed", "50"}, {"glowsatisfaction", "80"}, {"flashsatisfaction", "20"},
        {"aflashperiod", "1000"}, {"bflashperiod", "200"},    {"alphavar", "40"},
        {"glow_period", "1000"},
    };
    return constants;
}

inline void LoadConstants(const Constants& constants) {
    board_test::LoadConstants("satisfaction", constants);
}

// Opaque colours, each part its own.
constexpr uint32_t kBlue = 0xFF0000C0u;
constexpr uint32_t kRed = 0xFFC00000u;
constexpr uint32_t kBack = 0xFF606060u;
constexpr uint32_t kSlider = 0xFF202020u;
constexpr uint32_t kGlow = 0xFF101010u;
constexpr uint32_t kBackground = 0xFF000000u;

// The view at (5, 7); the track from 100 to 300; the bars (300 x 6) at
// (3, 2); the back panel one row high at the view's top; a slider 20 x 8;
// a glow 30 x 30.
constexpr const char* kTemplate =
    "<satisfaction_view x='5' y='7' width='400' height='40' left='100' right='300' "
    "back_image='IMAGE_S_BACK' slider_image='IMAGE_S_SLIDER' glow_image='IMAGE_S_GLOW' "
    "blue_image='IMAGE_S_BLUE' red_image='IMAGE_S_RED' stripex='3' stripey='2'/>";

class World {
public:
    World() {
        platform::ClearMessageBoxLog();
        LoadConstants(StandardConstants());
    }
    ~World() {
        LoadConstants(StandardConstants());
        platform::ClearMessageBoxLog();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const kv::gui::CLoader::CTemplate* Template(const std::string& body, const std::string& name) {
        return mTemplates.Get(body, name);
    }
    boost::shared_ptr<tg::CSatisfactionView> Make(const std::string& body = kTemplate) {
        return boost::make_shared<tg::CSatisfactionView>(Template(body, "satisfaction_view"));
    }

private:
    std::unique_ptr<Sexy::MemoryImage> mBack = board_test::Picture(400, 1, {kBack});
    std::unique_ptr<Sexy::MemoryImage> mSlider = board_test::Picture(20, 8, {kSlider});
    std::unique_ptr<Sexy::MemoryImage> mGlow = board_test::Picture(30, 30, {kGlow});
    std::unique_ptr<Sexy::MemoryImage> mBlue = board_test::Picture(300, 6, {kBlue});
    std::unique_ptr<Sexy::MemoryImage> mRed = board_test::Picture(300, 6, {kRed});
    gui_test::Resources mResources{{{"IMAGE_S_BACK", mBack.get(), ""},
                                    {"IMAGE_S_SLIDER", mSlider.get(), ""},
                                    {"IMAGE_S_GLOW", mGlow.get(), ""},
                                    {"IMAGE_S_BLUE", mBlue.get(), ""},
                                    {"IMAGE_S_RED", mRed.get(), ""}}};
    board_test::Templates mTemplates;
};

inline void Advance(tg::CSatisfactionView& view, int ticks, float dt = 10) {
    for (int i = 0; i < ticks; ++i)
        view.Update(dt);
}

// Into the shown mode at value, by a roll of no length.
inline void ShowAt(tg::CSatisfactionView& view, float value) {
    view.SetSatisfaction(value, true);
    view.ShowSatisfaction(0, value);
    view.Update(10);
}

inline int Alpha(const kv::gui::CImageWidget& part) { return part.GetImage().GetColor().mAlpha; }

// The view drawn onto an opaque black picture.
inline std::unique_ptr<Sexy::MemoryImage> Render(tg::CSatisfactionView& view, int w = 420, int h = 50) {
    auto target = board_test::Picture(w, h, {kBackground});
    Sexy::Graphics g(target.get());
    view.Draw(&g);
    return target;
}

inline uint32_t At(const Sexy::Image& image, int x, int y) {
    return image.GetBits()[y * image.GetWidth() + x];
}

inline std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const platform::MessageBoxRecord& r : platform::GetMessageBoxLog())
        texts.push_back(r.caption + ": " + r.text);
    return texts;
}

}  // namespace satisfaction_test
