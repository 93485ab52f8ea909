// A stripe area saved mid-arrival, mid-pause and mid-leave and loaded again
// through a base pointer goes on exactly as the original does.
#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "BoardArchiveSupport.h"
#include "StripeAreaTestSupport.h"
#include "StripeTestSupport.h"
#include "game/app/ArchiveChecks.h"
#include "game/board/CHole.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "platform/Random.h"
#include "support/LeakCheck.h"

using kv::gui::CBaseWidget;
using tg::CStripe;
using tg::CStripeArea;

namespace {

using board_test::Load;
using board_test::Save;

class StripeAreaArchiveTest : public ::testing::Test {
protected:
    static constexpr unsigned kSeed = 1717;

    // An area at (5, 3) of three stripes of eight holes each, one hole
    // baked; the pictures are drawn in the order a load draws them.
    boost::shared_ptr<CStripeArea> MakeBoard() {
        auto area = area_test::MakeArea(64, 40);
        area->MoveTo(5, 3);
        for (int speed : {30, -20, 45})
            area->InsertStripe(area_test::MakeStripe(speed, 64, 4, {1, 2, 1, 3, 1, 2, 4, 1}));
        platform::SRand(kSeed);
        for (const auto& child : area->GetChildren())
            static_cast<CStripe&>(*child).GenerateImage();
        EXPECT_TRUE(area->GetStripe(1)->GetHole(2)->InsertShape(
            boost::make_shared<tg::CShape>(1, Sexy::Color(200, 40, 90))));
        return area;
    }

    boost::shared_ptr<CStripeArea> RoundTrip(const boost::shared_ptr<CStripeArea>& area) {
        const std::string bytes = Save(area);
        platform::SRand(kSeed);
        auto loaded = boost::dynamic_pointer_cast<CStripeArea>(Load(bytes));
        EXPECT_NE(nullptr, loaded) << "loaded through the base pointer as a stripe area";
        if (!loaded)
            return loaded;
        EXPECT_EQ(area->GetState(), loaded->GetState());
        EXPECT_EQ(area->EnumStripes(), loaded->EnumStripes());
        for (int i = 0; i < loaded->EnumStripes(); ++i) {
            const bool child = area->GetStripe(i)->GetParent() == area.get();
            EXPECT_EQ(child ? loaded.get() : nullptr, loaded->GetStripe(i)->GetParent()) << i;
            EXPECT_EQ(area->GetStripe(i)->GetSpeed(), loaded->GetStripe(i)->GetSpeed()) << i;
        }
        EXPECT_EQ(area->GetPauseTime(), loaded->GetPauseTime());
        EXPECT_EQ(area->GetSlowDownTime(), loaded->GetSlowDownTime());
        EXPECT_EQ(area->GetPauseElapsed(), loaded->GetPauseElapsed());
        EXPECT_EQ(area->GetArrivalDistance(), loaded->GetArrivalDistance());
        EXPECT_EQ(area->GetLeavingDistance(), loaded->GetLeavingDistance());
        EXPECT_EQ(area->IsFlashOn(), loaded->IsFlashOn());
        EXPECT_EQ(area->GetFlashTime(), loaded->GetFlashTime());
        EXPECT_EQ(area->GetFlashId(), loaded->GetFlashId());
        EXPECT_EQ(area->GetFlashPeriod(), loaded->GetFlashPeriod());
        EXPECT_EQ(area->GetFlashColour1(), loaded->GetFlashColour1());
        EXPECT_EQ(area->GetFlashColour2(), loaded->GetFlashColour2());
        EXPECT_TRUE(loaded->IsClipping());
        return loaded;
    }

    // Updates both for `ticks` ticks, comparing every stripe's place and
    // state each tick and the drawings every few.
    void RunSideBySide(CStripeArea& original, CStripeArea& loaded, int ticks) {
        for (int t = 0; t < ticks; ++t) {
            original.UpdateF(10);
            loaded.UpdateF(10);
            ASSERT_EQ(original.GetState(), loaded.GetState()) << "tick " << t;
            ASSERT_EQ(original.IsFlashOn(), loaded.IsFlashOn()) << "tick " << t;
            ASSERT_EQ(original.EnumStripes(), loaded.EnumStripes());
            for (int i = 0; i < original.EnumStripes(); ++i) {
                const CStripe& a = *original.GetStripe(i);
                const CStripe& b = *loaded.GetStripe(i);
                ASSERT_EQ(a.GetRect().mX, b.GetRect().mX) << "tick " << t << " stripe " << i;
                ASSERT_EQ(a.GetRect().mY, b.GetRect().mY) << "tick " << t << " stripe " << i;
                ASSERT_EQ(a.GetState(), b.GetState()) << "tick " << t << " stripe " << i;
                ASSERT_EQ(a.GetOffset(), b.GetOffset()) << "tick " << t << " stripe " << i;
            }
            if (t % 7 != 0)
                continue;
            const auto pa = stripe_test::Render(original, 80, 50);
            const auto pb = stripe_test::Render(loaded, 80, 50);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 80; ++x)
                    ASSERT_EQ(stripe_test::At(*pa, x, y), stripe_test::At(*pb, x, y))
                        << "tick " << t << " at " << x << ", " << y;
        }
    }

    stripe_test::StripeWorld mWorld;
    area_test::ScopedSpeeds mSpeeds{100, 50, 300, 200};
};

TEST_F(StripeAreaArchiveTest, AnAreaSavedMidArrivalGoesOnIdentically) {
    auto area = MakeBoard();
    area->StartPlay();
    for (int i = 0; i < 9; ++i)
        area->UpdateF(10);
    ASSERT_EQ(CStripeArea::arriving, area->GetState());
    auto loaded = RoundTrip(area);
    ASSERT_NE(nullptr, loaded);
    RunSideBySide(*area, *loaded, 300);  // the arrival ends, the stack rises
    EXPECT_EQ(CStripeArea::playing, loaded->GetState());
}

TEST_F(StripeAreaArchiveTest, AnAreaSavedMidPauseWithFlashingHolesGoesOnIdentically) {
    auto area = MakeBoard();
    area->StartPlay();
    for (int i = 0; i < 200; ++i)
        area->UpdateF(10);
    area->FlashHoles(900, 230, Sexy::Color(10, 20, 30, 255), Sexy::Color(250, 200, 100, 255));
    area->ChangeFlashID(1);
    area->Pause(200, 400);
    for (int i = 0; i < 13; ++i)
        area->UpdateF(10);
    ASSERT_TRUE(area->IsPaused());
    auto loaded = RoundTrip(area);
    ASSERT_NE(nullptr, loaded);
    RunSideBySide(*area, *loaded, 150);  // standstill, the other way again, the flashing's end
    EXPECT_EQ(CStripeArea::playing, loaded->GetState());
    EXPECT_FALSE(loaded->IsFlashOn());
}

TEST_F(StripeAreaArchiveTest, AGreyAreaSavedMidLeaveGoesOnIdentically) {
    auto area = MakeBoard();
    area->StartPlay();
    for (int i = 0; i < 100; ++i)
        area->UpdateF(10);
    area->EndPlay();
    area->UpdateF(10);  // frozen now
    area->PlayGrayscaleEffect(150);
    for (int i = 0; i < 6; ++i)
        area->UpdateF(10);
    ASSERT_EQ(CStripeArea::leaving, area->GetState());
    auto loaded = RoundTrip(area);
    ASSERT_NE(nullptr, loaded);
    EXPECT_TRUE(loaded->GetStripe(0)->IsGreyOn());
    RunSideBySide(*area, *loaded, 120);
    EXPECT_EQ(CStripeArea::idle, loaded->GetState());
}

// A script may take a stripe off the area's children with the composition's
// own RemoveWidget; the area still lists it, and its save loads.
TEST_F(StripeAreaArchiveTest, AStripeThatIsNoLongerAChildStillLoads) {
    auto area = MakeBoard();
    ASSERT_TRUE(area->RemoveWidget(area->GetStripe(0)));
    area->UpdateF(10);
    ASSERT_EQ(2u, area->GetChildren().size());
    auto loaded = RoundTrip(area);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(3, loaded->EnumStripes());
    EXPECT_EQ(nullptr, loaded->GetStripe(0)->GetParent());
    EXPECT_EQ(2u, loaded->GetChildren().size());
}

// A state or a flag no intact file holds is damage, not a value to use.
TEST_F(StripeAreaArchiveTest, AStateOrFlagOutOfRangeIsRefusedAsDamaged) {
    // Two saves that differ in one byte only: where that field is.
    auto bytePosition = [](const std::string& a, const std::string& b) {
        EXPECT_EQ(a.size(), b.size());
        std::vector<size_t> positions;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                positions.push_back(i);
        EXPECT_EQ(1u, positions.size());
        return positions.empty() ? std::string::npos : positions.front();
    };
    const std::string idle = Save(area_test::MakeArea(10, 10));
    auto arriving = area_test::MakeArea(10, 10);
    arriving->StartPlay();
    auto flashing = area_test::MakeArea(10, 10);
    flashing->FlashHoles(0, 0, Sexy::Color(0, 0, 0, 255), Sexy::Color(0, 0, 0, 255));
    struct Case {
        std::string other;
        char damaged;
        const char* what;
    } cases[] = {
        {Save(arriving), 9, "state is out of range"},
        {Save(arriving), -1, "state is out of range"},
        {Save(flashing), 2, "neither 0 nor 1"},
    };
    for (const Case& c : cases) {
        const size_t at = bytePosition(idle, c.other);
        ASSERT_NE(std::string::npos, at);
        EXPECT_NO_THROW(Load(c.other));
        std::string bytes = c.other;
        bytes[at] = c.damaged;
        if (c.damaged == -1)
            for (size_t i = at; i < at + 4; ++i)
                bytes[i] = static_cast<char>(0xFF);
        // The archive library does not free the area it was still reading
        // when the load failed.
        PYX_LSAN_DISABLE();
        try {
            Load(bytes);
            ADD_FAILURE() << "loaded: " << c.what;
        } catch (const tg::CDamagedArchive& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.what)) << e.what();
        }
        PYX_LSAN_ENABLE();
    }

    // The stripe count (8 bytes) and the item version (4) come just before
    // the flash flag: a count no file of this size can hold is refused
    // before anything is made for it.
    const std::string flashingBytes = Save(flashing);
    const size_t flagAt = bytePosition(idle, flashingBytes);
    ASSERT_NE(std::string::npos, flagAt);
    ASSERT_GE(flagAt, 12u);
    std::string bytes = flashingBytes;
    ASSERT_EQ(std::string(8, '\0'), bytes.substr(flagAt - 12, 8)) << "no stripes";
    bytes.replace(flagAt - 12, 8, std::string("\0\0\0\0\0\0\0\x10", 8));
    PYX_LSAN_DISABLE();
    try {
        Load(bytes);
        ADD_FAILURE() << "loaded a count of 2^60 stripes";
    } catch (const tg::CDamagedArchive& e) {
        // The checked archive measures every count itself, before the area's
        // own check sees it.
        const std::string what = e.what();
        EXPECT_TRUE(what.find("a list is longer than the file") != std::string::npos ||
                    what.find("stripe count exceeds the file") != std::string::npos)
            << what;
    }
    PYX_LSAN_ENABLE();
}

}  // namespace
