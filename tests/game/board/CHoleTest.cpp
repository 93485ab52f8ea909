#include "game/board/CHole.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "StripeTestSupport.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"

using stripe_test::BoxTexts;
using tg::CHole;
using tg::CShape;

namespace {

class HoleTest : public ::testing::Test {
protected:
    stripe_test::StripeWorld mWorld;
};

const Sexy::Color kRed(200, 10, 10, 255);

TEST_F(HoleTest, InsertShapeRefusesWhatItCannotTakeAndChangesNothing) {
    struct Case {
        const char* what;
        bool marked;
        bool filled;
        boost::shared_ptr<CShape> shape;
    } cases[] = {
        {"a marked hole", true, false, boost::make_shared<CShape>(1, kRed)},
        {"no shape", false, false, boost::shared_ptr<CShape>()},
        {"a shape without an id", false, false, boost::make_shared<CShape>(CShape::kNoShape, kRed)},
        {"a filled hole", false, true, boost::make_shared<CShape>(1, kRed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHole hole(1);
        if (c.filled) {
            ASSERT_TRUE(hole.InsertShape(boost::make_shared<CShape>(2, Sexy::Color(1, 2, 3, 255))));
        }
        if (c.marked)
            hole.Mark();
        hole.Flash(100, Sexy::Color(0, 0, 0), Sexy::Color(255, 255, 255));
        const CHole::State state = hole.GetState();
        const Sexy::Color colour = hole.GetShapeColor();
        EXPECT_FALSE(hole.InsertShape(c.shape));
        EXPECT_EQ(state, hole.GetState());
        EXPECT_EQ(colour, hole.GetShapeColor());
        EXPECT_EQ(c.marked, hole.IsMarked());
        EXPECT_EQ(!c.filled, hole.Empty());
    }
}

TEST_F(HoleTest, InsertShapeKeepsTheColourStopsTheFlashAndIgnoresTheId) {
    CHole hole(1);
    hole.Flash(100, Sexy::Color(0, 0, 0), Sexy::Color(255, 255, 255));
    hole.UpdateF(30);
    EXPECT_TRUE(hole.InsertShape(boost::make_shared<CShape>(4, kRed))) << "matching is the script's rule";
    EXPECT_FALSE(hole.Empty());
    EXPECT_EQ(kRed, hole.GetShapeColor());
    EXPECT_EQ(1, hole.GetShapeID());
    EXPECT_EQ(CHole::inserted, hole.GetState()) << "outside a stripe nothing bakes it";
    EXPECT_FALSE(hole.IsFlashing());
    EXPECT_EQ(0, hole.GetFlashTime());

    CHole marked(2);
    marked.Mark();
    EXPECT_TRUE(marked.InsertShapeInMarked(boost::make_shared<CShape>(2, kRed)));
    EXPECT_FALSE(marked.IsMarked());
    EXPECT_FALSE(marked.Empty());
}

TEST_F(HoleTest, TheFlashPulsesFromTheMiddleToBothColours) {
    CHole hole(1);
    hole.Flash(1000, Sexy::Color(0, 0, 0, 255), Sexy::Color(255, 255, 255, 255));
    EXPECT_EQ(Sexy::Color(127, 127, 127, 255), hole.GetFlashMiddle());
    EXPECT_EQ(Sexy::Color(127, 127, 127, 0), hole.GetFlashAmplitude());
    struct Case {
        float ms;
        int grey;
    } cases[] = {{0, 127}, {250, 0}, {500, 127}, {750, 254}, {1000, 127}, {1250, 0}};
    float at = 0;
    for (const Case& c : cases) {
        hole.UpdateF(c.ms - at);
        at = c.ms;
        SCOPED_TRACE(c.ms);
        const Sexy::Color colour = hole.GetFlashColor();
        EXPECT_NEAR(c.grey, colour.mRed, 1);
        EXPECT_EQ(colour.mRed, colour.mGreen);
        EXPECT_EQ(colour.mRed, colour.mBlue);
        EXPECT_EQ(255, colour.mAlpha);
    }

    // Halves truncate toward zero, also when the second colour is darker.
    CHole other(1);
    other.Flash(100, Sexy::Color(255, 10, 0, 0), Sexy::Color(0, 0, 3, 255));
    EXPECT_EQ(Sexy::Color(-127, -5, 1, 127), other.GetFlashAmplitude());
    EXPECT_EQ(Sexy::Color(128, 5, 1, 127), other.GetFlashMiddle());
}

TEST_F(HoleTest, FlashWhileFlashingDoesNothing) {
    CHole hole(1);
    hole.Flash(100, Sexy::Color(0, 0, 0), Sexy::Color(100, 100, 100));
    hole.UpdateF(40);
    hole.Flash(300, Sexy::Color(50, 50, 50), Sexy::Color(50, 50, 50));
    EXPECT_EQ(100, hole.GetFlashPeriod());
    EXPECT_EQ(40, hole.GetFlashTime());
    EXPECT_EQ(Sexy::Color(50, 50, 50, 255), hole.GetFlashMiddle());
}

TEST_F(HoleTest, ASoftStopLetsTheRunningPulseFinish) {
    CHole hole(1);
    hole.Flash(100, Sexy::Color(0, 0, 0), Sexy::Color(100, 100, 100));
    hole.UpdateF(130);
    hole.StopFlash(false);
    struct Case {
        float dt;
        bool flashing;
    } steps[] = {{30, true}, {30, true}, {9, true}, {1, false}};
    for (const Case& s : steps) {
        hole.UpdateF(s.dt);
        EXPECT_EQ(s.flashing, hole.IsFlashing()) << "at " << hole.GetFlashTime();
    }
    // The stop request stays: a new flash ends once it passes the next
    // multiple of its period after the old stop time.
    hole.Flash(100, Sexy::Color(0, 0, 0), Sexy::Color(100, 100, 100));
    hole.UpdateF(150);
    EXPECT_TRUE(hole.IsFlashing());
    hole.UpdateF(50);
    EXPECT_FALSE(hole.IsFlashing());

    CHole now(1);
    now.Flash(100, Sexy::Color(0, 0, 0), Sexy::Color(100, 100, 100));
    now.UpdateF(130);
    now.StopFlash(true);
    EXPECT_FALSE(now.IsFlashing());
    EXPECT_EQ(0, now.GetFlashTime());
}

TEST_F(HoleTest, AFlashingHoleDrawsItsMaskInTheFlashColour) {
    const auto hole = boost::make_shared<CHole>(1);
    hole->MoveTo(2, 1);
    hole->Flash(1000, Sexy::Color(0, 0, 0, 255), Sexy::Color(255, 255, 255, 255));
    auto drawn = stripe_test::Render(*hole, 12, 6);
    // The mask's left half is opaque white, drawn in the middle grey.
    EXPECT_EQ(0xFF7F7F7Fu, stripe_test::At(*drawn, 2, 1));
    EXPECT_EQ(0xFF7F7F7Fu, stripe_test::At(*drawn, 5, 4));
    EXPECT_EQ(0u, stripe_test::At(*drawn, 6, 1)) << "the mask's clear half";

    // A period under a millisecond has no whole phase: the middle colour, no
    // division by zero.
    CHole tiny(1);
    tiny.Flash(0.5f, Sexy::Color(0, 0, 0, 255), Sexy::Color(255, 255, 255, 255));
    tiny.UpdateF(0.25f);
    EXPECT_EQ(Sexy::Color(127, 127, 127, 255), tiny.GetFlashColor());
    drawn = stripe_test::Render(tiny, 12, 6);
    EXPECT_EQ(0xFF7F7F7Fu, stripe_test::At(*drawn, 0, 0));

    CHole still(1);
    drawn = stripe_test::Render(still, 12, 6);
    EXPECT_EQ(0u, stripe_test::At(*drawn, 0, 0)) << "no flash, no mask";
}

TEST_F(HoleTest, SetBonusShowsACentredCopyInPlaceOfTheOldOne) {
    const auto hole = boost::make_shared<CHole>(1);
    hole->Resize(30, 20);
    ASSERT_NE(nullptr, hole->GetBonus());
    EXPECT_EQ("none", hole->GetBonus()->GetBonusID());
    EXPECT_TRUE(hole->GetChildren().empty()) << "the default bonus is not shown";

    const tg::CBonus coins(0, 0, 1000, "coins");
    hole->SetBonus(coins);
    tg::CBonus* first = hole->GetBonus();
    ASSERT_NE(&coins, first);
    EXPECT_EQ("coins", first->GetBonusID());
    EXPECT_EQ(hole.get(), first->GetParent());
    EXPECT_EQ(10, first->GetRect().mX) << "30 / 2 - 10 / 2";
    EXPECT_EQ(7, first->GetRect().mY) << "20 / 2 - 6 / 2";

    hole->SetBonus(tg::CBonus(0, 0, 1000, "wide"));
    hole->UpdateF(0);
    ASSERT_EQ(1u, hole->GetChildren().size());
    EXPECT_EQ("wide", hole->GetBonus()->GetBonusID());
    EXPECT_EQ(hole->GetBonus(), hole->GetChildren().front().get());
    EXPECT_EQ(5, hole->GetBonus()->GetRect().mX);
    EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
