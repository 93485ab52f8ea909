#pragma once
// A small world for the shop button and layer tests: pictures in a real
// resource manager, templates, and a parent that records the actions its
// children raise.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../board/BoardTestPictures.h"
#include "../board/BoardTestSupport.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/GuiTestResources.h"
#include "game/meta/CShopButton.h"
#include "platform/MemoryImage.h"

namespace shop_test {

// State pictures of 20 x 10, one colour each; a strip of five 10 x 10 cells
// in the same colours; a strip too narrow for five cells; a front picture of
// four colours.
constexpr uint32_t kStateColours[tg::CShopButton::kStateCount] = {0xFF100000u, 0xFF200000u, 0xFF300000u,
                                                                  0xFF400000u, 0xFF500000u};
constexpr const char* kFiveIds = "IMAGE_T_S0 IMAGE_T_S1 IMAGE_T_S2 IMAGE_T_S3 IMAGE_T_S4";

inline std::vector<uint32_t> StripPixels() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 50; ++x)
            pixels.push_back(kStateColours[x / 10]);
    return pixels;
}

// Records "action@source id" for every action its children raise.
class CRecorder : public kv::gui::CWidgetComposition {
public:
    CRecorder() : CWidgetComposition("parent", 1) {}
    void OnAction(const std::string& action, kv::gui::CBaseWidget* source) override {
        mActions.push_back(action + "@" + (source ? source->GetId() : std::string("nil")));
    }
    // The actions so far, joined by blanks; the record starts again.
    std::string Take() {
        std::string joined;
        for (const std::string& a : mActions)
            joined += (joined.empty() ? "" : " ") + a;
        mActions.clear();
        return joined;
    }

private:
    std::vector<std::string> mActions;
};

class ShopWorld {
public:
    boost::shared_ptr<tg::CShopButton> Make(const std::string& attributes) {
        return boost::make_shared<tg::CShopButton>(mTemplates.Get("<b " + attributes + "/>", "b"));
    }
    board_test::Templates& Templates() { return mTemplates; }

private:
    std::vector<std::unique_ptr<Sexy::MemoryImage>> mStates = [] {
        std::vector<std::unique_ptr<Sexy::MemoryImage>> states;
        for (uint32_t colour : kStateColours)
            states.push_back(board_test::Picture(20, 10, {colour}));
        return states;
    }();
    std::unique_ptr<Sexy::MemoryImage> mStrip = board_test::Picture(50, 10, StripPixels());
    std::unique_ptr<Sexy::MemoryImage> mNarrow = board_test::Picture(3, 10, {0xFF777777u});
    std::unique_ptr<Sexy::MemoryImage> mFront =
        board_test::Picture(4, 2, {0xFF306090u, 0xFFC08040u, 0xFF00FF00u, 0xFF2040F0u});
    gui_test::Resources mResources{{{"IMAGE_T_S0", mStates[0].get(), ""},
                                    {"IMAGE_T_S1", mStates[1].get(), ""},
                                    {"IMAGE_T_S2", mStates[2].get(), ""},
                                    {"IMAGE_T_S3", mStates[3].get(), ""},
                                    {"IMAGE_T_S4", mStates[4].get(), ""},
                                    {"IMAGE_T_STRIP", mStrip.get(), ""},
                                    {"IMAGE_T_NARROW", mNarrow.get(), ""},
                                    {"IMAGE_T_FRONT", mFront.get(), ""}}};
    board_test::Templates mTemplates;
};

// The index of the one visible state picture; -1 for none or several.
inline int ShownImage(const tg::CShopButton& button) {
    int shown = -1;
    for (int i = 0; i < tg::CShopButton::kStateCount; ++i) {
        const auto image = button.GetStateImage(i);
        if (image && image->IsVisible()) {
            if (shown != -1)
                return -1;
            shown = i;
        }
    }
    return shown;
}

}  // namespace shop_test
