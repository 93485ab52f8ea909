#include "game/board/CBonus.h"

#include <gtest/gtest.h>

#include <cmath>

#include "StripeTestSupport.h"
#include "platform/Random.h"

using stripe_test::BoxTexts;
using tg::CBonus;

namespace {

class BonusTest : public ::testing::Test {
protected:
    stripe_test::StripeWorld mWorld;
};

// Runs the bonus up to `ms` in updates of 10 ms.
void RunTo(CBonus& bonus, float ms) {
    while (bonus.GetTimer() + 5 < ms)
        bonus.UpdateF(10);
}

TEST_F(BonusTest, ConstructedWithTimesItFadesLivesFadesAndSwitchesOff) {
    CBonus bonus(500, 500, 3000, "coins");
    EXPECT_TRUE(bonus.IsEnabled());
    EXPECT_EQ("IMAGE_T_BONUS", bonus.GetImage().GetImageId()) << "the first row of an id wins";
    EXPECT_EQ(10, bonus.GetRect().mWidth);
    EXPECT_EQ(6, bonus.GetRect().mHeight);
    struct Case {
        float ms;
        int alpha;
        bool enabled;
    } cases[] = {{10, 5, true},     {250, 127, true},  {490, 249, true}, {500, 255, true}, {1000, 255, true},
                 {2500, 255, true}, {2750, 127, true}, {2990, 5, true},  {3000, 0, true},  {3010, 0, false}};
    for (const Case& c : cases) {
        RunTo(bonus, c.ms);
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(c.alpha, bonus.GetImage().GetColor().mAlpha);
        EXPECT_EQ(c.enabled, bonus.IsEnabled());
    }
    EXPECT_FALSE(bonus.kv::gui::CImageWidget::IsEnabled()) << "the widget itself stays disabled for clicks";
}

TEST_F(BonusTest, WithoutFadeTimesItIsOpaqueUntilItSwitchesOff) {
    CBonus bonus(0, 0, 100, "coins");
    for (int i = 0; i < 10; ++i) {
        bonus.UpdateF(10);
        EXPECT_EQ(255, bonus.GetImage().GetColor().mAlpha);
        EXPECT_TRUE(bonus.IsEnabled());
    }
    bonus.UpdateF(10);
    EXPECT_FALSE(bonus.IsEnabled());
    const auto drawn = stripe_test::Render(bonus, 40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(0u, stripe_test::At(*drawn, x, y)) << "a switched-off bonus draws nothing";
}

TEST_F(BonusTest, TheGlowTurnsAtARandomSpeedAndPulsesBetweenItsScales) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        platform::SRand(seed);
        CBonus bonus(0, 0, 10000, "coins");
        const float speed = std::fabs(bonus.GetGlowSpeed());
        EXPECT_LE(1.0471667f, speed);
        EXPECT_GE(3.1415f, speed);
        EXPECT_GE(bonus.GetGlowAngle(), 0);
        EXPECT_LT(bonus.GetGlowAngle(), 6.283f);
        EXPECT_FLOAT_EQ(0.4f, bonus.GetGlowScale());
        const float angle = bonus.GetGlowAngle();
        bonus.UpdateF(1500);
        EXPECT_NEAR(0.4f, bonus.GetGlowScale(), 1e-4) << "smallest in the middle of the period";
        EXPECT_FLOAT_EQ(angle + 1.5f * bonus.GetGlowSpeed(), bonus.GetGlowAngle());
        bonus.UpdateF(1500);
        EXPECT_NEAR(0.7f, bonus.GetGlowScale(), 1e-4) << "largest at its start";
    }
}

TEST_F(BonusTest, AScalePeriodOfZeroKeepsTheSmallestGlow) {
    CBonus::ResetBonuses();
    CBonus::LoadBonuses(
        mWorld.Dir().Write("zero.xml",
                           "<data><bonus_glow image=\"IMAGE_T_GLOW\" min_scale=\"0.25\" max_scale=\"1\"/>"
                           "<bonus id=\"coins\" image=\"IMAGE_T_BONUS\"/></data>"));
    EXPECT_EQ(0, CBonus::GetGlowDefinition().scalePeriod);
    CBonus bonus(0, 0, 1000, "coins");
    bonus.UpdateF(10);
    EXPECT_FLOAT_EQ(0.25f, bonus.GetGlowScale());
    EXPECT_FLOAT_EQ(0, bonus.GetGlowSpeed()) << "empty speeds read as 0";
}

TEST_F(BonusTest, ACopyGoesOnWhereTheOriginalStood) {
    CBonus bonus(500, 500, 3000, "coins");
    bonus.MoveTo(7, 9);
    RunTo(bonus, 2750);
    const CBonus copy(bonus);
    EXPECT_EQ(bonus.GetTimer(), copy.GetTimer());
    EXPECT_EQ(bonus.GetGlowAngle(), copy.GetGlowAngle());
    EXPECT_EQ(bonus.GetGlowSpeed(), copy.GetGlowSpeed());
    EXPECT_EQ(bonus.GetGlowScale(), copy.GetGlowScale());
    EXPECT_EQ(bonus.GetImage().GetColor().mAlpha, copy.GetImage().GetColor().mAlpha);
    EXPECT_EQ("coins", copy.GetBonusID());
    EXPECT_TRUE(copy.IsEnabled());
    EXPECT_EQ(0, copy.GetRect().mX) << "the position is not copied";

    RunTo(bonus, 3100);
    EXPECT_FALSE(CBonus(bonus).IsEnabled()) << "a copy of a finished bonus stays off";
}

TEST_F(BonusTest, ADefaultBonusIsOffAndLooksNothingUp) {
    const CBonus bonus;
    EXPECT_FALSE(bonus.IsEnabled());
    EXPECT_EQ("none", bonus.GetBonusID());
    EXPECT_EQ(nullptr, bonus.GetImage().GetImage());
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(BonusTest, TheTableIsReadOnceForEveryIdAndTheGlowInRadians) {
    CBonus::LoadBonuses(mWorld.Dir().Write(
        "second.xml",
        "<data><bonus id=\"coins\" image=\"IMAGE_T_GLOW\"/><bonus id=\"late\" image=\"IMAGE_T_GLOW\"/>"
        "</data>"));
    EXPECT_EQ("IMAGE_T_BONUS", CBonus::GetBonusImageId("coins")) << "a second read keeps the first image";
    EXPECT_EQ("IMAGE_T_GLOW", CBonus::GetBonusImageId("late"));
    EXPECT_FLOAT_EQ(60 * 0.017452778f, CBonus::GetGlowDefinition().minRotSpeed)
        << "the first read's glow stays";
    EXPECT_EQ("IMAGE_T_GLOW", CBonus::GetGlowImage().GetImageId());
    EXPECT_TRUE(CBonus::GetGlowImage().GetFlags() & kv::gui::CImage::center_pos);

    const CBonus unknown(0, 0, 10, "nobody");
    EXPECT_EQ(nullptr, unknown.GetImage().GetImage());
    EXPECT_EQ(0, unknown.GetRect().mWidth);
    EXPECT_TRUE(BoxTexts().empty()) << "an unknown id raises nothing";
}

TEST_F(BonusTest, FailuresAreReportedInMessageBoxes) {
    CBonus::ResetBonuses();
    const CBonus early(0, 0, 10, "coins");
    EXPECT_EQ((std::vector<std::string>{"Message: Call CBonus:LoadBonuses first!"}), BoxTexts());
    EXPECT_EQ(0, early.GetRect().mWidth);

    platform::ClearMessageBoxLog();
    CBonus::LoadBonuses(mWorld.Dir().Path() + "/missing.xml");
    EXPECT_EQ((std::vector<std::string>{
                  "Message: Error in bonuses.xml: Unable to load XML document into the parser"}),
              BoxTexts());
}

TEST_F(BonusTest, TheGlowIsDrawnAdditivelyBehindTheImage) {
    CBonus bonus(0, 0, 1000, "wide");
    bonus.MoveTo(5, 10);
    bonus.UpdateF(10);
    const auto drawn = stripe_test::Render(bonus, 40, 40);
    EXPECT_EQ(0xFFC06030u, stripe_test::At(*drawn, 5, 10)) << "the image over the glow";
    // The glow is centred on the middle of the widget (15, 12): above and
    // below the 4-pixel-high image only the glow shows (16 pixels scaled by 0.7).
    EXPECT_NE(0u, stripe_test::At(*drawn, 15, 8));
    EXPECT_EQ(0u, stripe_test::At(*drawn, 2, 2));
}

}  // namespace
