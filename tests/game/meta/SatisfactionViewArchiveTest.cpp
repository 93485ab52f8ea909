// The satisfaction gauge in a game save: saved mid-roll, mid-follow or
// mid-blink it goes on exactly as the one that was saved; its fields lie in
// their fixed order; a damaged save is refused.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "SatisfactionViewTestSupport.h"
#include "game/app/ArchiveChecks.h"
#include "game/board/BoardArchiveSupport.h"
#include "game/meta/CSatisfactionView.h"

namespace {

using namespace satisfaction_test;
using tg::CSatisfactionView;
using ViewPtr = boost::shared_ptr<CSatisfactionView>;

// Saves a gauge to bytes, loads it back and checks that the copy cannot be told from the original,
// then looks into the bytes themselves. The round trip test runs both views side by side through
// equal updates, comparing state after each stretch and pixels at the end. The other two tests fix
// where values lie in the save and patch single values to see the load refuse them. All of them
// build their views from the world's template and constants, so the expected numbers follow from a
// follow speed of 50 a second and ticks of 10 ms.
ViewPtr RoundTrip(const ViewPtr& view) {
    const auto loaded =
        boost::dynamic_pointer_cast<CSatisfactionView>(board_test::Load(board_test::Save(view)));
    // This check does not stop the test, so a failed cast is returned as null and the caller has
    // to test for it before use.
    EXPECT_TRUE(loaded);
    return loaded;
}

// Floats are compared exactly, not nearly: the copy must hold the same bits' worth of progress, or
// the two views would drift apart later. The last four checks cover what the state does to the
// parts: the slider's place, the two colours and the piece of the blue bar that is drawn.
void ExpectSameState(const CSatisfactionView& a, const CSatisfactionView& b, const std::string& where) {
    EXPECT_EQ(a.GetMode(), b.GetMode()) << where;
    EXPECT_EQ(a.GetShowTime(), b.GetShowTime()) << where;
    EXPECT_EQ(a.GetHideTime(), b.GetHideTime()) << where;
    EXPECT_EQ(a.GetTimer(), b.GetTimer()) << where;
    EXPECT_EQ(a.GetSatisfaction(), b.GetSatisfaction()) << where;
    EXPECT_EQ(a.GetTarget(), b.GetTarget()) << where;
    EXPECT_EQ(a.GetShown(), b.GetShown()) << where;
    EXPECT_EQ(a.GetLeft(), b.GetLeft()) << where;
    EXPECT_EQ(a.GetRight(), b.GetRight()) << where;
    EXPECT_EQ(a.GetStripeX(), b.GetStripeX()) << where;
    EXPECT_EQ(a.GetStripeY(), b.GetStripeY()) << where;
    EXPECT_EQ(a.GetBlinkTimer(), b.GetBlinkTimer()) << where;
    EXPECT_EQ(a.GetBlinkPeriod(), b.GetBlinkPeriod()) << where;
    EXPECT_EQ(a.GetGlowTimer(), b.GetGlowTimer()) << where;
    EXPECT_EQ(a.GetSlider()->GetRect(), b.GetSlider()->GetRect()) << where;
    EXPECT_EQ(a.GetGlow()->GetImage().GetColor(), b.GetGlow()->GetImage().GetColor()) << where;
    EXPECT_EQ(a.GetRed()->GetImage().GetColor(), b.GetRed()->GetImage().GetColor()) << where;
    EXPECT_EQ(a.GetBlue()->GetImage().GetSourceRect(), b.GetBlue()->GetImage().GetSourceRect()) << where;
}

class SatisfactionViewArchiveTest : public ::testing::Test {
protected:
    World world;
};

TEST_F(SatisfactionViewArchiveTest, ASavedViewGoesOnExactlyAsTheOneThatWasSaved) {
    struct Case {
        const char* what;
        std::function<void(CSatisfactionView&)> start;
        std::function<void(CSatisfactionView&)> later;  // applied to both after loading
    };
    // Each start stops part way. The roll in has had 200 of its 500 ms. The follow drops 0.5 a
    // tick, so 83 ticks take 60 to 18.5, under the blink limit of 20 but short of 5. The blink has
    // run 33 * 15 = 495 ms when the value falls to 3, where the period is 200 + 800 * 3 / 20 =
    // 320. The roll out has had 110 of its 300 ms.
    const Case cases[] = {
        {"rolling in",
         [](CSatisfactionView& v) {
             v.ShowSatisfaction(500, 90);
             Advance(v, 20);
         },
         [](CSatisfactionView&) {}},
        {"following down into the blink",
         [](CSatisfactionView& v) {
             ShowAt(v, 60);
             v.SetSatisfaction(5, false);
             Advance(v, 83);
         },
         [](CSatisfactionView& v) { v.SetSatisfaction(12, false); }},
        {"blinking, its period changing",
         [](CSatisfactionView& v) {
             ShowAt(v, 15);
             Advance(v, 33, 15);
             v.SetSatisfaction(3, true);
         },
         [](CSatisfactionView&) {}},
        {"glowing",
         [](CSatisfactionView& v) {
             ShowAt(v, 95);
             Advance(v, 37);
         },
         [](CSatisfactionView& v) { v.SetSatisfaction(82, false); }},
        {"rolling out",
         [](CSatisfactionView& v) {
             ShowAt(v, 70);
             v.HideSatisfaction(300);
             Advance(v, 11);
         },
         [](CSatisfactionView& v) { v.ShowSatisfaction(200, 40); }},
    };
    for (const Case& c : cases) {
        const ViewPtr view = world.Make();
        c.start(*view);
        const ViewPtr loaded = RoundTrip(view);
        ASSERT_TRUE(loaded) << c.what;
        ASSERT_TRUE(loaded->HasParts()) << c.what;
        // The loaded parts must hang on the loaded view, and there must be five of them, neither
        // lost nor added a second time by the load.
        EXPECT_EQ(loaded.get(), loaded->GetSlider()->GetParent()) << c.what;
        EXPECT_EQ(5u, loaded->GetChildren().size()) << c.what;
        ExpectSameState(*view, *loaded, std::string(c.what) + ", loaded");
        // Each step is 400 ms. The first lets the saved motion run on untouched; only then does
        // later change both views, so the remaining steps show that the copy also answers new
        // calls alike.
        for (int step = 0; step < 3; ++step) {
            Advance(*view, 40);
            Advance(*loaded, 40);
            ExpectSameState(*view, *loaded, std::string(c.what) + ", step " + std::to_string(step));
            if (step == 0) {
                c.later(*view);
                c.later(*loaded);
            }
        }
        const auto before = Render(*view);
        const auto after = Render(*loaded);
        // The size is that of Render's default picture, 420 x 50 pixels of four bytes.
        EXPECT_EQ(0, std::memcmp(before->GetBits(), after->GetBits(), 420 * 50 * sizeof(uint32_t))) << c.what;
    }
}

// Base, then satisfaction, shown, target, left, right, the bars' place,
// the blink's clock and period, the glow's clock, the five parts, show
// time, hide time, timer and mode.
TEST_F(SatisfactionViewArchiveTest, TheFieldsLieInTheirFixedOrder) {
    const ViewPtr view = world.Make();
    ShowAt(*view, 10);  // blink period 600
    view->SetSatisfaction(15, false);
    // Three ticks at 0.5 each take the shown value from 10 to 11.5. The period stays at the 600
    // set for 10, although 11.5 would give 660, so it is not worked out anew on every tick.
    Advance(*view, 3);  // shown 11.5, blink timer 30, glow timer 0
    // Hiding stops the follow where it is: the target becomes the shown 11.5, while the
    // satisfaction keeps the 15 that was set. That is why 11.5 stands twice below.
    view->HideSatisfaction(250);
    const std::string bytes = board_test::Save(view);

    std::string fields;
    // Values go in as their raw bytes, so the type of each argument decides the width and pattern
    // looked for; 100 as a float would not match the integer in the save.
    auto add = [&fields](const auto value) {
        fields.append(reinterpret_cast<const char*>(&value), sizeof(value));
    };
    for (const float value : {15.0f, 11.5f, 11.5f})
        add(value);
    add(int32_t{100});
    add(int32_t{300});
    for (const float value : {3.0f, 2.0f, 30.0f, 600.0f, 0.0f})
        add(value);
    EXPECT_NE(std::string::npos, bytes.find(fields)) << "the values ahead of the parts";
    std::string tail;
    // The lambda is bound to fields, so swapping with the empty tail lets it collect the closing
    // values; the second swap puts them into tail.
    fields.swap(tail);
    // The show time is 0 because ShowAt rolls in with no length, and the timer is 0 because no
    // update follows HideSatisfaction.
    for (const float value : {0.0f, 250.0f, 0.0f})
        add(value);
    add(int32_t{CSatisfactionView::rolling_out});
    fields.swap(tail);
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(tail, bytes.substr(bytes.size() - tail.size())) << "the times and the mode end the view";
}

// The mode ends the save; a value is found by its bytes.
TEST_F(SatisfactionViewArchiveTest, ADamagedSaveIsRefused) {
    const ViewPtr view = world.Make();
    // 37.625 is exact in binary and unlike the template's numbers, so its bytes can be searched
    // for.
    view->SetSatisfaction(37.625f, false);
    const std::string bytes = board_test::Save(view);
    // Both values have the same width, so the rest of the save keeps its place. The search from
    // the end is needed for the mode: the times and timer before it are zero bytes as well, and a
    // search from the front would hit some earlier zero.
    auto patch = [&bytes](const auto& from, const auto& to, bool last) {
        std::string copy = bytes;
        const std::string f(reinterpret_cast<const char*>(&from), sizeof(from));
        const size_t at = last ? copy.rfind(f) : copy.find(f);
        EXPECT_NE(std::string::npos, at);
        if (at != std::string::npos)
            copy.replace(at, sizeof(to), reinterpret_cast<const char*>(&to), sizeof(to));
        return copy;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // NaN compares false with everything, so a check that only asks whether a value is below 0 or
    // above 100 would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"a mode past the last", patch(int32_t{0}, int32_t{4}, true)},
        {"a negative mode", patch(int32_t{0}, int32_t{-1}, true)},
        {"a value above 100", patch(37.625f, 150.0f, false)},
        {"a value that is no number", patch(37.625f, nan, false)},
        // The bars' own place, 3 too, comes earlier, with the children.
        {"bars placed nowhere", patch(3.0f, nan, true)},
    };
    for (const Case& c : cases)
        EXPECT_THROW(board_test::Load(c.bytes), tg::CDamagedArchive) << c.what;
    // The unpatched bytes must load, or the refusals above would prove nothing about the patches.
    EXPECT_NO_THROW(board_test::Load(bytes));
}

}  // namespace
