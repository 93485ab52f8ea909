// Stripes, holes and bonuses saved mid-move and loaded again go on exactly
// as the originals do.
#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <sstream>
#include <string>

#include "BoardArchiveSupport.h"
#include "StripeTestSupport.h"
#include "framework/lua/CLua.h"
#include "game/app/ArchiveChecks.h"
#include "game/board/CBonus.h"
#include "game/board/CHole.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "platform/Random.h"

using kv::gui::CBaseWidget;
using tg::CBonus;
using tg::CHole;
using tg::CShape;
using tg::CStripe;

namespace {

using board_test::Load;
using board_test::Save;

class StripeArchiveTest : public ::testing::Test {
protected:
    static constexpr unsigned kSeed = 4242;

    // Three holes: one baked, one marked and flashing, one with a bonus.
    boost::shared_ptr<CStripe> MakeStripe(int speed) {
        platform::SRand(kSeed);
        auto stripe = boost::make_shared<CStripe>(speed);
        stripe->SetLua(&mMachine);
        for (int id : {1, 1, 2}) {
            auto hole = boost::make_shared<CHole>(id);
            hole->Resize(8, 4);
            stripe->InsertHole(hole);
        }
        stripe->Resize(24, 4);
        stripe->MoveTo(3, 2);
        platform::SRand(kSeed);
        stripe->GenerateImage();
        EXPECT_TRUE(stripe->GetHole(0)->InsertShape(boost::make_shared<CShape>(1, Sexy::Color(40, 180, 90))));
        stripe->GetHole(1)->Mark();
        stripe->GetHole(1)->Flash(70, Sexy::Color(0, 0, 0), Sexy::Color(255, 200, 100));
        stripe->GetHole(2)->SetBonus(CBonus(300, 300, 2000, "coins"));
        return stripe;
    }

    // Updates both for `ticks` ticks, comparing their drawings every few.
    void RunSideBySide(CStripe& original, CStripe& loaded, int ticks) {
        for (int t = 0; t < ticks; ++t) {
            original.UpdateF(10);
            loaded.UpdateF(10);
            ASSERT_EQ(original.GetOffset(), loaded.GetOffset()) << "tick " << t;
            ASSERT_EQ(original.GetState(), loaded.GetState()) << "tick " << t;
            if (t % 7 != 0)
                continue;
            const auto a = stripe_test::Render(original, 32, 8);
            const auto b = stripe_test::Render(loaded, 32, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 32; ++x)
                    ASSERT_EQ(stripe_test::At(*a, x, y), stripe_test::At(*b, x, y))
                        << "tick " << t << " at " << x << ", " << y;
        }
    }

    boost::shared_ptr<CStripe> RoundTrip(const boost::shared_ptr<CStripe>& stripe) {
        const std::string bytes = Save(stripe);
        platform::SRand(kSeed);  // the loaded stripe draws its parts afresh
        const boost::shared_ptr<CBaseWidget> root = Load(bytes);
        auto loaded = boost::dynamic_pointer_cast<CStripe>(root);
        EXPECT_NE(nullptr, loaded) << "loaded through the base pointer as a stripe";
        return loaded;
    }

    stripe_test::StripeWorld mWorld;
    kv::lua::CLua mMachine{"stripe archive machine"};
};

TEST_F(StripeArchiveTest, AStripeSavedMidRampGoesOnIdentically) {
    auto stripe = MakeStripe(100);
    stripe->StartMoving();
    for (int i = 0; i < 33; ++i)
        stripe->UpdateF(10);
    stripe->SlowDown(400);
    for (int i = 0; i < 17; ++i)
        stripe->UpdateF(10);
    ASSERT_EQ(CStripe::slowing_down, stripe->GetState());

    auto loaded = RoundTrip(stripe);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(3, loaded->EnumHoles());
    EXPECT_EQ(&mMachine, loaded->GetLua());
    EXPECT_EQ(&mMachine, loaded->GetHole(2)->GetLua());
    EXPECT_EQ(loaded.get(), loaded->GetHole(0)->GetParent());
    EXPECT_EQ(CHole::baked, loaded->GetHole(0)->GetState());
    EXPECT_TRUE(loaded->GetHole(1)->IsMarked());
    EXPECT_EQ(loaded->GetHole(2), loaded->GetHole(2)->GetBonus()->GetParent())
        << "the bonus is the hole's child";
    EXPECT_EQ("IMAGE_T_BONUS", loaded->GetHole(2)->GetBonus()->GetImage().GetImageId());

    RunSideBySide(*stripe, *loaded, 60);  // the ramp ends
    stripe->SpeedUp(250);
    loaded->SpeedUp(250);
    RunSideBySide(*stripe, *loaded, 150);  // reversed, speeding up, then moving
    // A save during the speeding up, once more.
    stripe->SlowDown(100);
    stripe->SpeedUp(300);
    for (int i = 0; i < 5; ++i)
        stripe->UpdateF(10);
    auto again = RoundTrip(stripe);
    ASSERT_NE(nullptr, again);
    RunSideBySide(*stripe, *again, 100);
}

TEST_F(StripeArchiveTest, AGreyStripeKeepsItsEffectAfterLoading) {
    auto stripe = MakeStripe(-60);
    stripe->StartMoving();
    for (int i = 0; i < 21; ++i)
        stripe->UpdateF(10);
    stripe->Freeze();
    stripe->StartGrayscale(200);
    stripe->UpdateF(10);  // frozen: the grey fade waits with the motion
    auto loaded = RoundTrip(stripe);
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(loaded->IsGreyOn());
    ASSERT_NE(nullptr, loaded->GetGreyCopy());
    RunSideBySide(*stripe, *loaded, 10);
}

TEST_F(StripeArchiveTest, ABonusAndAHoleRoundTripOnTheirOwn) {
    platform::SRand(9);
    auto bonus = boost::make_shared<CBonus>(100, 200, 1000, "wide");
    for (int i = 0; i < 30; ++i)
        bonus->UpdateF(10);
    auto loadedBonus = boost::dynamic_pointer_cast<CBonus>(Load(Save(bonus)));
    ASSERT_NE(nullptr, loadedBonus);
    EXPECT_EQ("wide", loadedBonus->GetBonusID());
    EXPECT_EQ(20, loadedBonus->GetRect().mWidth) << "the picture comes back from the table";
    EXPECT_EQ(bonus->GetGlowSpeed(), loadedBonus->GetGlowSpeed());
    for (int i = 0; i < 90; ++i) {
        bonus->UpdateF(10);
        loadedBonus->UpdateF(10);
        ASSERT_EQ(bonus->IsEnabled(), loadedBonus->IsEnabled());
        ASSERT_EQ(bonus->GetImage().GetColor(), loadedBonus->GetImage().GetColor());
        ASSERT_EQ(bonus->GetGlowAngle(), loadedBonus->GetGlowAngle());
        ASSERT_EQ(bonus->GetGlowScale(), loadedBonus->GetGlowScale());
    }

    auto hole = boost::make_shared<CHole>(2);
    hole->Flash(90, Sexy::Color(10, 20, 30), Sexy::Color(200, 100, 0));
    hole->UpdateF(130);
    hole->StopFlash(false);
    auto loadedHole = boost::dynamic_pointer_cast<CHole>(Load(Save(hole)));
    ASSERT_NE(nullptr, loadedHole);
    EXPECT_EQ(2, loadedHole->GetShapeID());
    ASSERT_NE(nullptr, loadedHole->GetBonus()) << "the default bonus comes back";
    for (int i = 0; i < 10; ++i) {
        hole->UpdateF(10);
        loadedHole->UpdateF(10);
        ASSERT_EQ(hole->IsFlashing(), loadedHole->IsFlashing());
        ASSERT_EQ(hole->GetFlashColor(), loadedHole->GetFlashColor());
    }
    EXPECT_FALSE(loadedHole->IsFlashing()) << "the soft stop came back too";
}

}  // namespace
