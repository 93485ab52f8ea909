// Life scenes saved mid-melt or mid-darkening and loaded again go on exactly
// as the originals do; the scene comes back by id from the scene loader.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdint>
#include <cstring>
#include <string>

#include "LifeSceneTestSupport.h"
#include "game/app/ArchiveChecks.h"
#include "game/app/CSceneLoader.h"
#include "game/board/BoardArchiveSupport.h"
#include "game/meta/CLifeScene.h"
#include "platform/ScopedWorkingFolder.h"

using life_test::Tick;
using tg::CLifeScene;

namespace {

const char kScenes[] =
    "<?xml version=\"1.0\"?>\n<data>\n"
    "  <image_setting id=\"life_town\" floors=\"IMAGE_F0 IMAGE_F1 IMAGE_F2 IMAGE_M0 IMAGE_M1 IMAGE_M2\" "
    "god=\"god_sun\"/>\n"
    "</data>\n";

class LifeSceneArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process-wide loader reads the working folder's file when it is
        // first used; one made earlier learns the scene from the same file.
        const std::string file = mFolder.Dir().Write("properties/image_settings.xml", kScenes);
        tg::scene_loader().LoadScenes(file);
        town = tg::scene_loader().GetScene("life_town");
        ASSERT_NE(nullptr, town);
        scene = life_test::MakeScene<CLifeScene>(mTemplates, 5, 3);
        scene->ShowScene(town, false);
    }

    boost::shared_ptr<CLifeScene> RoundTrip(const boost::shared_ptr<CLifeScene>& original) {
        auto loaded = boost::dynamic_pointer_cast<CLifeScene>(board_test::Load(board_test::Save(original)));
        EXPECT_NE(nullptr, loaded) << "loaded through the base pointer as a life scene";
        return loaded;
    }

    // Updates both tick by tick, comparing their state and drawing.
    static void RunSideBySide(CLifeScene& original, CLifeScene& loaded, int ticks) {
        for (int t = 0; t < ticks; ++t) {
            original.Update(10);
            loaded.Update(10);
            ASSERT_EQ(original.GetState(), loaded.GetState()) << "tick " << t;
            ASSERT_EQ(original.GetMeltCount(), loaded.GetMeltCount()) << "tick " << t;
            ASSERT_EQ(original.GetTimer(), loaded.GetTimer()) << "tick " << t;
            ASSERT_EQ(original.IsDark(), loaded.IsDark()) << "tick " << t;
            ASSERT_EQ(original.GetDarkColor(), loaded.GetDarkColor()) << "tick " << t;
            const auto a = life_test::Render(original, 50, 30);
            const auto b = life_test::Render(loaded, 50, 30);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 50; ++x)
                    ASSERT_EQ(life_test::At(*a, x, y), life_test::At(*b, x, y))
                        << "tick " << t << " at " << x << ", " << y;
        }
    }

    life_test::World world;
    board_test::Templates mTemplates;
    ScopedWorkingFolder mFolder;
    tg::CSceneDefinition* town = nullptr;
    boost::shared_ptr<CLifeScene> scene;
};

TEST_F(LifeSceneArchiveTest, ASceneSavedMidMeltGoesOnIdentically) {
    scene->InstantMelt();
    scene->Melt();  // the second floor, from the right
    scene->Update(75);
    scene->ChangeDark();
    scene->Update(40);
    scene->Melt();  // starts that floor over while the veil stays
    scene->Update(120);

    auto loaded = RoundTrip(scene);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(town, loaded->GetScene());
    EXPECT_EQ(CLifeScene::melting, loaded->GetState());
    EXPECT_EQ(1, loaded->GetMeltCount());
    EXPECT_FLOAT_EQ(120, loaded->GetTimer());
    EXPECT_TRUE(loaded->IsClipping());
    ASSERT_EQ(3u, loaded->GetFloors().size());
    ASSERT_NE(nullptr, loaded->GetMeltingFloor());
    EXPECT_EQ(loaded.get(), loaded->GetMeltingFloor()->GetParent());
    EXPECT_EQ(scene->GetMeltingFloor()->GetRect(), loaded->GetMeltingFloor()->GetRect());
    EXPECT_EQ(scene->GetMeltingFloor()->GetImage().GetSourceRect(),
              loaded->GetMeltingFloor()->GetImage().GetSourceRect());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded.get(), loaded->GetFloors()[i]->GetParent()) << i;
        EXPECT_EQ(scene->GetFloors()[i]->GetImage().GetImageId(),
                  loaded->GetFloors()[i]->GetImage().GetImageId());
    }
    EXPECT_EQ(life_test::LiveChildren(*scene), life_test::LiveChildren(*loaded));

    RunSideBySide(*scene, *loaded, 25);  // the melt ends
    scene->Melt();
    loaded->Melt();
    RunSideBySide(*scene, *loaded, 10);
    scene->ChangeDark();
    loaded->ChangeDark();
    RunSideBySide(*scene, *loaded, 35);  // darkens to its end mid-melt
    EXPECT_TRUE(loaded->IsAllMelted() == scene->IsAllMelted());
}

TEST_F(LifeSceneArchiveTest, ASceneSavedMidDarkeningAndCachedComesBackSo) {
    scene->ChangeDark();
    scene->Update(150);
    scene->CacheImage(true);
    scene->Update(60);
    auto loaded = RoundTrip(scene);
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(loaded->IsCached());
    EXPECT_EQ(CLifeScene::darkening, loaded->GetState());
    EXPECT_EQ(scene->GetDarkColor(), loaded->GetDarkColor());
    // Rendered again after loading: the veil as it is now, not as cached.
    EXPECT_EQ(40, loaded->GetCache().GetWidth());
    scene->CacheImage(true);
    RunSideBySide(*scene, *loaded, 1);
    scene->CacheImage(false);
    loaded->CacheImage(false);
    RunSideBySide(*scene, *loaded, 20);
    EXPECT_TRUE(loaded->IsDark());
}

TEST_F(LifeSceneArchiveTest, AnIdTheLoaderDoesNotKnowLeavesNoSceneAndTheFloorsAsSaved) {
    // A definition of its own, which the process-wide loader does not hold.
    tg::CSceneDefinition stranger = life_test::MakeDefinition("life_stranger", town->mFloors);
    scene->ShowScene(&stranger, false);
    scene->InstantMelt();
    auto loaded = RoundTrip(scene);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(nullptr, loaded->GetScene());
    ASSERT_EQ(3u, loaded->GetFloors().size());
    EXPECT_EQ("IMAGE_M0", loaded->GetFloors()[0]->GetImage().GetImageId());
    EXPECT_EQ(1, loaded->GetMeltCount());
    EXPECT_TRUE(loaded->IsAllMelted());
    loaded->Melt();
    loaded->InstantMelt();
    EXPECT_EQ(1, loaded->GetMeltCount());
    // No scene at all comes back as none, without asking the loader.
    scene->ShowScene(nullptr, false);
    loaded = RoundTrip(scene);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(nullptr, loaded->GetScene());
    EXPECT_TRUE(loaded->GetFloors().empty());
}

// The melt count, state and timer lie side by side in the file; values no
// saved scene can hold are refused as a damaged save.
TEST_F(LifeSceneArchiveTest, ValuesNoSceneCanHoldAreADamagedSave) {
    scene->InstantMelt();
    scene->Melt();
    scene->Update(123.5f);
    const std::string bytes = board_test::Save(scene);
    std::string fields(12, '\0');
    const uint32_t count = 1, state = CLifeScene::melting;
    const float timer = 123.5f;
    std::memcpy(&fields[0], &count, 4);
    std::memcpy(&fields[4], &state, 4);
    std::memcpy(&fields[8], &timer, 4);
    const size_t at = bytes.rfind(fields);
    ASSERT_NE(std::string::npos, at);
    ASSERT_NE(nullptr, board_test::Load(bytes));

    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    const Case cases[] = {
        {"state 1", 4, 1}, {"state 2", 4, 2}, {"state 5", 4, 5}, {"melt count past the floors", 0, 4}};
    for (const Case& c : cases) {
        std::string damaged = bytes;
        std::memcpy(&damaged[at + c.offset], &c.value, 4);
        EXPECT_THROW(board_test::Load(damaged), tg::CDamagedArchive) << c.what;
    }
    // A scene saved idle without a melting floor cannot claim to melt.
    Tick(*scene, 30);
    const std::string idle = board_test::Save(scene);
    const uint32_t idleCount = 2, idleState = CLifeScene::idle;
    const float idleTimer = 300;
    std::memcpy(&fields[0], &idleCount, 4);
    std::memcpy(&fields[4], &idleState, 4);
    std::memcpy(&fields[8], &idleTimer, 4);
    const size_t idleAt = idle.rfind(fields);
    ASSERT_NE(std::string::npos, idleAt);
    std::string damaged = idle;
    const uint32_t melting = CLifeScene::melting;
    std::memcpy(&damaged[idleAt + 4], &melting, 4);
    EXPECT_THROW(board_test::Load(damaged), tg::CDamagedArchive);
}

}  // namespace
