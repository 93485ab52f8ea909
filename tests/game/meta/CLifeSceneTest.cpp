// The life scene: floors built from a definition, melted one by one with
// exact widths, darkened and lightened with exact alphas, drawn live or from
// its cache, and safe against the combinations and values that would index
// past its floors or turn a broken time into an integer.
#include "game/meta/CLifeScene.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "LifeSceneTestSupport.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/meta/GameWidgets.h"
#include "platform/Graphics.h"
#include "platform/MessageBox.h"

using life_test::CRecordingScene;
using life_test::IsChild;
using life_test::LiveChildren;
using life_test::Render;
using life_test::Tick;
using tg::CLifeScene;

namespace {

// NaN compares false with everything, itself included, so a plain range check lets it through, and
// casting it to an integer is undefined behaviour in C++.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The scene keeps a plain pointer to the definition it shows. Members are destroyed in reverse
// order, so declaring world first keeps the definitions alive until the scene is gone.
class LifeSceneTest : public ::testing::Test {
protected:
    void SetUp() override { scene = life_test::MakeScene(mTemplates); }

    life_test::World world;
    board_test::Templates mTemplates;
    boost::shared_ptr<CRecordingScene> scene;
};

TEST_F(LifeSceneTest, TheTemplateMakesAClippingSceneWithNothingShown) {
    EXPECT_TRUE(scene->IsClipping());
    EXPECT_EQ(scene->GetRect(), Sexy::FRect(0, 0, 40, 24));
    EXPECT_EQ(nullptr, scene->GetScene());
    EXPECT_TRUE(scene->GetFloors().empty());
    EXPECT_EQ(CLifeScene::idle, scene->GetState());
    EXPECT_FALSE(scene->IsDark());
    EXPECT_FALSE(scene->IsCached());
    EXPECT_EQ(scene->GetDarkColor(), Sexy::Color(0, 0, 0, 0));
    EXPECT_TRUE(scene->IsAllMelted());
    // A rectangle of 1 x 1 at the origin is the answer whenever no floor is left to melt. A scene
    // without floors counts as all melted, since 0 of its 0 floors are still intact.
    EXPECT_EQ(scene->GetMeltRect(), Sexy::FRect(0, 0, 1, 1));
    // Nothing to melt: no sound, no change.
    scene->Melt();
    scene->InstantMelt();
    EXPECT_EQ(CLifeScene::idle, scene->GetState());
    EXPECT_EQ(0, scene->GetMeltCount());
    EXPECT_TRUE(scene->sounds.empty());

    // The keyword builds one from a screen's child, in any case.
    tg::RegisterGameWidgetCreators();
    auto screen = boost::make_shared<kv::gui::CWidgetComposition>("screen", 0);
    // The keyword is written in capitals here, and the lookup must still find the creator
    // registered for it.
    screen->LoadTemplate(
        *mTemplates.Get("<screen><LIFE_SCENE id='life' x='3' width='40' height='24'/></screen>", "screen"));
    // The cast gives null both when no child has this id and when the child is of another class,
    // so the assertion must come before the rectangle is read.
    const auto built = boost::dynamic_pointer_cast<CLifeScene>(screen->GetWidget("life"));
    ASSERT_NE(nullptr, built);
    EXPECT_TRUE(built->IsClipping());
    EXPECT_EQ(built->GetRect(), Sexy::FRect(3, 0, 40, 24));
}

TEST_F(LifeSceneTest, SixFloorImagesGiveThreeFloorsStackedFromTheTop) {
    scene->ShowScene(&world.town, false);
    EXPECT_EQ(&world.town, scene->GetScene());
    EXPECT_EQ(std::vector<std::string>{CLifeScene::kMoveSound}, scene->sounds);
    ASSERT_EQ(3u, scene->GetFloors().size());
    const char* const ids[] = {"IMAGE_F0", "IMAGE_F1", "IMAGE_F2"};
    // Each y is the sum of the heights above it: 0, then 10, then 10 + 6 = 16. The last floor is 8
    // high and ends at 24, the height of the scene.
    const float ys[] = {0, 10, 16};
    for (size_t i = 0; i < 3; ++i) {
        const auto& floor = scene->GetFloors()[i];
        EXPECT_EQ(ids[i], floor->GetImage().GetImageId()) << i;
        EXPECT_EQ(floor->GetRect(), Sexy::FRect(0, ys[i], 40, static_cast<float>(life_test::kHeights[i])))
            << i;
        EXPECT_TRUE(IsChild(*scene, floor.get())) << i;
    }
    // Only the intact floors are children at this point. A melted image becomes a child when its
    // own melt starts.
    EXPECT_EQ(3u, LiveChildren(*scene));
    EXPECT_FALSE(scene->IsAllMelted());

    // Image 3 is the melted version of floor 0, 4 of floor 1, 5 of floor 2.
    for (int i = 0; i < 3; ++i) {
        scene->Melt();
        ASSERT_NE(nullptr, scene->GetMeltingFloor());
        EXPECT_EQ("IMAGE_M" + std::to_string(i), scene->GetMeltingFloor()->GetImage().GetImageId());
        // The ticks have to cover the whole melt_time. A melt still running would make the next
        // Melt start the same floor over, and the next image id would not match.
        Tick(*scene, 30);
    }
    EXPECT_EQ(3, scene->GetMeltCount());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ("IMAGE_M" + std::to_string(i), scene->GetFloors()[i]->GetImage().GetImageId()) << i;
}

struct MeltStep {
    // Added to the scene's timer, so the width in the same row belongs to the sum of all steps so
    // far and not to this step alone.
    float dt;
    int width;  // the melted image's width after the step
};

// melt_time 300, cells 40 wide: width = integer part of 40 × timer / 300.
const MeltStep kMeltSteps[] = {{10, 1}, {15, 3}, {50, 10}, {150, 30}, {70, 39}};

// Melts with an even count wipe in from the left and those with an odd count from the right. The
// test follows all three floors from the empty start through each width to the exchange of
// widgets.
TEST_F(LifeSceneTest, EachMeltWipesInItsWidthFromAlternateSides) {
    scene->ShowScene(&world.town, false);
    const int directions[] = {1, -1, 1};
    const float ys[] = {0, 10, 16};
    for (int melt = 0; melt < 3; ++melt) {
        SCOPED_TRACE("melt " + std::to_string(melt));
        EXPECT_EQ(directions[melt], scene->GetMeltDirection());
        // Drops the move sound of ShowScene on the first round, so that the comparison below sees
        // this melt's sound alone.
        scene->sounds.clear();
        scene->Melt();
        EXPECT_EQ(std::vector<std::string>{CLifeScene::kMeltSound}, scene->sounds);
        EXPECT_EQ(CLifeScene::melting, scene->GetState());
        const auto melting = scene->GetMeltingFloor();
        ASSERT_NE(nullptr, melting);
        const int h = life_test::kHeights[melt];
        // Before the first update the melted image has neither width nor height and sits at x = 0,
        // even when it will come in from the right. The first update gives it its full height and
        // its side.
        EXPECT_EQ(melting->GetRect(), Sexy::FRect(0, ys[melt], 0, 0));
        EXPECT_EQ(melting->GetImage().GetSourceRect(), Sexy::Rect(0, 0, 0, 0));
        // The timer runs through 10, 25, 75, 225 and 295. At 25 the width is 40 × 25 / 300 = 3.33,
        // cut to 3, and at 295 it is 39.33, cut to 39, so the full width is reached only when the
        // melt ends.
        for (const MeltStep& s : kMeltSteps) {
            scene->Update(s.dt);
            // From the right the image's right edge stays at 40: a width of 10 gives x = 30. The
            // source rectangle uses the same x, so the picture is uncovered in place and does not
            // slide in.
            const int x = directions[melt] == 1 ? 0 : 40 - s.width;
            EXPECT_EQ(melting->GetRect(), Sexy::FRect(static_cast<float>(x), ys[melt],
                                                      static_cast<float>(s.width), static_cast<float>(h)))
                << scene->GetTimer();
            EXPECT_EQ(melting->GetImage().GetSourceRect(), Sexy::Rect(x, 0, s.width, h)) << scene->GetTimer();
            EXPECT_EQ(CLifeScene::melting, scene->GetState());
            EXPECT_EQ(melt, scene->GetMeltCount());
        }
        // Taken before the last update, because that update puts the melted widget into this slot
        // and the intact one could no longer be reached through the scene.
        const auto intact = scene->GetFloors()[static_cast<size_t>(melt)];
        scene->Update(10);  // 300: the melt ends
        EXPECT_EQ(CLifeScene::idle, scene->GetState());
        EXPECT_EQ(melt + 1, scene->GetMeltCount());
        EXPECT_EQ(nullptr, scene->GetMeltingFloor());
        // The widget that was melting becomes the floor itself. No new one is made, and the intact
        // floor leaves the children, which keeps their number at three.
        EXPECT_EQ(melting, scene->GetFloors()[static_cast<size_t>(melt)]);
        EXPECT_EQ(melting->GetRect(), Sexy::FRect(0, ys[melt], 40, static_cast<float>(h)));
        EXPECT_FALSE(IsChild(*scene, intact.get()));
        EXPECT_TRUE(IsChild(*scene, melting.get()));
        EXPECT_EQ(3u, LiveChildren(*scene));
    }
    EXPECT_TRUE(scene->IsAllMelted());
    EXPECT_EQ(scene->GetMeltRect(), Sexy::FRect(0, 0, 1, 1));
    // A fourth melt does nothing and plays nothing.
    scene->sounds.clear();
    scene->Melt();
    scene->InstantMelt();
    EXPECT_EQ(CLifeScene::idle, scene->GetState());
    EXPECT_EQ(3, scene->GetMeltCount());
    EXPECT_TRUE(scene->sounds.empty());
}

// Checks the same widths as drawn pixels. The sampled rows 5, 12 and 20 lie inside floor 0 (rows 0
// to 9), floor 1 (10 to 15) and floor 2 (16 to 23).
TEST_F(LifeSceneTest, MidMeltTheMeltedImageCoversExactlyItsWidth) {
    using life_test::kIntact;
    using life_test::kMelted;
    scene->ShowScene(&world.town, false);
    scene->Melt();
    scene->Update(75);  // width 10 from the left
    auto picture = Render(*scene, 40, 24);
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(life_test::At(*picture, x, 5), x < 10 ? kMelted[0] : kIntact[0]) << x;
        EXPECT_EQ(life_test::At(*picture, x, 12), kIntact[1]) << x;
        EXPECT_EQ(life_test::At(*picture, x, 20), kIntact[2]) << x;
    }
    // One step far past the end finishes this melt only. The time left over is not carried into
    // the next floor, which waits for its own Melt.
    scene->Update(300);
    scene->Melt();
    scene->Update(75);  // width 10 from the right
    picture = Render(*scene, 40, 24);
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(life_test::At(*picture, x, 5), kMelted[0]) << x;
        // The second melt comes from the right, so a width of 10 covers columns 30 to 39.
        EXPECT_EQ(life_test::At(*picture, x, 12), x >= 30 ? kMelted[1] : kIntact[1]) << x;
        EXPECT_EQ(life_test::At(*picture, x, 20), kIntact[2]) << x;
    }
}

// ShowScene rebuilds when the scene differs from the one shown, or when it is forced and there is
// a scene to show. The cases below cover both conditions and their combinations with null.
TEST_F(LifeSceneTest, ShowingAgainNeedsForceAndEveryChangeSoundsOnce) {
    struct Step {
        const char* what;
        tg::CSceneDefinition* scene;
        bool force;
        int moveSounds;
        size_t floors;
    };
    // The order of the rows matters: each starts from the scene the row before it left behind.
    // "The same again" means nothing unless the town is already shown.
    const Step steps[] = {
        {"first scene", &world.town, false, 1, 3},
        {"the same again", &world.town, false, 0, 3},
        {"the same, forced", &world.town, true, 1, 3},
        {"another replaces it", &world.village, false, 1, 2},
        {"none clears it", nullptr, false, 1, 0},
        {"none again", nullptr, false, 0, 0},
        {"none, forced, with nothing shown", nullptr, true, 0, 0},
        {"a scene again", &world.village, false, 1, 2},
    };
    for (const Step& s : steps) {
        // Half melted, half dark: a new showing starts unmelted and idle.
        scene->InstantMelt();
        // InstantMelt has finished floor 0, so this starts floor 1 and leaves a fourth child for
        // ShowScene to clear away. Without a scene both calls do nothing.
        scene->Melt();
        scene->Update(20);
        scene->sounds.clear();
        // Kept to compare widgets by identity: a rebuilt floor could have the same image and place
        // and still be another object. With no floors there is nothing to compare, hence the null.
        const CLifeScene::FloorPtr before = scene->GetFloors().empty() ? nullptr : scene->GetFloors()[0];
        scene->ShowScene(s.scene, s.force);
        EXPECT_EQ(s.moveSounds, scene->Count(CLifeScene::kMoveSound)) << s.what;
        // The total equals the number of move sounds, so a showing plays no other sound either.
        EXPECT_EQ(scene->sounds.size(), static_cast<size_t>(s.moveSounds)) << s.what;
        ASSERT_EQ(s.floors, scene->GetFloors().size()) << s.what;
        if (s.moveSounds == 0) {
            if (before) {
                EXPECT_EQ(before, scene->GetFloors()[0]) << s.what << ": nothing was rebuilt";
            }
            // When nothing was rebuilt, the melt started above goes on, so the checks for a fresh,
            // idle scene below do not apply.
            continue;
        }
        EXPECT_EQ(s.scene, scene->GetScene()) << s.what;
        EXPECT_EQ(0, scene->GetMeltCount()) << s.what;
        EXPECT_EQ(CLifeScene::idle, scene->GetState()) << s.what;
        EXPECT_EQ(nullptr, scene->GetMeltingFloor()) << s.what;
        EXPECT_EQ(s.floors, LiveChildren(*scene)) << s.what << ": the old floors and the melt are gone";
        for (const auto& floor : scene->GetFloors())
            EXPECT_EQ(floor->GetImage().GetImageId().find("IMAGE_F"), 0u) << s.what;
    }
}

// Runs one darkening and one lightening in full. IsDark changes only when a run ends, so during
// the run it still tells where the change started.
TEST_F(LifeSceneTest, ChangeDarkDarkensToTheDarkAlphaAndLightensBack) {
    struct Step {
        float dt;
        int alpha;
    };
    // darken_time 300, dark_alpha 200: alpha = integer part of f × 200
    // darkening, (1 - f) × 200 lightening, f = timer / 300.
    const Step darkening[] = {{10, 6}, {140, 100}, {140, 193}};
    const Step lightening[] = {{10, 193}, {140, 100}, {140, 6}};
    scene->ShowScene(&world.town, false);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "lightening" : "darkening");
        scene->ChangeDark();
        EXPECT_EQ(CLifeScene::darkening, scene->GetState());
        EXPECT_FLOAT_EQ(0, scene->GetTimer());
        // The timer passes 10, 150 and 290. Darkening gives 200 × 10 / 300 = 6.67, cut to 6, then
        // 100, then 193. Lightening gives the same numbers in reverse.
        for (const Step& s : dark ? lightening : darkening) {
            scene->Update(s.dt);
            EXPECT_EQ(s.alpha, scene->GetDarkColor().mAlpha) << scene->GetTimer();
            EXPECT_EQ(dark, scene->IsDark());
            EXPECT_EQ(CLifeScene::darkening, scene->GetState());
        }
        // The timer goes from 290 to 340 and must be held at 300, as 340 / 300 × 200 would give an
        // alpha of 226, beyond the dark alpha.
        scene->Update(50);  // past the end: the timer stops at 300
        EXPECT_FLOAT_EQ(300, scene->GetTimer());
        EXPECT_EQ(dark ? 0 : 200, scene->GetDarkColor().mAlpha);
        EXPECT_EQ(!dark, scene->IsDark());
        EXPECT_EQ(CLifeScene::idle, scene->GetState());
        // An idle scene keeps its veil: further updates must not restart or continue the change.
        Tick(*scene, 5);
        EXPECT_EQ(dark ? 0 : 200, scene->GetDarkColor().mAlpha);
    }
}

TEST_F(LifeSceneTest, TheVeilCoversTheScenesRectangleOnly) {
    // Both texts must give 255. An alpha of 100000 is cut to the largest value a colour channel
    // can hold.
    for (const char* darkAlpha : {"255", "100000"}) {
        SCOPED_TRACE(darkAlpha);
        life_test::LoadTestConstants(darkAlpha, "0", "300");
        const auto placed = life_test::MakeScene(mTemplates, 5, 3);
        placed->ShowScene(&world.town, false);
        placed->ChangeDark();
        // With a darken time of 0 a single update completes the darkening.
        placed->Update(10);
        EXPECT_EQ(255, placed->GetDarkColor().mAlpha);
        const auto picture = Render(*placed, 50, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x) {
                // The scene is 40 x 24 at (5, 3), so it covers columns 5 to 44 and rows 3 to 26.
                // The picture is larger on every side, so a veil drawn too wide would show.
                const bool inside = x >= 5 && x < 45 && y >= 3 && y < 27;
                ASSERT_EQ(inside ? 0xFF000000u : 0u, life_test::At(*picture, x, y)) << x << ", " << y;
            }
    }
}

// The scene has one state and one timer, so starting a melt ends a running change of darkness
// where it stands, and the other way round. What the interrupted run had reached stays visible.
TEST_F(LifeSceneTest, MeltAndChangeDarkInterruptEachOther) {
    scene->ShowScene(&world.town, false);
    scene->Melt();
    scene->Update(75);
    // Holds on to the widget so the test can still ask about it after the scene has dropped it.
    const auto partial = scene->GetMeltingFloor();
    // The melt stops where it was; its floor stays on screen.
    scene->ChangeDark();
    Tick(*scene, 30);
    EXPECT_TRUE(scene->IsDark());
    EXPECT_EQ(200, scene->GetDarkColor().mAlpha);
    // An interrupted melt does not count, so the next Melt takes the same floor again.
    EXPECT_EQ(0, scene->GetMeltCount());
    EXPECT_EQ(partial->GetRect(), Sexy::FRect(0, 0, 10, 10));
    EXPECT_TRUE(IsChild(*scene, partial.get()));
    // The next melt starts that floor over, without the leftover.
    scene->ChangeDark();
    // Half of the lightening: (1 - 150 / 300) × 200 leaves an alpha of 100 for the melt to
    // interrupt.
    scene->Update(150);
    scene->Melt();
    EXPECT_FALSE(IsChild(*scene, partial.get()));
    EXPECT_NE(partial, scene->GetMeltingFloor());
    // Three floors and one new melting image. A fifth child would be the leftover of the first
    // melt.
    EXPECT_EQ(4u, LiveChildren(*scene));
    // The lightening stopped at its veil, still dark.
    Tick(*scene, 50);
    EXPECT_EQ(100, scene->GetDarkColor().mAlpha);
    // The dark flag turns only at the end of a lightening, and this one never got there.
    EXPECT_TRUE(scene->IsDark());
    EXPECT_EQ(1, scene->GetMeltCount());
    EXPECT_EQ(3u, LiveChildren(*scene));
}

TEST_F(LifeSceneTest, ASecondMeltWhileOneRunsStartsThatFloorOverAndEndsOnce) {
    scene->ShowScene(&world.town, false);
    scene->Melt();
    scene->Update(75);
    const auto first = scene->GetMeltingFloor();
    scene->Melt();
    EXPECT_EQ(2, scene->Count(CLifeScene::kMeltSound));
    EXPECT_FALSE(IsChild(*scene, first.get()));
    EXPECT_FLOAT_EQ(0, scene->GetTimer());
    EXPECT_EQ(4u, LiveChildren(*scene));
    // More ticks than one melt needs, so that a melt counted twice or one running on into floor 1
    // would show in the checks below.
    Tick(*scene, 40);
    EXPECT_EQ(1, scene->GetMeltCount());
    EXPECT_EQ("IMAGE_M0", scene->GetFloors()[0]->GetImage().GetImageId());
    EXPECT_EQ("IMAGE_F1", scene->GetFloors()[1]->GetImage().GetImageId());
    EXPECT_EQ(3u, LiveChildren(*scene));
}

// InstantMelt acts on the next floor by count, which is the one already melting. It must therefore
// drop the running widget and the running state, or the same floor would be finished a second time
// later.
TEST_F(LifeSceneTest, AnInstantMeltWhileOneRunsMeltsThatFloorOnly) {
    scene->ShowScene(&world.town, false);
    scene->Melt();
    scene->Update(75);
    const auto running = scene->GetMeltingFloor();
    scene->InstantMelt();
    EXPECT_EQ(CLifeScene::idle, scene->GetState());
    EXPECT_EQ(nullptr, scene->GetMeltingFloor());
    EXPECT_FALSE(IsChild(*scene, running.get()));
    EXPECT_EQ(1, scene->GetMeltCount());
    // Enough updates for several melts. The count stays at 1 only if the abandoned run was really
    // ended.
    Tick(*scene, 100);
    EXPECT_EQ(1, scene->GetMeltCount());
    const char* const ids[] = {"IMAGE_M0", "IMAGE_F1", "IMAGE_F2"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ids[i], scene->GetFloors()[i]->GetImage().GetImageId()) << i;
    EXPECT_EQ(scene->GetFloors()[0]->GetRect(), Sexy::FRect(0, 0, 40, 10));
    EXPECT_EQ(3u, LiveChildren(*scene));
    // The instant melts go on to the last floor and stop there, silently.
    scene->sounds.clear();
    // Two floors are left for four calls, so the last two have to do nothing.
    for (int i = 0; i < 4; ++i)
        scene->InstantMelt();
    EXPECT_EQ(3, scene->GetMeltCount());
    EXPECT_EQ(scene->GetFloors()[2]->GetRect(), Sexy::FRect(0, 16, 40, 8));
    EXPECT_TRUE(scene->sounds.empty());
}

// The melted image's id is read from the definition when the melt starts, while the floors were
// built at ShowScene. The two can disagree, so the melt count has to stay within both the floors
// built and half the definition's list.
TEST_F(LifeSceneTest, ADefinitionThatChangedUnderTheSceneNeverLeadsPastItsFloors) {
    scene->ShowScene(&world.town, false);
    // Loaded again with more floors: the scene still has three.
    world.town.mFloors = {"IMAGE_F0", "IMAGE_F1", "IMAGE_F2", "IMAGE_F0", "IMAGE_F1",
                          "IMAGE_M0", "IMAGE_M1", "IMAGE_M2", "IMAGE_M0", "IMAGE_M1"};
    // The list now has ten entries, which makes five floors by its own count. Going by that alone,
    // the fourth melt would index past the three floors the scene has.
    scene->InstantMelt();
    scene->Melt();
    Tick(*scene, 30);
    scene->InstantMelt();
    EXPECT_EQ(3, scene->GetMeltCount());
    EXPECT_TRUE(scene->IsAllMelted());
    scene->sounds.clear();
    scene->Melt();
    scene->InstantMelt();
    EXPECT_TRUE(scene->sounds.empty());
    EXPECT_EQ(CLifeScene::idle, scene->GetState());
    EXPECT_EQ(scene->GetMeltRect(), Sexy::FRect(0, 0, 1, 1));

    // Loaded again with fewer: only its one floor melts.
    world.town.mFloors = {"IMAGE_F0", "IMAGE_F1", "IMAGE_F2", "IMAGE_M0", "IMAGE_M1", "IMAGE_M2"};
    // Forced, because the pointer is the same as before and the scene would otherwise keep its
    // melted floors.
    scene->ShowScene(&world.town, true);
    // Two entries mean one floor, whose melted image is entry 1. A second melt would ask for entry
    // 1 + 1 = 2, past the end of the list.
    world.town.mFloors = {"IMAGE_F2", "IMAGE_M2"};
    scene->Melt();
    Tick(*scene, 30);
    EXPECT_EQ(1, scene->GetMeltCount());
    EXPECT_EQ("IMAGE_M2", scene->GetFloors()[0]->GetImage().GetImageId());
    EXPECT_TRUE(scene->IsAllMelted());
    scene->Melt();
    EXPECT_EQ(CLifeScene::idle, scene->GetState());
    EXPECT_EQ(1, scene->GetMeltCount());
}

// With such a time the share timer / time could be a division by 0 or NaN. The run has to end at
// the first update with its exact end values, without that share being used.
TEST_F(LifeSceneTest, ATimeThatIsNoTimeEndsAtTheFirstUpdateAndNeverDivides) {
    for (const char* time : {"", "0", "-20", "nan", "-nan", "abc"}) {
        SCOPED_TRACE(std::string("time '") + time + "'");
        life_test::LoadTestConstants("200", time, time);
        // Written as "not above 0" and not as "at most 0", since a NaN would fail the second form.
        EXPECT_FALSE(CLifeScene::GetMeltTime() > 0);
        EXPECT_FALSE(CLifeScene::GetDarkenTime() > 0);
        // Forced, because from the second text on the town is already shown and its floors are
        // melted.
        scene->ShowScene(&world.town, true);
        scene->Melt();
        scene->Update(10);
        EXPECT_EQ(CLifeScene::idle, scene->GetState());
        EXPECT_EQ(1, scene->GetMeltCount());
        EXPECT_EQ(scene->GetFloors()[0]->GetRect(), Sexy::FRect(0, 0, 40, 10));
        EXPECT_EQ(scene->GetFloors()[0]->GetImage().GetSourceRect(), Sexy::Rect(0, 0, 40, 10));
        // An odd melt too, from the right: the whole width at x = 0.
        scene->Melt();
        scene->Update(10);
        EXPECT_EQ(scene->GetFloors()[1]->GetRect(), Sexy::FRect(0, 10, 40, 6));
        // One darkening and one lightening, so each text finds the scene light again.
        for (bool dark : {false, true}) {
            scene->ChangeDark();
            scene->Update(10);
            EXPECT_EQ(CLifeScene::idle, scene->GetState());
            EXPECT_EQ(!dark, scene->IsDark());
            EXPECT_EQ(dark ? 0 : 200, scene->GetDarkColor().mAlpha);
        }
    }
    // An endless time never ends and never widens.
    life_test::LoadTestConstants("200", "inf", "inf");
    scene->ShowScene(&world.town, true);
    scene->Melt();
    // Any finite timer divided by infinity is 0, so the width stays 0 while the height is already
    // that of the floor. The same share keeps the veil's alpha at 0 further down.
    Tick(*scene, 50);
    EXPECT_EQ(CLifeScene::melting, scene->GetState());
    EXPECT_EQ(scene->GetMeltingFloor()->GetRect(), Sexy::FRect(0, 0, 0, 10));
    scene->ChangeDark();
    Tick(*scene, 50);
    EXPECT_EQ(0, scene->GetDarkColor().mAlpha);
    // A dark alpha that is not a number reads as 0.
    life_test::LoadTestConstants("nan", "300", "300");
    EXPECT_EQ(0, CLifeScene::GetDarkAlpha());
}

TEST_F(LifeSceneTest, NotANumberNeverBecomesAnInteger) {
    scene->ShowScene(&world.town, false);
    // A step backwards keeps the melt at no width.
    scene->Melt();
    // A timer of -50 would give 40 × -50 / 300 = -6.67, a negative width. It is held at 0 instead.
    scene->Update(-50);
    EXPECT_EQ(scene->GetMeltingFloor()->GetRect(), Sexy::FRect(0, 0, 0, 10));
    // A NaN step ends what runs.
    scene->Update(kNaN);
    EXPECT_EQ(CLifeScene::idle, scene->GetState());
    EXPECT_EQ(1, scene->GetMeltCount());
    EXPECT_EQ(scene->GetFloors()[0]->GetRect(), Sexy::FRect(0, 0, 40, 10));
    scene->ChangeDark();
    scene->Update(kNaN);
    EXPECT_EQ(200, scene->GetDarkColor().mAlpha);
    EXPECT_TRUE(scene->IsDark());
    // A size of NaNs caches an empty picture, and nothing is drawn from it.
    scene->Resize(kNaN, kNaN);
    // NaN cannot be turned into a pixel count, so the cache gets 0 x 0, and drawing from it leaves
    // the picture untouched.
    scene->CacheImage(true);
    EXPECT_EQ(0, scene->GetCache().GetWidth());
    EXPECT_EQ(0, scene->GetCache().GetHeight());
    const auto picture = Render(*scene, 40, 24);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(0u, life_test::At(*picture, x, 5)) << x;
    scene->MoveTo(kNaN, 0);
    const Sexy::FRect melt = scene->GetMeltRect();
    // NaN is unequal to itself, so a comparison of the whole rectangle would fail even when it is
    // right. The x is checked alone and replaced by 0 for the rest, which is floor 1 at y = 10.
    EXPECT_TRUE(std::isnan(melt.mX));
    EXPECT_EQ(Sexy::FRect(0, 10, 40, 6), Sexy::FRect(0, melt.mY, melt.mWidth, melt.mHeight));
}

TEST_F(LifeSceneTest, FloorsAScriptTookAwayEndTheMeltQuietly) {
    scene->ShowScene(&world.town, false);
    scene->Melt();
    scene->Update(75);
    const auto melting = scene->GetMeltingFloor();
    // The widget is removed from outside while the scene still holds its pointer. At the end of
    // the melt the scene has to notice that it is no longer a child.
    ASSERT_TRUE(scene->RemoveWidget(melting));
    Tick(*scene, 30);
    EXPECT_EQ(CLifeScene::idle, scene->GetState());
    EXPECT_EQ(0, scene->GetMeltCount()) << "no melted floor to put in place";
    EXPECT_EQ("IMAGE_F0", scene->GetFloors()[0]->GetImage().GetImageId());
    EXPECT_EQ(nullptr, scene->GetMeltingFloor());
    // A floor taken away is replaced all the same.
    const auto floor = scene->GetFloors()[0];
    ASSERT_TRUE(scene->RemoveWidget(floor));
    scene->Update(10);
    EXPECT_NO_THROW(scene->InstantMelt());
    EXPECT_EQ(1, scene->GetMeltCount());
    scene->Melt();
    // This time the intact floor goes while its melt runs. The melted widget is still there, so
    // the melt counts and the number of children comes back to three.
    ASSERT_TRUE(scene->RemoveWidget(scene->GetFloors()[1]));
    EXPECT_NO_THROW(Tick(*scene, 30));
    EXPECT_EQ(2, scene->GetMeltCount());
    EXPECT_EQ(3u, LiveChildren(*scene));
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

TEST_F(LifeSceneTest, TheCacheHoldsTheSceneAsItWasWhenRendered) {
    // Six rows below the floors hold nothing but the veil.
    const auto placed = life_test::MakeScene(mTemplates, 5, 3, 30);
    placed->ShowScene(&world.town, false);
    placed->ChangeDark();
    placed->Update(150);  // a veil of alpha 100
    // Drawn before caching, as the picture the cache has to reproduce.
    const auto live = Render(*placed, 50, 36);
    placed->CacheImage(true);
    EXPECT_TRUE(placed->IsCached());
    EXPECT_EQ(40, placed->GetCache().GetWidth());
    EXPECT_EQ(30, placed->GetCache().GetHeight());
    const auto first = Render(*placed, 50, 36);
    // The scene's top is 3 and its floors are 24 high, so they end before row 27. Only these
    // opaque rows are compared with the live drawing; below them it is enough that something was
    // drawn.
    for (int y = 0; y < 27; ++y)  // the floors' rows, opaque
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(life_test::At(*live, x, y), life_test::At(*first, x, y)) << x << ", " << y;
    // Column 4 is just left of the scene, which starts at 5: the cache is drawn at the scene's
    // place and not beyond it.
    EXPECT_EQ(0u, life_test::At(*first, 4, 10));
    EXPECT_NE(0u, life_test::At(*first, 10, 30)) << "the veil below the floors";
    // Rendered again, nothing of the old rendering adds up under the veil.
    placed->CacheImage(true);
    const auto second = Render(*placed, 50, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(life_test::At(*first, x, y), life_test::At(*second, x, y)) << x << ", " << y;
    // Later melts and darkening do not reach the cache.
    placed->InstantMelt();
    // Brings the darkening to 300, its end. The scene itself is now darker and has a melted floor,
    // but the drawing must still be the old one.
    placed->Update(150);
    const auto later = Render(*placed, 50, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(life_test::At(*first, x, y), life_test::At(*later, x, y)) << x << ", " << y;
    // Off: drawn live again.
    placed->CacheImage(false);
    placed->ChangeDark();
    placed->Update(300);
    // Only a scene that is dark lightens, so this 0 also shows that InstantMelt did not stop the
    // darkening before it.
    EXPECT_EQ(0, placed->GetDarkColor().mAlpha);
    EXPECT_EQ(life_test::kMelted[0], life_test::At(*Render(*placed, 50, 36), 10, 5));
    // Without a scene the cache is transparent.
    placed->ShowScene(nullptr, false);
    // Clearing the scene does not empty a cache by itself here: the picture is rendered again, now
    // from no floors and no veil.
    placed->CacheImage(true);
    const auto empty = Render(*placed, 50, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(0u, life_test::At(*empty, x, y)) << x << ", " << y;
}

// The rectangle is in screen coordinates, so the places of all parents are added: board 100 +
// scene 5 gives x = 105, and 50 + 7 gives y = 57 for floor 0, then 67 and 73.
TEST_F(LifeSceneTest, TheMeltRectIsTheNextFloorOnScreen) {
    auto board = boost::make_shared<kv::gui::CWidgetComposition>("board", 0);
    board->MoveTo(100, 50);
    const auto placed = life_test::MakeScene(mTemplates, 5, 7);
    board->AddWidget(placed);
    placed->ShowScene(&world.town, false);
    // The last entry is not shifted by the parents: the answer for a fully melted scene is the
    // same 1 x 1 at the origin wherever the scene stands.
    const Sexy::FRect rects[] = {{105, 57, 40, 10}, {105, 67, 40, 6}, {105, 73, 40, 8}, {0, 0, 1, 1}};
    for (const Sexy::FRect& r : rects) {
        EXPECT_EQ(r, placed->GetMeltRect()) << placed->GetMeltCount();
        placed->InstantMelt();
    }
}

}  // namespace
