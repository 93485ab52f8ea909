// The shipped data's tables against its manifest: every picture a table
// names is loaded once the game has loaded, at the size its widget needs.
// A missing picture draws nothing and shows no message, so a mistyped id or
// a picture of the wrong size would otherwise go unnoticed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "game/app/CSceneLoader.h"
#include "game/meta/CAmulet.h"
#include "game/meta/CBonusWindow.h"
#include "game/meta/CGodPlace.h"
#include "platform/Image.h"
#include "platform/MessageBox.h"
#include "platform/ResourceManager.h"

namespace {

class ShippedPictures : public app_test::InProcessApp {
protected:
    void SetUp() override {
        tg::CAmulet::ResetAmulets();  // a second load of the table would report duplicates
        Start(app_test::GameDataDir());
        ASSERT_FALSE(app->mShutdown);
        StepUntilLoaded();
        ASSERT_TRUE(app->mLoadingThreadCompleted);
    }
    // The loaded picture of `id`, or null (with a failure naming `user`).
    Sexy::Image* Picture(const std::string& id, const std::string& user) {
        Sexy::Image* image = app->mResourceManager->GetImage(id);
        EXPECT_TRUE(image) << user << " names \"" << id << "\", which the manifest does not load";
        return image;
    }
    void ExpectNoBoxes() {
        const auto boxes = platform::GetMessageBoxLog();
        EXPECT_TRUE(boxes.empty()) << boxes.front().caption << ": " << boxes.front().text;
    }
};

TEST_F(ShippedPictures, EveryTableNamesLoadedPicturesOfUsableSizes) {
    // Amulets: the shop sells them dearer as they take more score to fill.
    ASSERT_EQ(6, tg::CAmulet::GetAmuletCount());
    for (int i = 0; i < tg::CAmulet::GetAmuletCount(); ++i) {
        const tg::CAmulet amulet(i);
        Picture(amulet.GetImage(), "amulet " + std::to_string(i));
        if (i == 0)
            continue;
        const tg::CAmulet before(i - 1);
        EXPECT_GT(amulet.GetPrice(), before.GetPrice()) << "amulet " << i;
        EXPECT_GT(amulet.GetScoreValue(), before.GetScoreValue()) << "amulet " << i;
    }

    // Gods: the body, the moods and the hair are drawn at one place, so they
    // must be of one size.
    ASSERT_EQ(3u, tg::CGodPlace::GetGods().size());
    for (const auto& god : tg::CGodPlace::GetGods()) {
        Sexy::Image* body = Picture(god.first + "_body", "god " + god.first);
        for (const char* part : {"_hair", "_angry", "_normal", "_happy"}) {
            Sexy::Image* image = Picture(god.first + part, "god " + god.first);
            if (body && image) {
                EXPECT_EQ(body->GetWidth(), image->GetWidth()) << god.first << part;
                EXPECT_EQ(body->GetHeight(), image->GetHeight()) << god.first << part;
            }
        }
    }

    // Bonus levels: the picture cuts into whole pieces.
    ASSERT_EQ(2u, tg::CBonusWindow::GetBonusLevels().size());
    for (const tg::CBonusWindow::CLevel& level : tg::CBonusWindow::GetBonusLevels()) {
        Sexy::Image* image = Picture(level.image, "a bonus level");
        ASSERT_GT(level.rows * level.cols, 1) << level.image << " is a puzzle";
        if (image) {
            EXPECT_EQ(0, image->GetWidth() % level.cols) << level.image;
            EXPECT_EQ(0, image->GetHeight() % level.rows) << level.image;
        }
    }

    // Scenes: each floor's thawed picture covers the floor it replaces.
    for (const char* id : {"meadow", "desert"}) {
        tg::CSceneDefinition* scene = tg::scene_loader().GetScene(id);
        ASSERT_TRUE(scene) << id;
        Picture(scene->mGodImage, std::string("scene ") + id);
        const size_t half = scene->mFloors.size() / 2;
        ASSERT_EQ(3u, half) << id;
        for (size_t i = 0; i < half; ++i) {
            Sexy::Image* intact = Picture(scene->mFloors[i], std::string("scene ") + id);
            Sexy::Image* melted = Picture(scene->mFloors[half + i], std::string("scene ") + id);
            if (intact && melted) {
                EXPECT_EQ(intact->GetWidth(), melted->GetWidth()) << scene->mFloors[half + i];
                EXPECT_EQ(intact->GetHeight(), melted->GetHeight()) << scene->mFloors[half + i];
            }
        }
    }
    ExpectNoBoxes();
}

// The pictures the scripts and templates lay out by their sizes.
struct SizeCase {
    const char* id;
    int width, height;
};

TEST_F(ShippedPictures, MetaGamePicturesHaveTheirLaidOutSizes) {
    const std::vector<SizeCase> cases = {
        {"image_blank", 4, 4},
        {"IMAGE_AMULET_0", 64, 64},
        {"IMAGE_AMULET_5", 64, 64},
        {"IMAGE_AMULET_BAR_BACK", 64, 160},
        {"IMAGE_SHOP_BUTTON", 5 * 96, 96},  // five state cells side by side
        {"IMAGE_SHOP_BACK", 800, 600},
        {"IMAGE_GOD_SKY", 400, 200},
        {"IMAGE_GOD_BUBBLE", 80, 64},
        {"IMAGE_GOD_GLOW", 96, 96},
        {"IMAGE_BONUS_LEVEL_0", 360, 270},
        {"IMAGE_BONUS_LEVEL_1", 360, 270},
        {"IMAGE_BONUS_LEVEL_BUTTON", 4 * 96, 72},  // the button widget's four states
        {"IMAGE_BONUS_LEVEL_THUMB_0", 4 * 96, 72},
        {"IMAGE_BONUS_LEVEL_THUMB_1", 4 * 96, 72},
        {"IMAGE_BONUS_BACK", 800, 600},
        {"IMAGE_SAT_BACK", 200, 40},
        {"IMAGE_SAT_BLUE", 200, 16},
        {"IMAGE_SAT_RED", 200, 16},
        {"IMAGE_SAT_SLIDER", 16, 40},
        {"IMAGE_SAT_GLOW", 48, 48},
        {"IMAGE_FLOOR_0", 320, 40},
        {"IMAGE_FLOOR_5_MELT", 320, 40},
    };
    for (const SizeCase& c : cases) {
        Sexy::Image* image = Picture(c.id, "the layout");
        if (!image)
            continue;
        EXPECT_EQ(c.width, image->GetWidth()) << c.id;
        EXPECT_EQ(c.height, image->GetHeight()) << c.id;
    }
}

}  // namespace
