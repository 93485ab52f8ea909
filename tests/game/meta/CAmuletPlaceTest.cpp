// The amulet bar: its score running towards the target, the fade-in, the
// flash, the bar rectangle, its pixels, the current place and its archive.
#include "game/meta/CAmuletPlace.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../board/BoardArchiveSupport.h"
#include "../board/StripeTestSupport.h"
#include "AmuletPlaceTestSupport.h"
#include "framework/gui/CWidgetComposition.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"

using amulet_test::Ankh;
using amulet_test::LoadBarConstants;
using amulet_test::Tick;
using tg::CAmulet;
using tg::CAmuletPlace;
using PlacePtr = boost::shared_ptr<CAmuletPlace>;

namespace {

uint32_t Bit(const Sexy::Image& image, int i) { return image.GetBits()[i]; }

class AmuletPlaceTest : public ::testing::Test {
protected:
    amulet_test::AmuletWorld mWorld;
};

TEST_F(AmuletPlaceTest, TheTemplateGivesTheBarAndTheBackPicturesAndNoAmulet) {
    const PlacePtr place = mWorld.Make();
    EXPECT_EQ(Sexy::FRect(10, 20, 20, 40), place->GetRect());
    EXPECT_EQ(Sexy::FRect(2, 3, 4, 8), place->GetBar());
    EXPECT_EQ("IMAGE_T_BACK", place->GetBackImageId());
    EXPECT_FALSE(place->IsValidAmulet());
    EXPECT_EQ(nullptr, place->GetAmulet());
    EXPECT_EQ("", place->GetAmuletImage());
    EXPECT_EQ(0, place->GetLayer());
    EXPECT_EQ("", place->GetId());
    for (const Sexy::DDImage* image : {&place->GetColourBackImage(), &place->GetGreyBackImage(),
                                       &place->GetColourAmuletImage(), &place->GetGreyAmuletImage()}) {
        EXPECT_EQ(amulet_test::kBarW, image->GetWidth());
        EXPECT_EQ(amulet_test::kBarH, image->GetHeight());
    }
    // The one-pixel back stretched over the bar, in colour and in grey; the
    // amulet's pictures blank until an amulet is set.
    EXPECT_EQ(amulet_test::kBack, stripe_test::At(place->GetColourBackImage(), 3, 7));
    EXPECT_EQ(amulet_test::kGreyBack, stripe_test::At(place->GetGreyBackImage(), 0, 0));
    EXPECT_EQ(0u, stripe_test::At(place->GetColourAmuletImage(), 0, 0));

    place->SetAmulet(Ankh());
    ASSERT_NE(nullptr, place->GetAmulet());
    EXPECT_EQ(Ankh(), *place->GetAmulet());
    EXPECT_EQ("IMAGE_T_AMULET", place->GetAmuletImage());
    EXPECT_EQ(amulet_test::kRed, stripe_test::At(place->GetColourAmuletImage(), 1, 5));
    EXPECT_EQ(amulet_test::kGreyRed, stripe_test::At(place->GetGreyAmuletImage(), 0, 0));
    EXPECT_EQ(0u, stripe_test::At(place->GetGreyAmuletImage(), 3, 0));

    // Clearing hides the amulet but keeps it and its pictures.
    place->ClearAmulet();
    EXPECT_EQ(nullptr, place->GetAmulet());
    EXPECT_EQ("", place->GetAmuletImage());
    EXPECT_EQ(amulet_test::kRed, stripe_test::At(place->GetColourAmuletImage(), 1, 5));
    EXPECT_TRUE(stripe_test::BoxTexts().empty());
}

// One step of a score scenario and the scores it leaves.
struct ScoreStep {
    enum Op { add, clear_at_once, clear_draining, run } op;
    float value;  // the score added, or the ticks run
    float shown;
    float target;
};

struct ScoreCase {
    const char* name;
    std::vector<ScoreStep> steps;
};

const ScoreCase kScoreCases[] = {
    // Score value 100, score_up_speed 2: 10 added shows 10 after 2 seconds.
    {"fill",
     {{ScoreStep::add, 10, 0, 10},
      {ScoreStep::run, 100, 5, 10},
      {ScoreStep::run, 100, 10, 10},
      {ScoreStep::run, 50, 10, 10}}},
    // A rise while draining starts from the target, not from the shown score.
    {"add while draining",
     {{ScoreStep::add, 10, 0, 10},
      {ScoreStep::run, 200, 10, 10},
      {ScoreStep::clear_draining, 0, 10, 0},
      {ScoreStep::run, 50, 5, 0},
      {ScoreStep::add, 20, 0, 20},
      {ScoreStep::run, 100, 10, 20},
      {ScoreStep::run, 100, 20, 20}}},
    {"clear at once",
     {{ScoreStep::add, 10, 0, 10},
      {ScoreStep::run, 100, 5, 10},
      {ScoreStep::clear_at_once, 0, 0, 0},
      {ScoreStep::run, 10, 0, 0}}},
    // score_down_speed 1: the drain takes one second whatever the score.
    {"clear draining",
     {{ScoreStep::add, 40, 0, 40},
      {ScoreStep::run, 200, 40, 40},
      {ScoreStep::clear_draining, 0, 40, 0},
      {ScoreStep::run, 50, 20, 0},
      {ScoreStep::run, 50, 0, 0},
      {ScoreStep::run, 10, 0, 0}}},
    // Adding to a rise in progress: the rest is covered in a new 2 seconds.
    {"add while rising",
     {{ScoreStep::add, 10, 0, 10},
      {ScoreStep::run, 100, 5, 10},
      {ScoreStep::add, 10, 5, 20},
      {ScoreStep::run, 100, 12.5f, 20},
      {ScoreStep::run, 100, 20, 20}}},
};

TEST_F(AmuletPlaceTest, TheShownScoreRunsToTheTarget) {
    for (const ScoreCase& c : kScoreCases) {
        const PlacePtr place = mWorld.Make();
        place->SetAmulet(Ankh());
        int i = 0;
        for (const ScoreStep& step : c.steps) {
            switch (step.op) {
                case ScoreStep::add: place->AddScore(step.value); break;
                case ScoreStep::clear_at_once: place->ClearScore(true); break;
                case ScoreStep::clear_draining: place->ClearScore(false); break;
                case ScoreStep::run: Tick(*place, static_cast<int>(step.value)); break;
            }
            EXPECT_NEAR(step.shown, place->GetScore(), 1e-3) << c.name << " step " << i;
            EXPECT_FLOAT_EQ(step.target, place->GetTargetScore()) << c.name << " step " << i;
            ++i;
        }
    }
}

TEST_F(AmuletPlaceTest, TheCompletePercentFollowsTheTargetAndCompletionTheShownScore) {
    const PlacePtr place = mWorld.Make();
    place->SetAmulet(Ankh());
    place->AddScore(10);
    EXPECT_FLOAT_EQ(0.1f, place->GetCompletePercent());
    EXPECT_FLOAT_EQ(0, place->GetScore());
    place->AddScore(140);
    EXPECT_FLOAT_EQ(1, place->GetCompletePercent());  // limited
    Tick(*place, 100);
    EXPECT_FALSE(place->IsCompleted());
    Tick(*place, 100);
    EXPECT_TRUE(place->IsCompleted());
    place->ClearAmulet();
    EXPECT_FALSE(place->IsCompleted());  // only with an amulet
    place->ClearScore(true);
    place->AddScore(-30);
    EXPECT_FLOAT_EQ(0, place->GetCompletePercent());
    // An amulet of no score value is never part-complete.
    place->SetAmulet(CAmulet(1, 0, 0, "none", ""));
    place->AddScore(80);
    EXPECT_FLOAT_EQ(0, place->GetCompletePercent());
}

// A score speed of no positive length (0, what a missing key reads as, a
// negative one, "nan", one so short the rate overflows) moves the shown score
// at once instead of dividing by it.
TEST_F(AmuletPlaceTest, ASpeedOfNoLengthMovesTheScoreAtOnce) {
    for (const char* speed : {"0", "", "-2", "nan", "1e-44"}) {
        LoadBarConstants(speed, speed, "1000");
        const PlacePtr place = mWorld.Make();
        place->SetAmulet(Ankh());
        place->AddScore(10);
        EXPECT_FLOAT_EQ(10, place->GetScore()) << speed;
        EXPECT_TRUE(std::isfinite(place->GetFillRate())) << speed;
        Tick(*place, 3);
        EXPECT_FLOAT_EQ(10, place->GetScore()) << speed;
        place->ClearScore(false);
        EXPECT_FLOAT_EQ(0, place->GetScore()) << speed;
        EXPECT_TRUE(std::isfinite(place->GetDrainRate())) << speed;
        Tick(*place, 3);
        EXPECT_FLOAT_EQ(0, place->GetScore()) << speed;
        EXPECT_EQ(Sexy::FRect(2, 11, 4, 0), place->GetAmuletBarRect()) << speed;
    }
}

TEST_F(AmuletPlaceTest, AScoreThatIsNoNumberChangesNothing) {
    const PlacePtr place = mWorld.Make();
    place->SetAmulet(Ankh());
    place->AddScore(10);
    for (float bad : {std::nanf(""), INFINITY, -INFINITY})
        place->AddScore(bad);
    EXPECT_FLOAT_EQ(10, place->GetTargetScore());
    Tick(*place, 200);
    EXPECT_FLOAT_EQ(10, place->GetScore());
}

struct BarCase {
    float score;
    Sexy::FRect rect;
};

TEST_F(AmuletPlaceTest, TheBarRectangleIsTheFilledLowerPart) {
    const BarCase cases[] = {
        {0, {2, 11, 4, 0}},   // empty: no height, at the bottom of the bar
        {50, {2, 7, 4, 4}},   // half: the lower half
        {150, {2, 3, 4, 8}},  // past full: the whole bar
    };
    for (const BarCase& c : cases) {
        const PlacePtr place = mWorld.Make();
        place->SetAmulet(Ankh());
        place->AddScore(c.score);
        Tick(*place, 200);
        EXPECT_EQ(c.rect, place->GetAmuletBarRect()) << c.score;
    }
    const PlacePtr place = mWorld.Make();
    place->AddScore(50);
    Tick(*place, 200);
    EXPECT_EQ(Sexy::FRect(2, 11, 4, 0), place->GetAmuletBarRect()) << "no score value";
}

// The bar as drawn, screen columns 12..16 and rows 23..31: G grey amulet,
// g grey back, R amulet, B back, W the level line, . nothing.
std::vector<std::string> BarPixels(CAmuletPlace& place) {
    const auto target = stripe_test::Render(place, 32, 40);
    std::vector<std::string> rows;
    for (int y = amulet_test::kScreenY; y <= amulet_test::kScreenY + amulet_test::kBarH; ++y) {
        std::string row;
        for (int x = amulet_test::kScreenX; x <= amulet_test::kScreenX + amulet_test::kBarW; ++x) {
            switch (stripe_test::At(*target, x, y)) {
                case amulet_test::kGreyRed: row += 'G'; break;
                case amulet_test::kGreyBack: row += 'g'; break;
                case amulet_test::kRed: row += 'R'; break;
                case amulet_test::kBack: row += 'B'; break;
                case amulet_test::kWhite: row += 'W'; break;
                case 0u: row += '.'; break;
                default: row += '?'; break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

struct PixelCase {
    const char* name;
    float score;
    bool amulet;    // an amulet shown
    bool fadingIn;  // set again just before drawing: its alpha is 0
    std::vector<std::string> rows;
};

const PixelCase kPixelCases[] = {
    // Grey above the level, colour below it, one row short of the bottom;
    // the line reaches one pixel past the bar.
    {"half full",
     50,
     true,
     false,
     {"GGgg.", "GGgg.", "GGgg.", "GGgg.", "WWWWW", "RRBB.", "RRBB.", ".....", "....."}},
    {"fading in",
     50,
     true,
     true,
     {"gggg.", "gggg.", "gggg.", "gggg.", "WWWWW", "BBBB.", "BBBB.", ".....", "....."}},
    {"full",
     100,
     true,
     false,
     {".....", ".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    // Without an amulet the whole back is drawn first: in colour once the
    // bar has a score, in grey without one.
    {"no amulet, half",
     50,
     false,
     false,
     {"gggg.", "gggg.", "gggg.", "gggg.", "WWWWW", "BBBB.", "BBBB.", "BBBB.", "....."}},
    {"no amulet, empty",
     0,
     false,
     false,
     {"gggg.", "gggg.", "gggg.", "gggg.", "gggg.", "gggg.", "gggg.", "gggg.", "WWWWW"}},
};

TEST_F(AmuletPlaceTest, TheBarIsGreyAboveTheLevelAndInColourBelow) {
    for (const PixelCase& c : kPixelCases) {
        const PlacePtr place = mWorld.Make();
        place->SetAmulet(Ankh());
        place->AddScore(c.score);
        Tick(*place, 200);
        ASSERT_FALSE(place->IsShowing());
        if (c.fadingIn)
            place->SetAmulet(Ankh());
        if (!c.amulet)
            place->ClearAmulet();
        EXPECT_EQ(c.rows, BarPixels(*place)) << c.name;
    }
}

struct FadeCase {
    const char* showTime;
    int ticks;
    int alpha;
    bool showing;
};

// The fade-in lasts one second of updates; show_time only scales its
// timer. Without a show_time the amulet is there at once.
TEST_F(AmuletPlaceTest, TheAmuletFadesInOverOneSecond) {
    const FadeCase cases[] = {
        {"1000", 0, 0, true},      {"1000", 25, 63, true}, {"1000", 50, 127, true}, {"1000", 99, 252, true},
        {"1000", 100, 255, false}, {"500", 25, 63, true},  {"500", 50, 127, true},  {"500", 100, 255, false},
        {"0", 0, 255, true},       {"0", 1, 255, false},   {"-2", 0, 255, true},    {"-2", 1, 255, false},
        {"nan", 0, 255, true},     {"nan", 1, 255, false},
    };
    for (const FadeCase& c : cases) {
        LoadBarConstants("2", "1", c.showTime);
        const PlacePtr place = mWorld.Make();
        place->SetAmulet(Ankh());
        Tick(*place, c.ticks);
        EXPECT_EQ(c.showing, place->IsShowing()) << c.showTime << " after " << c.ticks;
        EXPECT_EQ(c.alpha, place->ShowAlpha()) << c.showTime << " after " << c.ticks;
    }
    // Half way, the grey amulet is drawn half over the grey back.
    LoadBarConstants("2", "1", "1000");
    const PlacePtr place = mWorld.Make();
    place->SetAmulet(Ankh());
    place->AddScore(50);
    Tick(*place, 50);
    const auto target = stripe_test::Render(*place, 32, 40);
    const uint32_t pixel = stripe_test::At(*target, amulet_test::kScreenX, amulet_test::kScreenY);
    const uint32_t red = (pixel >> 16) & 0xFF;
    EXPECT_LT(0x55u, red);
    EXPECT_GT(0x60u, red);
}

struct FlashCase {
    float time;
    int ticks;
    int alpha;
    bool flashing;
};

// Up and back down over the flash, at most a quarter of full strength; a
// flash of no length draws nothing and ends at the next update.
TEST_F(AmuletPlaceTest, TheFlashRisesToMidwayAndFallsAgain) {
    const FlashCase cases[] = {
        {100, 0, 0, true},
        {100, 2, 25, true},
        {100, 5, 63, true},
        {100, 8, 25, true},
        {100, 10, 0, false},
        {0, 0, 0, true},
        {0, 1, 0, false},
        {-5, 0, 0, true},
        {-5, 1, 0, false},
        {std::nanf(""), 0, 0, true},
        {std::nanf(""), 1, 0, false},
    };
    for (const FlashCase& c : cases) {
        const PlacePtr place = mWorld.Make();
        place->SetAmulet(Ankh());
        place->Flash(c.time);
        Tick(*place, c.ticks);
        EXPECT_EQ(c.flashing, place->IsFlashing()) << c.time << " after " << c.ticks;
        EXPECT_EQ(c.alpha, place->FlashAlpha()) << c.time << " after " << c.ticks;
    }
    // Mid-flash the whole bar is brightened by the colour pictures.
    const PlacePtr place = mWorld.Make();
    place->SetAmulet(Ankh());
    place->AddScore(50);
    Tick(*place, 200);
    const auto plain = stripe_test::Render(*place, 32, 40);
    place->Flash(100);
    Tick(*place, 5);
    const auto flashed = stripe_test::Render(*place, 32, 40);
    const int x = amulet_test::kScreenX, y = amulet_test::kScreenY;
    EXPECT_EQ(0u, (stripe_test::At(*plain, x, y + 5) >> 8) & 0xFF);
    EXPECT_LT(0u, (stripe_test::At(*flashed, x, y + 5) >> 8) & 0xFF) << "green added to the red amulet";
    EXPECT_LT(stripe_test::At(*plain, x + 2, y) & 0xFF, stripe_test::At(*flashed, x + 2, y) & 0xFF);
    // Nothing flashes without an amulet.
    place->ClearAmulet();
    const auto bare = stripe_test::Render(*place, 32, 40);
    EXPECT_EQ(amulet_test::kGreyBack, stripe_test::At(*bare, x + 2, y));
}

TEST_F(AmuletPlaceTest, MissingPicturesLeaveThePicturesBlank) {
    const PlacePtr place = mWorld.Make(
        "<amulet amuletx='2' amulety='3' amuletwidth='4' amuletheight='8' backimage='IMAGE_T_NOBODY'/>");
    place->SetAmulet(CAmulet(1, 100, 1, "lost", "IMAGE_T_NOBODY"));
    for (const Sexy::DDImage* image : {&place->GetColourBackImage(), &place->GetGreyBackImage(),
                                       &place->GetColourAmuletImage(), &place->GetGreyAmuletImage()}) {
        ASSERT_EQ(amulet_test::kBarW, image->GetWidth());
        ASSERT_EQ(amulet_test::kBarH, image->GetHeight());
        for (int i = 0; i < amulet_test::kBarW * amulet_test::kBarH; ++i)
            ASSERT_EQ(0u, Bit(*image, i));
    }
    place->AddScore(50);
    Tick(*place, 200);
    const auto target = stripe_test::Render(*place, 16, 16);
    EXPECT_EQ(amulet_test::kWhite, stripe_test::At(*target, 2, 7));  // the line alone
    EXPECT_EQ(0u, stripe_test::At(*target, 2, 8));

    // An amulet without a picture keeps the pictures of the one before.
    const PlacePtr other = mWorld.Make();
    other->SetAmulet(Ankh());
    other->SetAmulet(CAmulet(1, 100, 1, "lost", ""));
    EXPECT_EQ(amulet_test::kRed, stripe_test::At(other->GetColourAmuletImage(), 0, 0));
    EXPECT_TRUE(stripe_test::BoxTexts().empty());
}

TEST_F(AmuletPlaceTest, ApplyingTheTemplateAgainClearsTheAmuletAndItsPictures) {
    board_test::Templates templates;
    const kv::gui::CLoader::CTemplate* t = templates.Get(amulet_test::kTemplate, "amulet");
    const PlacePtr place = boost::make_shared<CAmuletPlace>(t);
    place->SetAmulet(Ankh());
    place->LoadTemplate(*t);
    EXPECT_FALSE(place->IsValidAmulet());
    EXPECT_EQ(0u, stripe_test::At(place->GetColourAmuletImage(), 0, 0));
    EXPECT_EQ(amulet_test::kBack, stripe_test::At(place->GetColourBackImage(), 0, 0));
}

// Sides a template cannot mean leave the pictures empty and the drawing safe.
TEST_F(AmuletPlaceTest, ABarOfNoUsableSizeDrawsNothingOfIt) {
    for (const char* side : {"nan", "-5", "inf"}) {
        const PlacePtr place = mWorld.Make(std::string("<amulet amuletx='2' amulety='3' amuletwidth='") +
                                           side + "' amuletheight='" + side + "' backimage='IMAGE_T_BACK'/>");
        place->SetAmulet(Ankh());
        EXPECT_EQ(0, place->GetColourBackImage().GetWidth()) << side;
        EXPECT_EQ(0, place->GetGreyAmuletImage().GetWidth()) << side;
        place->AddScore(50);
        place->Flash(100);
        Tick(*place, 5);
        const auto target = stripe_test::Render(*place, 16, 16);
        EXPECT_EQ(0u, stripe_test::At(*target, 3, 4)) << side;
    }
}

TEST_F(AmuletPlaceTest, TheCurrentPlaceIsTheLastConstructedUntilItIsDestroyed) {
    PlacePtr first = mWorld.Make();
    EXPECT_EQ(first.get(), CAmuletPlace::GetCurrent());
    PlacePtr second = mWorld.Make();
    EXPECT_EQ(second.get(), CAmuletPlace::GetCurrent());
    first.reset();  // not the current one: nothing changes
    EXPECT_EQ(second.get(), CAmuletPlace::GetCurrent());
    auto loading = std::make_unique<CAmuletPlace>();
    EXPECT_EQ(loading.get(), CAmuletPlace::GetCurrent()) << "also one made for loading";
    loading.reset();
    EXPECT_EQ(nullptr, CAmuletPlace::GetCurrent()) << "the one before does not come back";
    second.reset();
    EXPECT_EQ(nullptr, CAmuletPlace::GetCurrent());
}

TEST_F(AmuletPlaceTest, ALoadedPlaceContinuesAsTheSavedOneWould) {
    const PlacePtr place = mWorld.Make();
    place->SetAmulet(Ankh());
    place->AddScore(60);
    Tick(*place, 50);
    place->Flash(200);
    Tick(*place, 4);
    const std::string bytes = board_test::Save(place);
    EXPECT_NE(std::string::npos, bytes.find("tg::CAmuletPlace"));

    const auto loaded = boost::dynamic_pointer_cast<CAmuletPlace>(board_test::Load(bytes));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.get(), CAmuletPlace::GetCurrent());
    EXPECT_EQ(place->GetRect(), loaded->GetRect());
    EXPECT_EQ(place->GetBar(), loaded->GetBar());
    EXPECT_EQ(place->GetBackImageId(), loaded->GetBackImageId());
    ASSERT_NE(nullptr, loaded->GetAmulet());
    EXPECT_EQ(Ankh(), *loaded->GetAmulet());
    EXPECT_EQ(place->GetFillRate(), loaded->GetFillRate());
    EXPECT_EQ(place->GetDrainRate(), loaded->GetDrainRate());
    EXPECT_TRUE(loaded->IsShowing());
    EXPECT_TRUE(loaded->IsFlashing());
    // The pictures are rebuilt.
    for (int i = 0; i < amulet_test::kBarW * amulet_test::kBarH; ++i) {
        ASSERT_EQ(Bit(place->GetGreyAmuletImage(), i), Bit(loaded->GetGreyAmuletImage(), i));
        ASSERT_EQ(Bit(place->GetColourBackImage(), i), Bit(loaded->GetColourBackImage(), i));
    }
    for (int ticks : {0, 10, 60, 150}) {
        Tick(*place, ticks);
        Tick(*loaded, ticks);
        EXPECT_EQ(place->GetScore(), loaded->GetScore()) << ticks;
        EXPECT_EQ(place->GetTargetScore(), loaded->GetTargetScore()) << ticks;
        EXPECT_EQ(place->IsShowing(), loaded->IsShowing()) << ticks;
        EXPECT_EQ(place->IsFlashing(), loaded->IsFlashing()) << ticks;
        EXPECT_EQ(place->ShowAlpha(), loaded->ShowAlpha()) << ticks;
        EXPECT_EQ(place->FlashAlpha(), loaded->FlashAlpha()) << ticks;
        const auto a = stripe_test::Render(*place, 32, 40);
        const auto b = stripe_test::Render(*loaded, 32, 40);
        for (int i = 0; i < 32 * 40; ++i)
            ASSERT_EQ(Bit(*a, i), Bit(*b, i)) << ticks << " pixel " << i;
    }
    // A cleared amulet stays cleared.
    place->ClearAmulet();
    const auto cleared = boost::dynamic_pointer_cast<CAmuletPlace>(board_test::Load(board_test::Save(place)));
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(cleared->IsValidAmulet());
}

// A save cut short fails; the place it had begun is gone and is not left as
// the current one.
TEST_F(AmuletPlaceTest, ADamagedSaveLeavesNoCurrentPlaceBehind) {
    const PlacePtr place = mWorld.Make();
    place->SetAmulet(Ankh());
    place->AddScore(60);
    const std::string bytes = board_test::Save(place);
    int failed = 0;
    for (size_t cut = 8; cut < bytes.size(); cut += 7) {
        try {
            board_test::Load(bytes.substr(0, cut));
        } catch (const std::exception&) {
            ++failed;
        }
        CAmuletPlace* current = CAmuletPlace::GetCurrent();
        EXPECT_TRUE(current == nullptr || current == place.get()) << cut;
        if (current) {
            EXPECT_FLOAT_EQ(60, current->GetTargetScore());
        }
    }
    EXPECT_LT(0, failed);
}

}  // namespace
