#include "game/board/CStripe.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "StripeTestSupport.h"
#include "framework/lua/CLua.h"
#include "game/app/CStartupLoaders.h"
#include "game/app/GameLuaApi.h"
#include "game/board/CShape.h"
#include "platform/Random.h"
#include "support/LuaChunk.h"

using stripe_test::At;
using stripe_test::BoxTexts;
using tg::CHole;
using tg::CShape;
using tg::CStripe;

namespace {

class StripeTest : public ::testing::Test {
protected:
    // A stripe of the given speed with holes of the ids, each hole one part
    // wide, sized to its picture.
    static boost::shared_ptr<CStripe> MakeStripe(int speed, const std::vector<int>& ids, float holeW = 8,
                                                 float holeH = 4) {
        auto stripe = boost::make_shared<CStripe>(speed);
        for (int id : ids) {
            auto hole = boost::make_shared<CHole>(id);
            hole->Resize(holeW, holeH);
            stripe->InsertHole(hole);
        }
        stripe->Resize(holeW * static_cast<float>(ids.size()), holeH);
        return stripe;
    }
    static void Run(CStripe& stripe, int ticks) {
        for (int i = 0; i < ticks; ++i)
            stripe.UpdateF(10);
    }

    stripe_test::StripeWorld mWorld;
};

TEST_F(StripeTest, TheTableGivesThePartsThatExistAndTheGlyphs) {
    EXPECT_EQ(2, CStripe::GetPartCount()) << "a part nobody has is left out";
    const CStripe::GlyphSettings& glyphs = CStripe::GetGlyphSettings();
    EXPECT_EQ("IMAGE_T_GLYPHS", glyphs.image);
    EXPECT_EQ(2u, glyphs.split) << "absolute value";
    EXPECT_EQ(2u, glyphs.number);
    EXPECT_EQ(1u, glyphs.offset);
    CStripe::LoadStripes(mWorld.Dir() / "stripes.xml");
    EXPECT_EQ(2, CStripe::GetPartCount()) << "read again, not doubled";
    EXPECT_THROW(CStripe::LoadStripes(mWorld.Dir() / "missing.xml"), const char*) << "reader errors pass on";
}

TEST_F(StripeTest, TheBonusAndStripeTablesLoadOnceLoadingHasCompleted) {
    const std::vector<std::string> names =
        tg::CStartupLoaders::Instance().GetNames(tg::CStartupLoaders::Phase::LoadingCompleted);
    const auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name); };
    ASSERT_NE(names.end(), at("bonuses"));
    ASSERT_NE(names.end(), at("stripes"));
    EXPECT_LT(at("bonuses"), at("stripes"));
    for (const char* earlier : {"shapes", "fill_shape"})
        if (at(earlier) != names.end()) {
            EXPECT_LT(at(earlier), at("bonuses")) << earlier;
        }
    EXPECT_EQ(names.end() - 1, at("stripes")) << "the stripes come last";
}

TEST_F(StripeTest, InsertHoleLinesTheHolesUpAndHandsOnTheMachine) {
    kv::lua::CLua machine("stripe test machine");
    auto stripe = boost::make_shared<CStripe>(10);
    stripe->SetLua(&machine);
    auto first = boost::make_shared<CHole>(1);
    first->MoveTo(3, 2);
    first->Resize(8, 4);
    auto second = boost::make_shared<CHole>(2);
    second->MoveTo(50, 50);
    second->Resize(6, 4);
    auto third = boost::make_shared<CHole>(3);
    stripe->InsertHole(first);
    stripe->InsertHole(second);
    stripe->InsertHole(third);
    EXPECT_EQ(3, first->GetRect().mX) << "the first keeps its place";
    EXPECT_EQ(11, second->GetRect().mX);
    EXPECT_EQ(2, second->GetRect().mY);
    EXPECT_EQ(17, third->GetRect().mX);
    EXPECT_EQ(&machine, third->GetLua());
    EXPECT_EQ(3, stripe->EnumHoles());
    EXPECT_EQ(stripe.get(), third->GetParent());
    struct Case {
        int index;
        CHole* hole;
    } cases[] = {{-1, nullptr}, {0, first.get()}, {2, third.get()}, {3, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(c.hole, stripe->GetHole(c.index)) << c.index;
    EXPECT_EQ(1, stripe->GetHoleNumber(second.get()));
    const CHole stranger(1);
    EXPECT_EQ(-1, stripe->GetHoleNumber(&stranger));

    // A hole that has a place already is not listed twice.
    auto other = boost::make_shared<CStripe>(10);
    other->InsertHole(second);
    stripe->InsertHole(second);
    EXPECT_EQ(0, other->EnumHoles());
    EXPECT_EQ(3, stripe->EnumHoles());
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(0u, boxes[0].find("Message: Error in InsertHole: ")) << boxes[0];
    stripe->InsertHole(boost::shared_ptr<CHole>());
    EXPECT_EQ(3, stripe->EnumHoles());
}

TEST_F(StripeTest, ScrollingMovesTheHolesAndWrapsThemAround) {
    // Parts of 64 x 64 for this one: a picture 192 wide.
    CStripe::ResetStripes();
    CStripe::LoadStripes(
        mWorld.Dir().Write("big.xml", "<data><stripe_part image=\"IMAGE_T_PART_64\"/></data>"));
    auto stripe = MakeStripe(50, {4, 4, 4}, 64, 64);
    stripe->GenerateImage();
    ASSERT_EQ(192, stripe->GetPictureWidth());
    Run(*stripe, 100);
    EXPECT_EQ(0, stripe->GetOffset()) << "idle until the area makes it move";
    stripe->StartMoving();
    Run(*stripe, 200);
    EXPECT_EQ(100, stripe->GetOffset());
    EXPECT_EQ(100, stripe->GetHole(0)->GetRect().mX);
    EXPECT_EQ(164, stripe->GetHole(1)->GetRect().mX);
    EXPECT_EQ(37, stripe->GetHole(2)->GetRect().mX) << "228 - 192 + 1";
    Run(*stripe, 184);
    EXPECT_EQ(0, stripe->GetOffset()) << "192 wraps to 0";

    auto left = MakeStripe(-50, {4, 4, 4}, 64, 64);
    left->GenerateImage();
    left->StartMoving();
    Run(*left, 384);
    EXPECT_EQ(-192, left->GetOffset()) << "not below -W yet";
    EXPECT_EQ(-1, left->GetHole(0)->GetRect().mX) << "offset + W - 1";
    Run(*left, 1);
    EXPECT_EQ(-0.5f, left->GetOffset());

    left->Freeze();
    Run(*left, 10);
    EXPECT_EQ(-0.5f, left->GetOffset()) << "frozen";
    auto empty = boost::make_shared<CStripe>(50);
    empty->StartMoving();
    Run(*empty, 10);
    EXPECT_EQ(0, empty->GetOffset()) << "no holes, no motion";
}

TEST_F(StripeTest, SlowingDownAndSpeedingUpFollowTheirRampsAndReverse) {
    auto stripe = MakeStripe(100, {4, 4});
    stripe->GenerateImage();
    ASSERT_EQ(16, stripe->GetPictureWidth());
    stripe->StartMoving();
    stripe->SlowDown(500);
    struct Step {
        int ticks;
        float offset;
        CStripe::State state;
    } slow[] = {
        {1, 0.98f, CStripe::slowing_down},  // truncate(490 * 100 / 500) = 98 px/s for 10 ms
        {49, 0, CStripe::slowing_down},     // checked below by sum
        {1, 0, CStripe::stopped},           // ramp elapsed 510 > 500
    };
    Run(*stripe, slow[0].ticks);
    EXPECT_FLOAT_EQ(slow[0].offset, stripe->GetOffset());
    EXPECT_EQ(slow[0].state, stripe->GetState());
    Run(*stripe, slow[1].ticks);
    EXPECT_EQ(slow[1].state, stripe->GetState());
    // Speeds 98, 96, ..., 0 px/s, each for 10 ms, wrapped at 16.
    float expected = 0;
    for (int k = 1; k <= 50; ++k)
        expected += static_cast<float>((500 - 10 * k) * 100 / 500) * 10 / 1000;
    EXPECT_NEAR(std::fmod(expected, 16.0f), stripe->GetOffset(), 1e-3);
    Run(*stripe, slow[2].ticks);
    EXPECT_EQ(slow[2].state, stripe->GetState());
    const float stoppedAt = stripe->GetOffset();
    Run(*stripe, 20);
    EXPECT_EQ(stoppedAt, stripe->GetOffset());

    stripe->SlowDown(100);
    EXPECT_EQ(CStripe::slowing_down, stripe->GetState());
    EXPECT_EQ(100, stripe->GetRampTime());
    stripe->SlowDown(900);
    EXPECT_EQ(100, stripe->GetRampTime()) << "already slowing down";

    stripe->SpeedUp(500);
    Run(*stripe, 1);
    EXPECT_EQ(-100, stripe->GetSpeed()) << "the direction reverses on entry";
    EXPECT_FLOAT_EQ(stoppedAt - 16 - 0.02f, stripe->GetOffset()) << "truncate(-100 * 10 / 500) = -2 px/s";
    Run(*stripe, 48);
    EXPECT_EQ(CStripe::speeding_up, stripe->GetState());
    Run(*stripe, 1);
    EXPECT_EQ(CStripe::moving, stripe->GetState());
    EXPECT_EQ(-100, stripe->GetSpeed()) << "no second reversal";
}

TEST_F(StripeTest, RampsOfNoLengthEndAtOnceWithoutDividingByZero) {
    auto stripe = MakeStripe(100, {4, 4});
    stripe->GenerateImage();
    stripe->StartMoving();
    Run(*stripe, 1);
    const float before = stripe->GetOffset();
    stripe->SlowDown(0);
    Run(*stripe, 1);
    EXPECT_EQ(CStripe::stopped, stripe->GetState());
    EXPECT_EQ(before, stripe->GetOffset());
    stripe->SpeedUp(0);
    Run(*stripe, 1);
    EXPECT_EQ(CStripe::moving, stripe->GetState());
    EXPECT_EQ(-100, stripe->GetSpeed());
    EXPECT_TRUE(std::isfinite(stripe->GetOffset()));
    EXPECT_FLOAT_EQ(before - 16 - 1, stripe->GetOffset()) << "at full speed at once";
}

// The picture as it must come out: for each hole a random part, the mask's
// alpha cut out, the hole picture and two rows of random glyph cells.
TEST_F(StripeTest, GenerateImageAssemblesPartsCutsHolesAndDrawsGlyphs) {
    auto stripe = MakeStripe(10, {1, 2, 4});
    platform::SRand(12345);
    std::vector<uint32_t> parts;
    for (int i = 0; i < 3; ++i)
        parts.push_back(platform::Rand() % 2 ? stripe_test::kPartB : stripe_test::kPartA);
    std::vector<uint32_t> glyphs;  // hole 0 only has a hole picture: top, bottom of k = 0, then of k = 1
    for (int i = 0; i < 4; ++i)
        glyphs.push_back(platform::Rand() % 2 ? stripe_test::kGlyph1 : stripe_test::kGlyph0);

    platform::SRand(12345);
    stripe->GenerateImage();
    Sexy::Image* picture = stripe->GetPicture();
    ASSERT_NE(nullptr, picture);
    ASSERT_EQ(24, picture->GetWidth());
    ASSERT_EQ(4, picture->GetHeight());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 24; ++x) {
            const int hole = x / 8;
            const int c = x % 8;
            uint32_t want = parts[static_cast<size_t>(hole)];
            if (hole == 0 && c < 4)
                want &= 0x00FFFFFFu;  // shape 1's mask covers the left half
            if (hole == 1 && c < 4 && y < 2)
                want &= 0x00FFFFFFu;  // shape 2's small mask; beyond it the part stays opaque
            if (hole == 0 && c == 3 && y == 1)
                want = stripe_test::kHolePixel;
            if (hole == 0 && (y == 1 || y == 2) && (c < 2 || (c >= 4 && c < 6)))
                want = glyphs[static_cast<size_t>((c >= 4 ? 2 : 0) + (y == 2 ? 1 : 0))];
            ASSERT_EQ(want, At(*picture, x, y)) << "at " << x << ", " << y;
        }
    EXPECT_TRUE(BoxTexts().empty());

    // Nothing to build without holes or parts.
    auto bare = boost::make_shared<CStripe>(10);
    bare->GenerateImage();
    EXPECT_EQ(nullptr, bare->GetPicture());
    CStripe::ResetStripes();
    auto partless = MakeStripe(10, {1});
    partless->GenerateImage();
    EXPECT_EQ(nullptr, partless->GetPicture());
    partless->StartMoving();
    Run(*partless, 3);
    stripe_test::Render(*partless, 8, 4);
}

TEST_F(StripeTest, AnInsertedShapeIsBakedIntoThePictureAtItsSlot) {
    auto stripe = MakeStripe(10, {2, 1, 3});
    stripe->GenerateImage();
    Sexy::Image* picture = stripe->GetPicture();
    ASSERT_NE(nullptr, picture);
    const std::vector<uint32_t> before(picture->GetBits(), picture->GetBits() + 24 * 4);

    // The border at its own size, then the shape's tinted picture, at slot 1.
    const Sexy::Color colour(30, 200, 60, 255);
    Sexy::MemoryImage expected(24, 4);
    std::copy(before.begin(), before.end(), expected.GetBits());
    {
        Sexy::Graphics g(&expected);
        g.DrawImage(kv::gui::GetImageResource("IMAGE_T_BORDER"), 8, 0);
        const CShape shape(1, colour);
        shape.GetImage().Draw(&g, 8, 0);
    }
    CHole* hole = stripe->GetHole(1);
    ASSERT_TRUE(hole->InsertShape(boost::make_shared<CShape>(1, colour)));
    EXPECT_EQ(CHole::baked, hole->GetState());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(At(expected, x, y), At(*picture, x, y)) << "at " << x << ", " << y;

    // Shape 2 has no border: baked without drawing. Shape 3's border does
    // not exist: the hole waits in the inserted state.
    ASSERT_TRUE(stripe->GetHole(0)->InsertShape(boost::make_shared<CShape>(2, colour)));
    EXPECT_EQ(CHole::baked, stripe->GetHole(0)->GetState());
    ASSERT_TRUE(stripe->GetHole(2)->InsertShape(boost::make_shared<CShape>(3, colour)));
    EXPECT_EQ(CHole::inserted, stripe->GetHole(2)->GetState());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 24; ++x)
            if (x < 8 || x >= 16) {
                ASSERT_EQ(before[static_cast<size_t>(y * 24 + x)], At(*picture, x, y))
                    << "at " << x << ", " << y;
            }
}

TEST_F(StripeTest, TheGreyEffectFadesInAGreySnapshotOfTheStripe) {
    auto stripe = MakeStripe(10, {4, 4});
    stripe->GenerateImage();
    stripe->StartMoving();
    Run(*stripe, 20);
    ASSERT_FLOAT_EQ(2, stripe->GetOffset());
    stripe->StartGrayscale(100);
    Sexy::Image* picture = stripe->GetPicture();
    Sexy::Image* colour = stripe->GetColourCopy();
    Sexy::Image* grey = stripe->GetGreyCopy();
    ASSERT_NE(nullptr, colour);
    ASSERT_NE(nullptr, grey);
    ASSERT_EQ(16, grey->GetWidth());
    // The copies sit at offset - W + 1 = -13 and offset - 1 = 1.
    for (int x = 0; x < 16; ++x) {
        const uint32_t seen = At(*picture, x < 1 ? x + 13 : x - 1, 0);
        ASSERT_EQ(seen, At(*colour, x, 0)) << x;
        const uint32_t r = (seen >> 16) & 255, g = (seen >> 8) & 255, b = seen & 255;
        const uint32_t mean = (r + g + b) / 3;
        ASSERT_EQ((seen & 0xFF000000u) | mean << 16 | mean << 8 | mean, At(*grey, x, 0)) << x;
    }
    Run(*stripe, 9);
    EXPECT_FALSE(stripe->IsGreyDone());
    Run(*stripe, 1);
    EXPECT_TRUE(stripe->IsGreyDone()) << "100 ms of 100";
    EXPECT_EQ(100, stripe->GetGreyElapsed());
    Run(*stripe, 1);
    EXPECT_EQ(100, stripe->GetGreyElapsed());
    const auto drawn = stripe_test::Render(*stripe, 16, 4);
    EXPECT_EQ(At(*grey, 5, 2), At(*drawn, 5, 2)) << "at full strength the grey copy covers the stripe";

    // A fade of no length is at full strength at once.
    auto sudden = MakeStripe(10, {4, 4});
    sudden->GenerateImage();
    sudden->StartGrayscale(0);
    Run(*sudden, 3);
    const auto suddenDrawn = stripe_test::Render(*sudden, 16, 4);
    EXPECT_EQ(At(*sudden->GetGreyCopy(), 5, 2), At(*suddenDrawn, 5, 2));
}

TEST_F(StripeTest, FreeHoleQueriesCountMarkedHolesAndCanAskForVisibleOnes) {
    auto stripe = MakeStripe(10, {1, 2, 1, 1});
    stripe->GetHole(0)->Mark();
    ASSERT_TRUE(stripe->GetHole(2)->InsertShape(boost::make_shared<CShape>(1, Sexy::Color(1, 1, 1))));
    EXPECT_EQ(2, stripe->CountFreeHoles(1)) << "the marked one and the last one";
    EXPECT_EQ(1, stripe->CountFreeHoles(2));
    EXPECT_EQ(0, stripe->CountFreeHoles(5));
    EXPECT_FALSE(stripe->IsFullStripe());

    struct Case {
        float x0, x3;  // where hole 0 and hole 3 stand (the stripe is 32 wide)
        bool visible;
    } cases[] = {{0, 24, true}, {-0.5f, 24.5f, false}, {-1, 24, true}, {1, 25, true}};
    for (const Case& c : cases) {
        stripe->GetHole(0)->MoveTo(c.x0, 0);
        stripe->GetHole(3)->MoveTo(c.x3, 0);
        EXPECT_EQ(c.visible, stripe->HasFreeHole(1, true)) << c.x0 << " " << c.x3;
        EXPECT_TRUE(stripe->HasFreeHole(1, false));
    }
    EXPECT_FALSE(stripe->HasFreeHole(3, false));

    stripe->GetHole(1)->Mark();
    stripe->GetHole(3)->Mark();
    EXPECT_TRUE(stripe->IsFullStripe()) << "every hole filled or marked";
    EXPECT_TRUE(boost::make_shared<CStripe>(1)->IsFullStripe());
}

TEST_F(StripeTest, HolesOfAnIdFlashAndStopTogether) {
    auto stripe = MakeStripe(10, {1, 2, 1});
    ASSERT_TRUE(stripe->GetHole(2)->InsertShape(boost::make_shared<CShape>(1, Sexy::Color(1, 1, 1))));
    stripe->FlashHolesOf(1, 200, Sexy::Color(0, 0, 0), Sexy::Color(255, 0, 0));
    EXPECT_TRUE(stripe->GetHole(0)->IsFlashing());
    EXPECT_FALSE(stripe->GetHole(1)->IsFlashing());
    EXPECT_FALSE(stripe->GetHole(2)->IsFlashing()) << "filled";
    stripe->StopFlashOf(1, true);
    EXPECT_FALSE(stripe->GetHole(0)->IsFlashing());
}

class StripeClickTest : public StripeTest {
protected:
    void SetUp() override {
        tg::RegisterLuaBindings(mMachine);
        ASSERT_EQ("", testing_support::RunChunk(mMachine.GetState(), R"(
            calls = ""
            function on_insert_shape_in_stripe(stripe, hole)
                calls = calls .. stripe:GetHoleNumber(hole) .. ";"
            end)"));
        mStripe = MakeStripe(10, {1, 2, 1});
        mStripe->MoveTo(100, 50);
        mStripe->SetLua(&mMachine);
    }
    std::string Calls() { return testing_support::GlobalText(mMachine.GetState(), "calls"); }

    kv::lua::CLua mMachine{"stripe click machine"};
    boost::shared_ptr<CStripe> mStripe;
};

TEST_F(StripeClickTest, APressAndAReleaseOverAHoleBothAskTheScript) {
    struct Case {
        int x, y, button;
        const char* calls;
    } cases[] = {
        {101, 51, 0, "0;"}, {115, 53, 1, "1;"}, {123, 50, 0, "2;"}, {115, 53, 2, ""},  // the middle button
        {99, 51, 0, ""},                                                               // outside the stripe
        {124, 51, 0, ""},                                                              // right edge excluded
    };
    for (const Case& c : cases) {
        ASSERT_EQ("", testing_support::RunChunk(mMachine.GetState(), "calls = ''"));
        EXPECT_FALSE(mStripe->MouseDown(c.x, c.y, c.button, 0));
        EXPECT_EQ(c.calls, Calls()) << c.x << ", " << c.y;
        mStripe->MouseUp(c.x, c.y, c.button);
        EXPECT_EQ(std::string(c.calls) + c.calls, Calls()) << c.x << ", " << c.y;
    }
}

TEST_F(StripeClickTest, AMarkedHoleOrAStripeWithoutAMachineCallsNothing) {
    ASSERT_EQ("", testing_support::RunChunk(mMachine.GetState(), "calls = ''"));
    mStripe->GetHole(1)->Mark();
    mStripe->MouseDown(115, 53, 0, 0);
    EXPECT_EQ("", Calls());
    mStripe->SetLua(nullptr);
    mStripe->MouseDown(101, 51, 0, 0);
    EXPECT_EQ("", Calls());
}

TEST_F(StripeClickTest, AFailingScriptGoesToTheMachinesErrorHandler) {
    ASSERT_EQ("", testing_support::RunChunk(mMachine.GetState(), R"(
        function on_insert_shape_in_stripe(stripe, hole) error("no room") end)"));
    platform::ClearMessageBoxLog();
    EXPECT_FALSE(mStripe->MouseDown(101, 51, 0, 0));
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(std::string::npos, boxes.back().find("no room")) << boxes.back();
}

}  // namespace
