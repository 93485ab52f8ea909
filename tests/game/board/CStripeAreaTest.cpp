#include "game/board/CStripeArea.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "StripeAreaTestSupport.h"
#include "StripeTestSupport.h"
#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CLoader.h"
#include "game/app/CConstantsRegistry.h"
#include "game/board/CGame.h"
#include "game/board/CHole.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/meta/GameWidgets.h"
#include "support/TempDir.h"

using area_test::MakeArea;
using area_test::MakeStripe;
using area_test::Ys;
using stripe_test::BoxTexts;
using tg::CHole;
using tg::CStripe;
using tg::CStripeArea;
using Texts = std::vector<std::string>;

namespace {

class StripeAreaTest : public ::testing::Test {
protected:
    void Tick(CStripeArea& area, int ticks = 1) {
        for (int i = 0; i < ticks; ++i)
            area.UpdateF(10);
    }
    // Runs the arrival to its end and lets the stack settle.
    void Arrive(CStripeArea& area, int settleTicks = 0) {
        area.StartPlay();
        for (int i = 0; i < 100000 && area.GetState() == CStripeArea::arriving; ++i)
            Tick(area);
        ASSERT_EQ(CStripeArea::playing, area.GetState());
        Tick(area, settleTicks);
    }

    stripe_test::StripeWorld mWorld;
    area_test::AreaSounds mSounds;
    area_test::ScopedSpeeds mSpeeds{100, 50, 300, 200};
};

TEST_F(StripeAreaTest, ANewAreaIsIdleAndEmpty) {
    const auto area = MakeArea(800, 300);
    EXPECT_EQ(CStripeArea::idle, area->GetState());
    EXPECT_FALSE(area->IsPlaying());
    EXPECT_FALSE(area->IsPaused());
    EXPECT_EQ(0, area->EnumStripes());
    EXPECT_EQ(nullptr, area->GetStripe(0));
    EXPECT_EQ(CStripeArea::kFlashIdAtStart, area->GetFlashId());
    EXPECT_FALSE(area->IsFlashOn());
    EXPECT_EQ(0.0f, area->GetFlashPeriod()) << "initialised, though only read after FlashHoles";
    EXPECT_TRUE(area->IsClipping());
    EXPECT_EQ(Sexy::Color(0, 0, 0, 255), area->GetFlashColour1());
    const CStripeArea loaded;
    EXPECT_EQ(CStripeArea::kFlashIdAtStart, loaded.GetFlashId());
}

// With start speed 300, a highest stripe of speed -100 and an area 800 wide,
// the arrival starts at 300 pixels per second and slows linearly to 100;
// the stripe at index k sits at height - (k + 1) * stripe height.
TEST_F(StripeAreaTest, TheArrivalSlowsFromTheStartSpeedToTheStripesOwn) {
    const auto area = MakeArea(800, 300);
    const auto right = MakeStripe(40, 800, 50);
    const auto left = MakeStripe(-10, 800, 50);
    const auto highest = MakeStripe(-100, 800, 50);
    for (const auto& stripe : {highest, left, right})
        area->InsertStripe(stripe);
    ASSERT_EQ(3, area->EnumStripes());
    // The last one inserted is the lowest.
    ASSERT_EQ(right.get(), area->GetStripe(0));
    ASSERT_EQ(highest.get(), area->GetStripe(2));

    area->StartPlay();
    struct Row {
        int tick;
        float distance;
    } rows[] = {{1, 3.0f}, {2, 5.9925f}, {3, 8.97752f}, {50, 141.169f}, {100, 265.731f}, {300, 633.692f}};
    int tick = 0;
    float last = 0;
    for (const Row& row : rows) {
        for (; tick < row.tick; ++tick) {
            area->UpdateF(10);
            const float distance = area->GetArrivalDistance();
            const float step = distance - last;
            last = distance;
            // 100 to 300 pixels per second, never faster than the step before.
            ASSERT_LE(step, 3.0f + 1e-4f) << tick;
            ASSERT_GE(step, 1.0f) << tick;
        }
        EXPECT_NEAR(row.distance, area->GetArrivalDistance(), 1e-3) << "tick " << row.tick;
        const float d = area->GetArrivalDistance();
        // By its own speed: from the left when it is not negative.
        EXPECT_FLOAT_EQ(800 - d, highest->GetRect().mX) << row.tick;
        EXPECT_FLOAT_EQ(800 - d, left->GetRect().mX) << row.tick;
        EXPECT_FLOAT_EQ(d - 800, right->GetRect().mX) << row.tick;
        EXPECT_EQ((std::vector<float>{250, 200, 150}), Ys(*area)) << row.tick;
        EXPECT_EQ(CStripeArea::arriving, area->GetState());
        EXPECT_EQ(CStripe::idle, highest->GetState());
    }
    // The distance reaches the stripes' width at tick 439, at about 100
    // pixels per second; the stripes start moving there.
    for (; tick < 438; ++tick)
        area->UpdateF(10);
    EXPECT_EQ(CStripeArea::arriving, area->GetState());
    area->UpdateF(10);
    EXPECT_EQ(CStripeArea::playing, area->GetState());
    EXPECT_TRUE(area->IsPlaying());
    EXPECT_NEAR(800.1046f, area->GetArrivalDistance(), 1e-3);
    EXPECT_NEAR(-0.1046f, highest->GetRect().mX, 1e-3) << "not snapped to 0";
    for (const auto& stripe : {right, left, highest})
        EXPECT_EQ(CStripe::moving, stripe->GetState());
    EXPECT_EQ(CStripeArea::playing, area->GetState());
}

TEST_F(StripeAreaTest, StartPlayPlaysTheArrivalSoundOnlyFromIdle) {
    const auto area = MakeArea(100, 100);
    area->InsertStripe(MakeStripe(50, 100, 20));
    area->StartPlay();
    EXPECT_EQ((Texts{"sound_stripe_arrive"}), mSounds.Played());
    Tick(*area, 5);
    ASSERT_GT(area->GetArrivalDistance(), 0);
    mSounds.Forget();
    area->StartPlay();  // arriving: restarts silently
    EXPECT_EQ(0.0f, area->GetArrivalDistance());
    Arrive(*area);
    area->StartPlay();  // playing: restarts silently
    EXPECT_EQ(CStripeArea::arriving, area->GetState());
    EXPECT_EQ(0.0f, area->GetArrivalDistance());
    EXPECT_EQ(Texts{}, mSounds.Played());
}

TEST_F(StripeAreaTest, EndPlayDoesNothingWhileIdleOrLeaving) {
    const auto area = MakeArea(100, 100);
    area->InsertStripe(MakeStripe(50, 100, 20));
    area->EndPlay();
    EXPECT_EQ(CStripeArea::idle, area->GetState());
    Arrive(*area);
    area->Pause(100, 1000);
    mSounds.Forget();
    area->EndPlay();
    EXPECT_EQ(CStripeArea::leaving, area->GetState());
    EXPECT_EQ(0.0f, area->GetPauseTime());
    EXPECT_EQ(0.0f, area->GetSlowDownTime());
    EXPECT_EQ(0.0f, area->GetPauseElapsed());
    Tick(*area, 3);
    const float distance = area->GetLeavingDistance();
    area->EndPlay();
    EXPECT_EQ(distance, area->GetLeavingDistance()) << "leaving already: no restart";
    EXPECT_EQ((Texts{"sound_stripe_deploy"}), mSounds.Played());
}

// The leaving freezes the stripes and slides them out to both sides,
// speeding up towards the edge, until the distance reaches the width.
TEST_F(StripeAreaTest, TheStripesLeaveToBothSidesAndStayInTheArea) {
    const auto area = MakeArea(800, 300);
    for (int i = 0; i < 3; ++i)
        area->InsertStripe(MakeStripe(i == 0 ? -100 : 30, 800, 50, {1}));  // the first is the highest
    Arrive(*area, 20);
    const std::vector<float> ys = Ys(*area);
    area->EndPlay();
    struct Row {
        int tick;
        float distance;
    } rows[] = {{1, 2.0f}, {2, 4.00251f}, {100, 215.848f}};
    int tick = 0;
    for (const Row& row : rows) {
        for (; tick < row.tick; ++tick)
            Tick(*area);
        EXPECT_NEAR(row.distance, area->GetLeavingDistance(), 1e-3) << row.tick;
        const float d = area->GetLeavingDistance();
        EXPECT_EQ(d, area->GetStripe(0)->GetRect().mX);
        EXPECT_EQ(-d, area->GetStripe(1)->GetRect().mX);
        EXPECT_EQ(d, area->GetStripe(2)->GetRect().mX);
        EXPECT_EQ(ys, Ys(*area)) << "the stack stands still";
        for (const auto& stripe : area->GetStripes())
            EXPECT_EQ(CStripe::frozen, stripe->GetState());
    }
    for (; tick < 247; ++tick)
        Tick(*area);
    EXPECT_EQ(CStripeArea::leaving, area->GetState());
    Tick(*area);
    EXPECT_EQ(CStripeArea::idle, area->GetState());
    EXPECT_FALSE(area->IsPlaying());
    EXPECT_EQ(3, area->EnumStripes());
    const float x = area->GetStripe(0)->GetRect().mX;
    Tick(*area, 10);
    EXPECT_EQ(x, area->GetStripe(0)->GetRect().mX) << "idle: nothing moves";
}

// Pause (500, 2000) while playing: the stripes slow to a stop over 500 ms,
// stand, and after 2500 ms the area plays again and they speed up the other
// way over 500 ms; a second pause meanwhile only lengthens the standstill.
TEST_F(StripeAreaTest, APauseSlowsStandsAndResumesTheOtherWay) {
    const auto area = MakeArea(100, 100);
    const auto stripe = MakeStripe(100, 100, 20, {1, 2});
    area->InsertStripe(stripe);
    Arrive(*area);
    area->Pause(500, 2000);
    EXPECT_TRUE(area->IsPaused());
    EXPECT_TRUE(area->IsPlaying());
    EXPECT_EQ(CStripe::slowing_down, stripe->GetState());
    EXPECT_EQ(500.0f, stripe->GetRampTime());
    Tick(*area, 51);
    EXPECT_EQ(CStripe::stopped, stripe->GetState());
    const float offset = stripe->GetOffset();
    Tick(*area, 100);
    EXPECT_EQ(offset, stripe->GetOffset()) << "standing";
    area->Pause(500, 1000);  // paused already: only a longer standstill
    EXPECT_EQ(3000.0f, area->GetPauseTime());
    EXPECT_EQ(500.0f, area->GetSlowDownTime());
    Tick(*area, 350 - 151);
    EXPECT_EQ(CStripeArea::paused, area->GetState());
    EXPECT_EQ(3500.0f, area->GetPauseElapsed());
    Tick(*area);
    EXPECT_EQ(CStripeArea::playing, area->GetState());
    EXPECT_EQ(0.0f, area->GetPauseElapsed());
    EXPECT_EQ(CStripe::speeding_up, stripe->GetState());
    EXPECT_EQ(500.0f, stripe->GetRampTime());
    Tick(*area);
    EXPECT_EQ(-100, stripe->GetSpeed()) << "the other way";
    Tick(*area, 50);
    EXPECT_EQ(CStripe::moving, stripe->GetState());
}

TEST_F(StripeAreaTest, APauseWhileIdleEndsInPlayAndOneWhileArrivingOnlyAddsTime) {
    const auto area = MakeArea(100, 100);
    area->InsertStripe(MakeStripe(100, 100, 20, {1}));
    area->Pause(0, 100);
    EXPECT_EQ(CStripeArea::paused, area->GetState());
    Tick(*area, 11);
    EXPECT_EQ(CStripeArea::playing, area->GetState());

    area->StartPlay();
    area->Pause(300, 700);
    EXPECT_EQ(CStripeArea::arriving, area->GetState());
    EXPECT_EQ(800.0f, area->GetPauseTime()) << "100 left from the pause before";
    EXPECT_EQ(0.0f, area->GetSlowDownTime());
}

// A pause counts its standstill from its own start, also after an Unpause
// cut the one before short.
TEST_F(StripeAreaTest, APauseAfterAnEarlyUnpauseStandsItsWholeTime) {
    const auto area = MakeArea(100, 100);
    area->InsertStripe(MakeStripe(100, 100, 20, {1}));
    Arrive(*area);
    area->Pause(0, 1000);
    Tick(*area, 50);
    area->Unpause();
    EXPECT_EQ(CStripeArea::playing, area->GetState());
    area->Pause(0, 1000);
    Tick(*area, 100);
    EXPECT_EQ(CStripeArea::paused, area->GetState());
    Tick(*area);
    EXPECT_EQ(CStripeArea::playing, area->GetState());
}

// Removing a middle stripe closes the gap from both sides: the upper one
// falls at the drop speed (and rises with the top), the lower one rises at
// the up speed; the top stripe never goes above 0.
TEST_F(StripeAreaTest, RemovingAMiddleStripeClosesTheGapFromBothSides) {
    const auto area = MakeArea(100, 300);
    for (int i = 0; i < 3; ++i)
        area->InsertStripe(MakeStripe(20, 100, 50));
    Arrive(*area, 1000);
    ASSERT_EQ((std::vector<float>{100, 50, 0}), Ys(*area)) << "the stack against the top edge";
    const boost::shared_ptr<CStripe> middle = area->GetStripes()[1];
    area->RemoveStripe(middle.get());
    ASSERT_EQ(2, area->EnumStripes());
    EXPECT_EQ(-1, area->GetStripeNum(middle.get()));
    struct Row {
        int tick;
        float lower, top;
    } rows[] = {{1, 99.5f, 0.5f}, {10, 95, 5}, {50, 75, 25}, {60, 70, 20}, {100, 50, 0}, {150, 50, 0}};
    int tick = 0;
    for (const Row& row : rows) {
        for (; tick < row.tick; ++tick) {
            Tick(*area);
            ASSERT_GE(area->GetStripe(1)->GetRect().mY, 0.0f) << tick;
        }
        EXPECT_EQ((std::vector<float>{row.lower, row.top}), Ys(*area)) << "tick " << row.tick;
    }
    EXPECT_EQ(nullptr, middle->GetParent()) << "no longer a child";
}

// A stripe inserted at the front starts below the area and rises into place;
// it moves at once when the area is playing.
TEST_F(StripeAreaTest, InsertedStripesGoBelowTheLowestOne) {
    const auto area = MakeArea(100, 120);
    const auto first = MakeStripe(10, 100, 50);
    first->MoveTo(7, -30);
    area->InsertStripe(first);
    EXPECT_EQ(7.0f, first->GetRect().mX) << "keeps its own x";
    EXPECT_EQ(120.0f, first->GetRect().mY) << "the area's height";
    EXPECT_EQ(area.get(), first->GetParent());
    EXPECT_EQ(CStripe::idle, first->GetState());
    first->MoveTo(0, 10.7f);
    const auto second = MakeStripe(10, 100, 40);
    area->InsertStripe(second);
    EXPECT_EQ(120.0f, second->GetRect().mY) << "10 + 50 is less than the height";
    const auto third = MakeStripe(10, 100, 40, {1});
    second->MoveTo(0, 100.9f);
    area->InsertStripe(third);
    EXPECT_EQ(140.0f, third->GetRect().mY) << "the lowest one's y truncated, plus its height";
    EXPECT_EQ(third.get(), area->GetStripe(0));
    EXPECT_EQ(first.get(), area->GetStripe(2));
    EXPECT_EQ(2, area->GetStripeNum(first.get()));

    EXPECT_EQ(Texts{}, BoxTexts());

    const auto playing = MakeArea(100, 300);
    playing->InsertStripe(MakeStripe(10, 100, 50));
    Arrive(*playing, 500);
    ASSERT_EQ((std::vector<float>{0}), Ys(*playing));
    const auto late = MakeStripe(10, 100, 20, {1});
    playing->InsertStripe(late);
    EXPECT_EQ(CStripe::moving, late->GetState()) << "playing: it moves at once";
    EXPECT_EQ(300.0f, late->GetRect().mY);
    Tick(*playing);
    EXPECT_EQ(299.5f, late->GetRect().mY) << "rising at the up speed";
    Tick(*playing, 600);
    EXPECT_EQ((std::vector<float>{50, 0}), Ys(*playing));
}

TEST_F(StripeAreaTest, AStripeWithAPlaceElsewhereIsRefusedAndNotQueued) {
    const auto area = MakeArea(100, 100);
    const auto other = MakeArea(100, 100);
    const auto stripe = MakeStripe(10, 100, 20);
    other->InsertStripe(stripe);
    const float y = stripe->GetRect().mY;
    stripe->MoveTo(3, y);
    area->InsertStripe(stripe);
    ASSERT_EQ(1u, BoxTexts().size());
    EXPECT_EQ(0u, BoxTexts()[0].rfind("Message: Error in InsertStripe: ", 0)) << BoxTexts()[0];
    EXPECT_EQ(0, area->EnumStripes()) << "not left in the queue as a second owner";
    EXPECT_EQ(other.get(), stripe->GetParent());
    EXPECT_EQ(3.0f, stripe->GetRect().mX);
    EXPECT_EQ(y, stripe->GetRect().mY) << "not moved either";

    platform::ClearMessageBoxLog();
    other->InsertStripe(stripe);  // the same area twice
    EXPECT_EQ(1u, BoxTexts().size());
    EXPECT_EQ(1, other->EnumStripes());
    other->InsertStripe(nullptr);
    EXPECT_EQ(1, other->EnumStripes());

    // Another area's stripe is not this one's to remove.
    platform::ClearMessageBoxLog();
    area->RemoveStripe(stripe.get());
    area->RemoveStripe(nullptr);
    EXPECT_EQ(1, other->EnumStripes());
    EXPECT_EQ(other.get(), stripe->GetParent());
    EXPECT_EQ(Texts{}, BoxTexts());
}

TEST_F(StripeAreaTest, FreeHolesAreCountedOverEveryStripe) {
    const auto area = MakeArea(100, 100);
    const auto a = MakeStripe(10, 16, 4, {1, 2});
    const auto b = MakeStripe(10, 16, 4, {1, 1});
    area->InsertStripe(a);
    area->InsertStripe(b);
    EXPECT_EQ(3, area->CountFreeHoles(1));
    EXPECT_EQ(1, area->CountFreeHoles(2));
    EXPECT_EQ(0, area->CountFreeHoles(3));
    EXPECT_TRUE(area->HasFreeHoles(2, true));
    ASSERT_TRUE(a->GetHole(1)->InsertShape(boost::make_shared<tg::CShape>(2, Sexy::Color(1, 2, 3))));
    EXPECT_FALSE(area->HasFreeHoles(2, false));
    b->GetHole(0)->Mark();
    EXPECT_EQ(3, area->CountFreeHoles(1)) << "marked holes count as free";
    // Only holes wholly inside their stripe count as visible.
    a->GetHole(0)->MoveTo(-1, 0);
    b->GetHole(0)->MoveTo(9, 0);
    b->GetHole(1)->MoveTo(12, 0);
    EXPECT_FALSE(area->HasFreeHoles(1, true));
    EXPECT_TRUE(area->HasFreeHoles(1, false));
}

// FlashHoles only arms the flashing; ChangeFlashID picks the holes; the
// flashing ends by itself when its time has run out.
TEST_F(StripeAreaTest, TheFreeHolesOfOneIdFlashUntilTheTimeRunsOut) {
    const auto area = MakeArea(100, 100);
    const auto stripe = MakeStripe(10, 24, 4, {1, 1, 2});
    area->InsertStripe(stripe);
    ASSERT_TRUE(stripe->GetHole(1)->InsertShape(boost::make_shared<tg::CShape>(1, Sexy::Color(1, 2, 3))));
    const CHole& free1 = *stripe->GetHole(0);
    const CHole& filled1 = *stripe->GetHole(1);
    const CHole& free2 = *stripe->GetHole(2);

    area->ChangeFlashID(1);
    EXPECT_EQ(CStripeArea::kFlashIdAtStart, area->GetFlashId()) << "not armed: nothing";
    EXPECT_FALSE(free1.IsFlashing());

    const Sexy::Color black(0, 0, 0, 255), white(255, 255, 255, 255);
    area->FlashHoles(1000, 200, black, white);
    area->FlashHoles(2000, 200, black, white);
    EXPECT_TRUE(area->IsFlashOn());
    EXPECT_EQ(3000.0f, area->GetFlashTime()) << "the times add up";
    EXPECT_FALSE(free1.IsFlashing()) << "no id named yet";
    area->ChangeFlashID(1);
    EXPECT_TRUE(free1.IsFlashing());
    EXPECT_EQ(200.0f, free1.GetFlashPeriod());
    EXPECT_EQ(Sexy::Color(127, 127, 127, 255), free1.GetFlashColor());
    EXPECT_FALSE(filled1.IsFlashing());
    EXPECT_FALSE(free2.IsFlashing());
    Tick(*area, 5);
    area->ChangeFlashID(2);
    EXPECT_FALSE(free1.IsFlashing()) << "the old id stops at once";
    EXPECT_TRUE(free2.IsFlashing());

    Tick(*area, 295);
    EXPECT_TRUE(area->IsFlashOn()) << "3000 ms: not below 0 yet";
    Tick(*area);
    EXPECT_FALSE(area->IsFlashOn());
    EXPECT_EQ(-1, area->GetFlashId());
    EXPECT_EQ(0.0f, area->GetFlashTime());
    EXPECT_FALSE(free2.IsFlashing()) << "stopped at once";
}

TEST_F(StripeAreaTest, ClearRemovesEveryStripeAndStopsTheFlashingAtOnce) {
    const auto area = MakeArea(100, 100);
    const auto a = MakeStripe(10, 16, 4, {1});
    const auto b = MakeStripe(10, 16, 4, {1});
    area->InsertStripe(a);
    area->InsertStripe(b);
    area->FlashHoles(5000, 100, Sexy::Color(0, 0, 0), Sexy::Color(255, 0, 0));
    area->ChangeFlashID(1);
    ASSERT_TRUE(a->GetHole(0)->IsFlashing());
    area->StopFlash(false);
    EXPECT_FALSE(area->IsFlashOn());
    EXPECT_TRUE(a->GetHole(0)->IsFlashing()) << "a soft stop lets the pulse finish";
    area->FlashHoles(5000, 100, Sexy::Color(0, 0, 0), Sexy::Color(255, 0, 0));
    area->ChangeFlashID(1);
    area->Clear();
    EXPECT_EQ(0, area->EnumStripes());
    EXPECT_FALSE(area->IsFlashOn());
    EXPECT_EQ(-1, area->GetFlashId());
    EXPECT_EQ(0.0f, area->GetFlashTime());
    Tick(*area);
    EXPECT_EQ(nullptr, a->GetParent());
    EXPECT_TRUE(area->GetChildren().empty());
}

TEST_F(StripeAreaTest, TheGreyscaleEffectStartsOnEveryStripe) {
    const auto area = MakeArea(100, 100);
    const auto a = MakeStripe(10, 16, 4, {1, 2});
    const auto b = MakeStripe(-10, 16, 4, {1, 2});
    for (const auto& stripe : {a, b}) {
        stripe->GenerateImage();
        area->InsertStripe(stripe);
    }
    area->PlayGrayscaleEffect(400);
    EXPECT_EQ((Texts{"sound_stripe_gray"}), mSounds.Played());
    for (const auto& stripe : {a, b}) {
        EXPECT_TRUE(stripe->IsGreyOn());
        EXPECT_FALSE(stripe->IsGreyDone());
        EXPECT_NE(nullptr, stripe->GetGreyCopy());
    }
}

// Mouse presses and releases reach the stripes only inside the area.
TEST_F(StripeAreaTest, OnlyPointsInsideTheAreaReachTheStripes) {
    struct Recorder : kv::gui::CBaseWidget {
        Recorder() : CBaseWidget("", 0) {}
        bool MouseDown(int x, int y, int, int) override {
            downs.push_back({x, y});
            return true;
        }
        void MouseUp(int x, int y, int) override { ups.push_back({x, y}); }
        std::vector<std::pair<int, int>> downs, ups;
    };
    const auto area = MakeArea(100, 50);
    area->MoveTo(20, 10);
    const auto recorder = boost::make_shared<Recorder>();
    recorder->Resize(100, 50);
    area->AddWidget(recorder);
    EXPECT_FALSE(area->MouseDown(5, 15, 0, 0)) << "left of the area";
    area->MouseUp(130, 15, 0);
    EXPECT_TRUE(recorder->downs.empty());
    EXPECT_TRUE(recorder->ups.empty());
    EXPECT_TRUE(area->MouseDown(25, 15, 0, 0)) << "the composition's answer";
    area->MouseUp(119, 59, 1);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{5, 5}}), recorder->downs) << "in the area's coordinates";
    EXPECT_EQ((std::vector<std::pair<int, int>>{{99, 49}}), recorder->ups);
}

// Widths of 0, an area that shrank below the distance gone and stripes
// wider than the area end their slide instead of dividing by 0 or running
// forever.
TEST_F(StripeAreaTest, DegenerateWidthsEndTheSlides) {
    {
        const auto area = MakeArea(0, 100);
        area->InsertStripe(MakeStripe(-50, 0, 20));
        area->StartPlay();
        Tick(*area);
        EXPECT_EQ(CStripeArea::playing, area->GetState());
        EXPECT_TRUE(std::isfinite(area->GetArrivalDistance()));
        EXPECT_TRUE(std::isfinite(area->GetStripe(0)->GetRect().mX));
        area->EndPlay();
        Tick(*area);
        EXPECT_EQ(CStripeArea::idle, area->GetState());
        EXPECT_EQ(-0.5f, area->GetStripe(0)->GetRect().mX) << "where the arrival left it";
    }
    {
        // Stripes twice as wide as the area still arrive.
        const auto area = MakeArea(100, 100);
        area->InsertStripe(MakeStripe(-50, 200, 20));
        area->StartPlay();
        for (int i = 0; i < 1000 && area->GetState() == CStripeArea::arriving; ++i)
            Tick(*area);
        EXPECT_EQ(CStripeArea::playing, area->GetState());
        // A width that shrinks below the distance gone ends the leaving.
        area->EndPlay();
        Tick(*area, 20);
        ASSERT_EQ(CStripeArea::leaving, area->GetState());
        area->Resize(area->GetLeavingDistance(), 100);
        Tick(*area);
        EXPECT_EQ(CStripeArea::idle, area->GetState());
        EXPECT_TRUE(std::isfinite(area->GetStripe(0)->GetRect().mX));
    }
    {
        // No speeds at all (no constants read): nothing moves, nothing breaks.
        tg::CStripeArea::ReadStripesConstants({});
        const auto area = MakeArea(100, 100);
        area->InsertStripe(MakeStripe(0, 100, 20, {1}));
        area->StartPlay();
        Tick(*area, 10);
        EXPECT_EQ(CStripeArea::arriving, area->GetState());
        EXPECT_EQ(0.0f, area->GetArrivalDistance());
        area->Pause(0, 0);
        area->EndPlay();
        Tick(*area, 10);
        EXPECT_TRUE(std::isfinite(area->GetLeavingDistance()));
    }
}

TEST(StripeAreaConstants, TheStripesGroupSetsTheFourSpeeds) {
    testing_support::TempDir dir;
    tg::CConstantsRegistry& registry = tg::constants_registry();
    registry.Load(dir.Write("constants.xml",
                            "<?xml version=\"1.0\"?>\n<data>\n"
                            "  <constant group=\"stripes\" name=\"drop_speed\" value=\"120.5\"/>\n"
                            "  <constant group=\"stripes\" name=\"up_speed\" value=\"60\"/>\n"
                            "  <constant group=\"stripes\" name=\"start_speed\" value=\"300\"/>\n"
                            "  <constant group=\"stripes\" name=\"end_speed\" value=\"oops\"/>\n"
                            "</data>\n"));
    const CStripeArea::Speeds& speeds = CStripeArea::GetSpeeds();
    EXPECT_EQ(120.5f, speeds.drop);
    EXPECT_EQ(60.0f, speeds.up);
    EXPECT_EQ(300.0f, speeds.start);
    EXPECT_EQ(0.0f, speeds.end) << "not a number: 0";
    // A key the group lost reads as 0.
    registry.GetGroup("stripes").erase("up_speed");
    registry.Load(dir.Write("other.xml", "<?xml version=\"1.0\"?>\n<data>\n</data>\n"));
    EXPECT_EQ(0.0f, speeds.up);
    EXPECT_EQ(120.5f, speeds.drop);
    registry.GetGroup("stripes").clear();
    CStripeArea::ReadStripesConstants({});
    EXPECT_EQ(0.0f, speeds.drop);
}

// The game's keyword "stripe_area" builds the area from its own element.
TEST(StripeAreaKeyword, ATemplateChildStripeAreaMakesAStripeArea) {
    tg::RegisterGameWidgetCreators();
    testing_support::TempDir dir;
    kv::gui::CLoader loader(false);
    loader.LoadFile(dir.Write("screen.xml",
                              "<templates><game id='screen'>"
                              "<Stripe_Area id='stripes' x='12' y='34' width='640' height='360'/>"
                              "</game></templates>"));
    const auto game = boost::make_shared<tg::CGame>(loader.GetTemplate("game"), nullptr);
    const auto area = boost::dynamic_pointer_cast<CStripeArea>(game->GetWidget("stripes"));
    ASSERT_TRUE(area);
    EXPECT_EQ(12.0f, area->GetRect().mX);
    EXPECT_EQ(34.0f, area->GetRect().mY);
    EXPECT_EQ(640.0f, area->GetRect().mWidth);
    EXPECT_EQ(360.0f, area->GetRect().mHeight);
    EXPECT_TRUE(area->IsClipping());
    EXPECT_EQ(CStripeArea::idle, area->GetState());
    EXPECT_EQ(CStripeArea::kFlashIdAtStart, area->GetFlashId());
}

}  // namespace
