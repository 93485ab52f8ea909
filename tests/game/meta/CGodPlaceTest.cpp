// The god place: its table and constants, the template, the appearance and
// disappearance, moods, the bubble's cycle, the danger sound, the sky, the
// highlight, drawing, random picks by seed and the parts a script takes away.
#include "game/meta/CGodPlace.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GodTestSupport.h"
#include "game/board/BoardArchiveSupport.h"
#include "game/board/BoardImages.h"
#include "game/board/ShapeTint.h"
#include "game/meta/CAmulet.h"
#include "game/meta/GameWidgets.h"
#include "platform/Graphics.h"
#include "platform/GraphicsRecorder.h"
#include "platform/Random.h"

namespace {

using god_test::CCountingGodPlace;
using god_test::Tick;
using Sexy::Color;
using tg::CGodPlace;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool SameColours(const std::vector<Color>& a, const std::vector<Color>& b) { return a == b; }

TEST(GodTable, HairColoursBeginAfterEachHashAndDropTheCharacterBeforeTheNext) {
    // Each '#' starts one colour, and its text ends one character before the next '#', which
    // normally drops the comma. The numbers stand as alpha, red, green, blue, so "#255 1 2 3"
    // becomes Color(1, 2, 3, 255). Text before the first '#' is ignored, as in "x#9 300 -4 1", and
    // values outside 0 to 255 are kept as they are.
    struct Case {
        const char* value;
        std::vector<Color> colours;  // Color(red, green, blue, alpha)
    } cases[] = {
        {"#255 1 2 3,#128 4 5 6", {Color(1, 2, 3, 255), Color(4, 5, 6, 128)}},
        {"255 1 2 3", {}},
        {"", {}},
        // "%i": octal and hexadecimal too; missing numbers keep (0, 0, 0, 255).
        {"#0x10 010 7", {Color(8, 7, 0, 16)}},
        {"#", {Color(0, 0, 0, 255)}},
        {"##1 2 3 4", {Color(0, 0, 0, 255), Color(2, 3, 4, 1)}},
        {"#,#7", {Color(0, 0, 0, 255), Color(0, 0, 0, 7)}},
        // Without a separator the last digit before the '#' is lost.
        {"#1 2 3 4#5 6 7 8", {Color(2, 3, 0, 1), Color(6, 7, 8, 5)}},
        {"x#9 300 -4 1", {Color(300, -4, 1, 9)}},
        {"#1 2 x 4", {Color(2, 0, 0, 1)}},
    };
    // Reading stops at the first thing that is no number: "#1 2 x 4" gives alpha 1 and red 2, and
    // the 4 is never reached. In "##1 2 3 4" the first '#' has no text at all and still yields a
    // colour, the default one.
    for (const Case& c : cases)
        EXPECT_TRUE(SameColours(c.colours, CGodPlace::ParseHairColours(c.value))) << c.value;
}

TEST(GodTable, RowsWithColoursEnterInNameOrderAndAFirstNameStays) {
    god_test::GodWorld world;
    // This refers to the table itself, so a later LoadGods changes what it shows. The checks after
    // each load ask for the table anew.
    const CGodPlace::GodTable& gods = CGodPlace::GetGods();
    std::vector<std::string> names;
    for (const auto& god : gods)
        names.push_back(god.first);
    EXPECT_EQ((std::vector<std::string>{"GOD_A", "GOD_B", "GOD_C"}), names) << "GOD_NONE has no '#'";
    EXPECT_TRUE(SameColours({Color(10, 20, 30, 255), Color(40, 50, 60, 128)}, gods.at("GOD_A")));
    EXPECT_EQ(3u, gods.at("GOD_C").size());

    // A file that cannot be read is reported and keeps what was there.
    CGodPlace::LoadGods(world.Dir().Path() + "/missing.xml");
    const std::vector<std::string> boxes = god_test::BoxTexts();
    ASSERT_EQ(1u, boxes.size());
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix. What the reader adds after it is left open.
    EXPECT_EQ(0u, boxes[0].rfind("Message: Error in gods.xml: ", 0)) << boxes[0];
    EXPECT_EQ(3u, CGodPlace::GetGods().size());
    // A readable file replaces the table.
    CGodPlace::LoadGods(
        world.Dir().Write("one.xml", "<data><god images='GOD_B' hair_colors='#1 2 3 4'/></data>"));
    // The table drops from three gods to one, so loading replaces the rows and does not merge
    // them.
    EXPECT_EQ(1u, CGodPlace::GetGods().size());
    EXPECT_EQ(1u, CGodPlace::GetGods().count("GOD_B"));
}

TEST(GodPlaceConstants, EveryKeyIsANumberAndNoneThatCannotBeDividedBy) {
    god_test::GodWorld world;
    // Whatever the group already holds has to go first, or the two periods would not be missing
    // below.
    tg::constants_registry().GetGroup("god_place").clear();
    // Both "nan" and "inf" end up as 0. The colour is written alpha first, so "128 1 2" has alpha
    // 128, red 1 and green 2, and the missing blue is 0.
    board_test::LoadConstants(
        "god_place",
        {{"dark", "nan"}, {"flash", "inf"}, {"satchangespeed", "12.5"}, {"highlight_color", "128 1 2"}});
    const CGodPlace::Constants& c = CGodPlace::GetConstants();
    EXPECT_EQ(0.0f, c.dark);
    EXPECT_EQ(0.0f, c.flash);
    EXPECT_EQ(0.0f, c.aFlashPeriod) << "missing";
    EXPECT_EQ(0.0f, c.bFlashPeriod) << "missing";
    EXPECT_EQ(12.5f, c.satChangeSpeed);
    EXPECT_EQ(Color(1, 2, 0, 128), c.highlightColour);

    // All zero: no danger sound, the sky stays at its right end, nothing
    // divides by 0.
    tg::constants_registry().GetGroup("god_place").clear();
    board_test::LoadConstants("god_place", {});
    // Of a missing colour only the alpha is not 0: it is 255.
    EXPECT_EQ(Color(0, 0, 0, 255), CGodPlace::GetConstants().highlightColour);
    board_test::Templates templates;
    const auto place = boost::make_shared<CCountingGodPlace>(templates.Get(god_test::kTemplate, "god_place"));
    place->ShowGod(0);
    place->SetSatisfaction(0);
    Tick(*place, 50);
    EXPECT_EQ(0, place->sounds);
    // The place is 40 wide and the sky 100, so the right edges meet at 40 - 100 = -60.
    EXPECT_EQ(-60.0f, place->GetSky()->GetRect().mX);
    EXPECT_EQ(100.0f, place->GetShownSatisfaction()) << "a speed of 0 never follows";
}

class GodPlaceTest : public ::testing::Test {
protected:
    // The world is built before the templates and dies after them. Every place made here counts
    // its danger sounds instead of being the plain class.
    boost::shared_ptr<CCountingGodPlace> Make(const std::string& body = god_test::kTemplate) {
        return boost::make_shared<CCountingGodPlace>(mTemplates.Get(body, "god_place"));
    }
    // Present with satisfaction 100 after one update.
    boost::shared_ptr<CCountingGodPlace> MakePresent() {
        // A show time of 0 lets the very first update finish the appearance. The check is an
        // EXPECT because a failed ASSERT returns without a value, which this function cannot do.
        auto place = Make();
        place->ShowGod(0);
        place->Update(10);
        EXPECT_EQ(CGodPlace::present, place->GetMode());
        return place;
    }
    static int Alpha(const kv::gui::CImageWidget* part) { return part->GetImage().GetColor().mAlpha; }

    god_test::GodWorld mWorld;
    board_test::Templates mTemplates;
};

TEST_F(GodPlaceTest, TheTemplateFindsAndHidesTheBubbleAndAmuletAndParksTheSky) {
    const auto place = Make();
    EXPECT_TRUE(god_test::BoxTexts().empty());
    EXPECT_EQ(Sexy::FRect(10, 20, 40, 30), place->GetRect());
    EXPECT_EQ(5000.0f, place->GetBubblePeriod());
    EXPECT_EQ(1000.0f, place->GetBubbleShowTime());
    ASSERT_TRUE(place->GetBubble());
    ASSERT_TRUE(place->GetAmulet());
    EXPECT_EQ("bubble", place->GetBubble()->GetId());
    EXPECT_EQ("amulet", place->GetAmulet()->GetId());
    EXPECT_FALSE(place->GetBubble()->IsVisible());
    EXPECT_FALSE(place->GetAmulet()->IsVisible());
    const auto& sky = place->GetSky();
    ASSERT_TRUE(sky);
    EXPECT_EQ(nullptr, sky->GetParent()) << "drawn by the place, not a child";
    EXPECT_EQ(2u, place->GetChildren().size());
    EXPECT_EQ("IMAGE_T_SKY", sky->GetImage().GetImageId());
    // The sky's x is counted within the place: 40 - 100 = -60. The place's own position of (10,
    // 20) does not enter into it.
    EXPECT_EQ(Sexy::FRect(-60, 0, 100, 20), sky->GetRect()) << "right edge on the place's right edge";
    EXPECT_FALSE(sky->IsVisible());
    EXPECT_EQ(Color(255, 255, 255, 0), sky->GetImage().GetColor());
    EXPECT_EQ(CGodPlace::hidden, place->GetMode());
    EXPECT_EQ(CGodPlace::happy, place->GetMood());
    EXPECT_EQ("", place->GetGodName());

    // A bubble that is no image widget is not taken; no sky image, no sky picture.
    tg::RegisterGameWidgetCreators();
    // The game's own creators had to be registered first so that this child can be built at all.
    // It has the right name but the wrong type, so it is left visible and is not treated as the
    // bubble.
    const auto plain = Make("<god_place width='40'><god_glow id='bubble'/></god_place>");
    EXPECT_FALSE(plain->GetBubble());
    EXPECT_FALSE(plain->GetAmulet());
    EXPECT_TRUE(plain->GetWidget("bubble")->IsVisible());
    ASSERT_TRUE(plain->GetSky());
    EXPECT_EQ(nullptr, plain->GetSky()->GetImage().GetImage());
    // Without a picture the sky is 0 wide, and its right edge on the place's right edge puts x at
    // 40.
    EXPECT_EQ(40.0f, plain->GetSky()->GetRect().mX);
    EXPECT_TRUE(god_test::BoxTexts().empty());

    // Pictures cannot be looked up before the resource manager exists.
    kv::gui::g_ResourceManager = nullptr;
    const auto broken =
        boost::make_shared<CGodPlace>(mTemplates.Get("<god_place skyimage='IMAGE_T_SKY'/>", "god_place"));
    kv::gui::g_ResourceManager = &mWorld.Resources().Manager();
    const std::vector<std::string> boxes = god_test::BoxTexts();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].rfind("Message: ", 0)) << boxes[0];
}

TEST_F(GodPlaceTest, TheGodFadesInOverTheShowTimeAndOutOverTheHideTime) {
    const auto place = Make();
    place->ShowGod(1000);
    EXPECT_EQ(CGodPlace::appearing, place->GetMode());
    EXPECT_EQ(1u, CGodPlace::GetGods().count(place->GetGodName()));
    EXPECT_TRUE(place->AreImagesComplete());
    struct Step {
        int updates;
        CGodPlace::Mode mode;
        float satisfaction;
        int skyAlpha;
    };
    // An update works with the time that had passed before it, so the first one still shows 0 and
    // n + 1 updates are needed for n percent. After 51 updates satisfaction is 50 and the sky's
    // alpha 127.5 is cut to 127. The god is present after the 101st.
    const Step in[] = {
        {1, CGodPlace::appearing, 0, 0},     {1, CGodPlace::appearing, 1, 2},
        {49, CGodPlace::appearing, 50, 127}, {49, CGodPlace::appearing, 99, 252},
        {1, CGodPlace::present, 100, 255},
    };
    int total = 0;
    for (const Step& s : in) {
        Tick(*place, s.updates);
        total += s.updates;
        EXPECT_EQ(s.mode, place->GetMode()) << total;
        EXPECT_FLOAT_EQ(s.satisfaction, place->GetSatisfaction()) << total;
        EXPECT_EQ(s.skyAlpha, place->GetSky()->GetImage().GetColor().mAlpha) << total;
    }
    // The shown value does not creep up to the other one during the fade: it stands at 100 as soon
    // as the god is present. The bubble and the amulet become visible at that point too.
    EXPECT_EQ(100.0f, place->GetShownSatisfaction());
    EXPECT_TRUE(place->GetBubble()->IsVisible());
    EXPECT_TRUE(place->GetAmulet()->IsVisible());

    // The parts go at once, while the god takes its 500 ms. Each update of 10 ms removes 2, and
    // here the first one already counts: 98 after one update, 50 after 25, hidden after 50.
    place->HideGod(500);
    EXPECT_EQ(CGodPlace::disappearing, place->GetMode());
    EXPECT_FALSE(place->GetBubble()->IsVisible());
    EXPECT_FALSE(place->GetAmulet()->IsVisible());
    EXPECT_EQ(0.0f, place->GetBubbleTimer());
    const Step out[] = {
        {1, CGodPlace::disappearing, 98, 249},
        {24, CGodPlace::disappearing, 50, 127},
        {25, CGodPlace::hidden, 0, 0},
    };
    for (const Step& s : out) {
        Tick(*place, s.updates);
        EXPECT_EQ(s.mode, place->GetMode());
        EXPECT_FLOAT_EQ(s.satisfaction, place->GetSatisfaction());
        EXPECT_EQ(s.skyAlpha, place->GetSky()->GetImage().GetColor().mAlpha);
    }
}

TEST_F(GodPlaceTest, AShowTimeThatCannotBeDividedByAppearsAtOnce) {
    // Zero, a negative time and NaN all count as already over, so one update gives the full
    // satisfaction and an opaque sky.
    for (const float time : {0.0f, -5.0f, kNaN}) {
        const auto place = Make();
        place->ShowGod(time);
        place->Update(10);
        EXPECT_EQ(CGodPlace::present, place->GetMode()) << time;
        EXPECT_EQ(100.0f, place->GetSatisfaction()) << time;
        EXPECT_EQ(100.0f, place->GetShownSatisfaction()) << time;
        EXPECT_EQ(255, place->GetSky()->GetImage().GetColor().mAlpha) << time;
    }
    // Hiding needs a god; a hide time of 0 leaves the god disappearing.
    const auto fresh = Make();
    // With the place hidden the call is dropped as a whole: neither the mode nor the hide time
    // changes.
    fresh->HideGod(100);
    EXPECT_EQ(CGodPlace::hidden, fresh->GetMode());
    EXPECT_EQ(0.0f, fresh->GetHideTime());
    const auto place = MakePresent();
    // Ten updates pass and the satisfaction is still 100, so a hide time of 0 makes no progress.
    place->HideGod(0);
    Tick(*place, 10);
    EXPECT_EQ(CGodPlace::disappearing, place->GetMode());
    EXPECT_EQ(100.0f, place->GetSatisfaction());
    // The call is accepted again while the god is already disappearing and replaces the hide time.
    // A negative time is over at the next update.
    place->HideGod(-1);
    place->Update(10);
    EXPECT_EQ(CGodPlace::hidden, place->GetMode());
}

TEST_F(GodPlaceTest, SatisfactionIsKeptTo0Through100AndSetsTheMoodAtThirds) {
    const auto place = MakePresent();
    // The moods change exactly at 33 and 66, and each limit belongs to the higher mood: 32.9 is
    // angry and 33 is normal. NaN is stored as 0, and the infinities go to the nearer end of the
    // range.
    struct Case {
        float value;
        float stored;
        int mood;
    } cases[] = {
        {150, 100, CGodPlace::happy},  {-5, 0, CGodPlace::angry},         {32.9f, 32.9f, CGodPlace::angry},
        {33, 33, CGodPlace::normal},   {65.9f, 65.9f, CGodPlace::normal}, {66, 66, CGodPlace::happy},
        {100, 100, CGodPlace::happy},  {0, 0, CGodPlace::angry},          {kNaN, 0, CGodPlace::angry},
        {kInf, 100, CGodPlace::happy}, {-kInf, 0, CGodPlace::angry},
    };
    for (const Case& c : cases) {
        // The value is limited as soon as it is set, while the mood is read only after an update.
        // All cases run on one place, so each starts from the mood the last one left.
        place->SetSatisfaction(c.value);
        EXPECT_EQ(c.stored, place->GetSatisfaction()) << c.value;
        place->Update(10);
        EXPECT_EQ(c.mood, place->GetMood()) << c.value;
    }
}

TEST_F(GodPlaceTest, TheBubbleAndAmuletFadeInStayFadeOutAndWaitForTheNextCycle) {
    const auto place = MakePresent();
    EXPECT_EQ(0.0f, place->GetBubbleTimer());
    struct Step {
        int updates;  // of 10 ms
        float timer;
        int alpha;
    };
    // The fades take 200 ms at either end of the 1000 ms show time. At 10 ms the alpha is 5% of
    // 255, 12.75 cut to 12, and at 810 ms it is back down to 95%, 242. The parts then wait
    // transparent until the period of 5000 ms is full and the timer returns to 0.
    const Step steps[] = {
        {1, 10, 12},   {9, 100, 127}, {9, 190, 242}, {1, 200, 255},  {60, 800, 255}, {1, 810, 242},
        {9, 900, 127}, {9, 990, 12},  {1, 1000, 0},  {399, 4990, 0}, {1, 0, 0},  // the cycle restarts:
                                                                                 // nothing else changes this
                                                                                 // step
        {1, 10, 12},
    };
    for (const Step& s : steps) {
        Tick(*place, s.updates);
        EXPECT_FLOAT_EQ(s.timer, place->GetBubbleTimer());
        EXPECT_EQ(s.alpha, Alpha(place->GetAmulet())) << place->GetBubbleTimer();
        EXPECT_EQ(s.alpha, Alpha(place->GetBubble())) << place->GetBubbleTimer();
    }
}

TEST_F(GodPlaceTest, AChangeOfMoodShowsAHiddenBubbleAtOnce) {
    const auto place = MakePresent();
    Tick(*place, 200);  // 2000 ms: transparent
    place->SetSatisfaction(50);
    // Going from happy to normal restarts the cycle inside this update, so timer and alpha equal
    // those of the first step of a fresh cycle: 10 ms and 12.
    place->Update(10);
    EXPECT_EQ(CGodPlace::normal, place->GetMood());
    EXPECT_EQ(10.0f, place->GetBubbleTimer());
    EXPECT_EQ(12, Alpha(place->GetAmulet()));
    // While it shows, a change of mood does not restart it.
    Tick(*place, 49);
    place->SetSatisfaction(10);
    // The mood changes at 500 ms, within the show time of 1000 ms, so the timer simply runs on to
    // 510.
    place->Update(10);
    EXPECT_EQ(CGodPlace::angry, place->GetMood());
    EXPECT_EQ(510.0f, place->GetBubbleTimer());
}

TEST_F(GodPlaceTest, TheShownSatisfactionFollowsAtItsSpeedAndFallsOnlyWhileTheBubbleTimerRuns) {
    const auto place = MakePresent();  // 20 units a second: 0.2 an update
    Tick(*place, 499);                 // bubble timer 4990
    // 70 is above 66, so the mood stays happy. A change of mood would restart the bubble and
    // disturb the timer that this test depends on.
    place->SetSatisfaction(70);        // still happy
    place->Update(10);
    EXPECT_EQ(0.0f, place->GetBubbleTimer());
    EXPECT_EQ(100.0f, place->GetShownSatisfaction()) << "not while the cycle restarts";
    Tick(*place, 10);
    // Ten updates of 0.2 take 2 off the 100. The comparison leaves room for the rounding that adds
    // up over the steps.
    EXPECT_NEAR(98.0f, place->GetShownSatisfaction(), 1e-3);
    place->SetSatisfaction(98.5f);
    // Three steps of 0.2 would lift the shown value from 98 to 98.6. It stops exactly at the set
    // value, so a plain comparison works here.
    Tick(*place, 3);
    EXPECT_EQ(98.5f, place->GetShownSatisfaction()) << "rises, but not past it";
    Tick(*place, 5);
    EXPECT_EQ(98.5f, place->GetShownSatisfaction());
}

// The first constant is the limit below which the danger sound plays. The second is a speed in
// units a second: 1000000 allows 10000 in an update of 10 ms, far more than the whole range of
// 100, so shown and set value agree after one update.
class GodDangerTest : public GodPlaceTest {
protected:
    // The shown satisfaction takes the set one at the next update.
    void SetUp() override { god_test::LoadGodConstants("30", "1000000"); }
};

TEST_F(GodDangerTest, TheSoundRepeatsAtAPeriodBetweenTheTwoConstants) {
    struct Case {
        float satisfaction;
        bool sounds;
        float period;  // "bflashperiod" + ("aflashperiod" - "bflashperiod") * shown / "flash"
    } cases[] = {
        {0, true, 500}, {6, true, 800}, {15, true, 1250}, {30, false, 0}, {50, false, 0},
    };
    // Each case has a place of its own, so the count of sounds and the timer start at 0. With 6
    // shown the period is 500 + (2000 - 500) * 6 / 30 = 800.
    for (const Case& c : cases) {
        const auto place = MakePresent();
        place->SetSatisfaction(c.satisfaction);
        place->Update(10);
        EXPECT_EQ(c.satisfaction, place->GetShownSatisfaction());
        if (!c.sounds) {
            // 3000 ms is longer than the longest period of 2000, so a sound that was merely late
            // would be counted. The limit of 30 itself is already silent.
            Tick(*place, 300);
            EXPECT_EQ(0, place->sounds) << c.satisfaction;
            EXPECT_EQ(0.0f, place->GetDangerTimer()) << c.satisfaction;
            continue;
        }
        EXPECT_EQ(1, place->sounds) << "at once while the period is 0: " << c.satisfaction;
        EXPECT_EQ(c.period, place->GetDangerPeriod()) << c.satisfaction;
        EXPECT_EQ(0.0f, place->GetDangerTimer());
        // The timer is 0 after the first sound. One update less than a period leaves it 10 ms
        // short, and the update after that has to play the second one.
        const int updates = static_cast<int>(c.period / 10);
        Tick(*place, updates - 1);
        EXPECT_EQ(1, place->sounds) << c.satisfaction;
        place->Update(10);
        EXPECT_EQ(2, place->sounds) << c.satisfaction;
        Tick(*place, updates);
        EXPECT_EQ(3, place->sounds) << c.satisfaction;
    }
}

TEST_F(GodDangerTest, AChangedPeriodScalesWhatIsLeftOfTheTimer) {
    const auto place = MakePresent();
    place->SetSatisfaction(15);
    // Steps of 30 ms do not divide 1250 evenly. That is intended, because the timer must overshoot
    // for something to be left over.
    place->Update(30);
    EXPECT_EQ(1, place->sounds);
    EXPECT_EQ(1250.0f, place->GetDangerPeriod());
    Tick(*place, 42, 30);  // 1260 ms
    EXPECT_EQ(2, place->sounds);
    EXPECT_EQ(10.0f, place->GetDangerTimer()) << "1260 mod 1250, the period unchanged";
    place->SetSatisfaction(0);
    // The 10 ms left over and another 1260 make 1270. The old period of 1250 still decides when
    // the sound comes, so only one is heard although 500 is the new period. Only then is the rest
    // of 20 ms scaled down to 8.
    Tick(*place, 42, 30);  // 1270 ms
    EXPECT_EQ(3, place->sounds);
    EXPECT_EQ(500.0f, place->GetDangerPeriod());
    EXPECT_EQ(8.0f, place->GetDangerTimer()) << "(1270 mod 1250) * 500 / 1250";
}

TEST_F(GodDangerTest, AfterEndLevelTheSoundIsSilentUntilStartLevelWhileTheSkyStillPans) {
    const auto place = MakePresent();
    place->SetSatisfaction(15);
    place->Update(10);
    ASSERT_EQ(1, place->sounds);
    place->EndLevel();
    EXPECT_TRUE(place->IsLevelEnded());
    // The danger timer goes on counting in silence, which is how it comes to 3000 over these
    // updates, more than two periods.
    Tick(*place, 300);
    EXPECT_EQ(1, place->sounds);
    EXPECT_FLOAT_EQ(-18.0f, place->GetSky()->GetRect().mX) << "60 * (50 - 15) / 50 - 60";
    // Ending again keeps what is left after whole periods (at most a period).
    EXPECT_EQ(3000.0f, place->GetDangerTimer());
    // 3000 less two periods of 1250 leaves 500.
    place->EndLevel();
    EXPECT_EQ(500.0f, place->GetDangerTimer());
    Tick(*place, 200);
    // The timer stands at 500 + 2000 = 2500, exactly two periods. One of them is kept instead of
    // going down to 0, so the result may equal the period.
    place->EndLevel();
    EXPECT_EQ(1250.0f, place->GetDangerTimer()) << "2500 leaves a whole period";
    // Even a timer far beyond any number of periods comes back at once.
    place->Update(1e30f);
    place->EndLevel();
    // The limit stands on the left, so these two lines ask for a timer from 0 to 1250.
    EXPECT_GE(1250.0f, place->GetDangerTimer());
    EXPECT_LE(0.0f, place->GetDangerTimer());

    place->StartLevel();
    EXPECT_FALSE(place->IsLevelEnded());
    // 125 updates are one whole period, enough for the next sound whatever rest the timer held.
    Tick(*place, 125);
    EXPECT_EQ(2, place->sounds);
}

TEST_F(GodDangerTest, TheSkyShowsItsRightEndAboveDarkAndPansToItsLeftEndAtZero) {
    const auto place = MakePresent();
    struct Case {
        float satisfaction;
        float x;
    } cases[] = {{100, -60}, {50, -60}, {25, -30}, {10, -12}, {0, 0}};
    // The sky pans over the 60 pixels by which it is wider than the place. At 25 it has gone (50 -
    // 25) / 50 of them, 30 pixels, and stands at -30. From 50 upwards it does not move.
    for (const Case& c : cases) {
        place->SetSatisfaction(c.satisfaction);
        place->Update(10);
        EXPECT_FLOAT_EQ(c.x, place->GetSky()->GetRect().mX) << c.satisfaction;
        EXPECT_EQ(0.0f, place->GetSky()->GetRect().mY);
    }
    // A new appearance parks it at its right end again.
    place->ShowGod(100);
    EXPECT_EQ(-60.0f, place->GetSky()->GetRect().mX);
}

TEST_F(GodPlaceTest, APersistentErrorInAnUpdateIsShownOnce) {
    god_test::LoadGodConstants("30", "1000000");
    const auto place = MakePresent();
    // From here the counting place fails whenever it is asked for the sound. All 20 updates try
    // again, as the count shows, but the same message is put up only the first time.
    place->fail = true;
    place->SetSatisfaction(0);
    Tick(*place, 20);
    EXPECT_EQ(20, place->sounds);
    EXPECT_EQ((std::vector<std::string>{"Message: no sound device"}), god_test::BoxTexts());
}

// Records what the place draws and with which colour and mode.
class DrawLog : public Sexy::GraphicsRecorder {
public:
    // The rectangle is on the target, with the translation added. For a picture it has the size of
    // the source rectangle. The image pointer is for comparing only and keeps nothing alive.
    struct Call {
        Sexy::Image* image;  // null for a fill
        Sexy::Rect rect;
        int alpha;  // of the colour in force, -1 when images are not colourised
        Color colour;
        int mode;
    };
    std::vector<Call> calls;

    void DrawImage(const Sexy::Graphics& g, Sexy::Image* img, float x, float y,
                   const Sexy::Rect& src) override {
        calls.push_back({img,
                         Sexy::Rect(static_cast<int>(x + g.GetTransX()), static_cast<int>(y + g.GetTransY()),
                                    src.mWidth, src.mHeight),
                         g.GetColorizeImages() ? g.GetColor().mAlpha : -1, g.GetColor(), g.GetDrawMode()});
    }
    void FillRect(const Sexy::Graphics& g, const Sexy::Rect& r) override {
        calls.push_back({nullptr,
                         Sexy::Rect(r.mX + static_cast<int>(g.GetTransX()),
                                    r.mY + static_cast<int>(g.GetTransY()), r.mWidth, r.mHeight),
                         g.GetColor().mAlpha, g.GetColor(), g.GetDrawMode()});
    }
};

// The log is returned by value and remains usable after the target and the graphics are gone. The
// target of 60 x 60 has to hold the place, which reaches to (50, 50), and the amulet that sticks
// out of it.
DrawLog Record(CGodPlace& place) {
    Sexy::MemoryImage target(60, 60);
    Sexy::Graphics g(&target);
    DrawLog log;
    g.SetRecorder(&log);
    place.Draw(&g);
    return log;
}

// The same drawing without a recorder, for tests that look at pixels and not at calls.
std::unique_ptr<Sexy::MemoryImage> Render(CGodPlace& place) {
    auto target = std::make_unique<Sexy::MemoryImage>(60, 60);
    Sexy::Graphics g(target.get());
    place.Draw(&g);
    return target;
}

TEST_F(GodPlaceTest, TheGodIsDrawnCentredOverTheClippedSkyThenTheChildren) {
    // The seed must be set before the place is shown, because that is when god and hair colour are
    // picked. Seed 6 gives GOD_C with its blue hair, and the pixels below depend on it.
    platform::SRand(6);
    const auto place = MakePresent();
    ASSERT_EQ("GOD_C", place->GetGodName());
    // 500 ms lies between the two fades, from 200 to 800 ms, so both parts are opaque.
    Tick(*place, 50);  // bubble and amulet opaque
    const auto image = Render(*place);
    using god_test::At;
    // The place at (10, 20), 40 x 30; the sky's right end fills its top 20 rows.
    EXPECT_EQ(god_test::kSky, At(*image, 10, 20));
    // The last column before the god, which starts at x 25, in the last of the sky's 20 rows.
    EXPECT_EQ(god_test::kSky, At(*image, 24, 39));
    EXPECT_EQ(0u, At(*image, 9, 25)) << "clipped to the place";
    EXPECT_EQ(0u, At(*image, 10, 45)) << "below the sky";
    // The 10 x 8 god at (15, 11) of the place: body, happy face, tinted hair.
    EXPECT_EQ(god_test::kBody, At(*image, 25, 31));
    EXPECT_EQ(god_test::kBody, At(*image, 34, 38));
    EXPECT_EQ(0u, At(*image, 35, 45));
    EXPECT_EQ(god_test::kMoodPixels[CGodPlace::happy], At(*image, 26, 32));
    const std::unique_ptr<Sexy::MemoryImage> tinted(
        tg::TintImage(tg::FindBoardImage("GOD_C_hair"), Color(0, 0, 200, 255)));
    ASSERT_TRUE(tinted);
    // Tinting must change this pixel, or the comparisons after it would also pass with the hair
    // left untinted.
    EXPECT_NE(god_test::kHairPixel, god_test::At(*tinted, 2, 2));
    EXPECT_EQ(god_test::At(*tinted, 2, 2), At(*image, 27, 33));
    EXPECT_EQ(god_test::At(*tinted, 2, 2), god_test::At(*place->GetHairImage(), 2, 2));
    // The children come last: the bubble at (30, 0), the amulet at (32, 2) over it.
    EXPECT_EQ(god_test::kBubble, At(*image, 40, 20));
    EXPECT_EQ(0xFF00FFFFu, At(*image, 42, 22));
    // The amulet starts at (42, 22) and is 12 x 12, so this is its last pixel. It lies beyond the
    // place's right edge at 50, where the sky would have been cut off.
    EXPECT_EQ(0xFF00FFFFu, At(*image, 53, 33)) << "children are not clipped";

    // An angry god shows the angry face.
    place->SetSatisfaction(0);
    // The face follows the mood, and the mood changes only in an update, so one is needed before
    // drawing again.
    place->Update(10);
    EXPECT_EQ(god_test::kMoodPixels[CGodPlace::angry], At(*Render(*place), 26, 32));
}

TEST_F(GodPlaceTest, WhileFadingTheGodIsColourisedAndHiddenOrIncompleteGodsAreNotDrawn) {
    const auto place = Make();
    place->ShowGod(1000);
    // The first update of an appearance shows 0, which is why 51 of them are needed for 50.
    Tick(*place, 51);  // satisfaction 50
    DrawLog log = Record(*place);
    ASSERT_EQ(4u, log.calls.size()) << "sky, body, mood, hair; the children are still hidden";
    EXPECT_EQ(127, log.calls[0].alpha) << "the sky's own colour";
    // Body, mood and hair share one rectangle and one alpha, so they fade as a single figure. The
    // order matters, as each is drawn over the one before.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(127, log.calls[i].alpha) << i;
        EXPECT_EQ(Sexy::Rect(25, 31, 10, 8), log.calls[i].rect) << i;
    }
    EXPECT_EQ(tg::FindBoardImage(place->GetGodName() + "_body"), log.calls[1].image);
    EXPECT_EQ(tg::FindBoardImage(place->GetGodName() + "_happy"), log.calls[2].image);
    EXPECT_EQ(place->GetHairImage(), log.calls[3].image);
    Tick(*place, 50);
    log = Record(*place);
    ASSERT_EQ(6u, log.calls.size()) << "now with the bubble and the amulet";
    EXPECT_EQ(-1, log.calls[1].alpha) << "present: not colourised";

    place->HideGod(100);
    Tick(*place, 10);
    ASSERT_EQ(CGodPlace::hidden, place->GetMode());
    log = Record(*place);
    ASSERT_EQ(1u, log.calls.size()) << "only the sky";
    EXPECT_EQ(place->GetSky()->GetImage().GetImage(), log.calls[0].image);

    // A god without a happy face is never drawn; its sky and clock still work.
    CGodPlace::LoadGods(
        mWorld.Dir().Write("d.xml", "<data><god images='GOD_D' hair_colors='#255 1 2 3'/></data>"));
    const auto incomplete = MakePresent();
    EXPECT_EQ("GOD_D", incomplete->GetGodName());
    EXPECT_FALSE(incomplete->AreImagesComplete());
    EXPECT_TRUE(incomplete->GetHairImage()) << "the hair is tinted all the same";
    // The bubble has its full alpha by now, yet the log holds the sky alone: when the god is not
    // drawn, its children are not drawn either.
    Tick(*incomplete, 50);
    EXPECT_EQ(255, Alpha(incomplete->GetBubble()));
    log = Record(*incomplete);
    ASSERT_EQ(1u, log.calls.size());
    EXPECT_EQ(incomplete->GetSky()->GetImage().GetImage(), log.calls[0].image);
}

TEST_F(GodPlaceTest, AHighlightAddsItsColourOverThePlaceRisingForHalfItsTimeAndFalling) {
    const auto place = MakePresent();
    // The time is given in seconds, so the eight updates of 250 ms cover all of it.
    place->Highlight(2);
    // -1: no highlight any more.
    const int alphas[] = {63, 127, 191, 255, 191, 127, 63, -1};
    for (size_t i = 0; i < sizeof(alphas) / sizeof(alphas[0]); ++i) {
        place->Update(250);
        const DrawLog log = Record(*place);
        const DrawLog::Call* fill = nullptr;
        for (const DrawLog::Call& call : log.calls)
            if (!call.image)
                fill = &call;
        if (alphas[i] < 0) {
            EXPECT_EQ(nullptr, fill) << i;
            EXPECT_EQ(0.0f, place->GetHighlightTime());
            continue;
        }
        ASSERT_NE(nullptr, fill) << i;
        EXPECT_EQ(Sexy::Rect(10, 20, 40, 30), fill->rect);
        EXPECT_EQ(Sexy::Graphics::DRAWMODE_ADDITIVE, fill->mode);
        EXPECT_EQ(Color(200, 100, 50, alphas[i]), fill->colour) << i;
        // The last call is a child. It shows that the additive mode of the fill is undone before
        // the children are drawn.
        EXPECT_EQ(Sexy::Graphics::DRAWMODE_NORMAL, log.calls.back().mode) << "the children draw normally";
    }
    // A NaN time is no highlight.
    place->Highlight(kNaN);
    EXPECT_EQ(0.0f, place->GetHighlightTime());
}

TEST_F(GodPlaceTest, PicksComeFromTheFifteenBitGeneratorSoEveryGodAndColourCanBeChosen) {
    const auto place = Make();
    // Seed 6: the last god by name with its last colour, then the others.
    platform::SRand(6);
    struct Pick {
        const char* god;
        Color hair;
    } picks[] = {{"GOD_C", Color(0, 0, 200, 255)},
                 {"GOD_A", Color(40, 50, 60, 128)},
                 {"GOD_B", Color(90, 80, 70, 255)}};
    // The expected names and colours hold only for this exact order of calls after the seed. Any
    // further use of the generator in between would shift them.
    place->ShowGod(100);
    for (const Pick& p : picks) {
        EXPECT_EQ(p.god, place->GetGodName());
        EXPECT_EQ(p.hair, place->GetHairColour()) << p.god;
        EXPECT_TRUE(place->AreImagesComplete());
        EXPECT_EQ(CGodPlace::happy, place->GetMood());
        place->ChangeGod();
    }

    // Over many seeds: every god appears first, and every colour of GOD_C.
    std::set<std::string> first;
    // Each colour is folded into one number so that it fits a set of integers. The weights keep
    // colours with swapped parts from counting as the same.
    std::set<int> coloursOfC;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        platform::SRand(seed);
        // Showing a place that already shows a god picks anew, so one place serves for all the
        // seeds.
        place->ShowGod(100);
        first.insert(place->GetGodName());
        if (place->GetGodName() == "GOD_C")
            coloursOfC.insert(place->GetHairColour().mRed + place->GetHairColour().mGreen * 2 +
                              place->GetHairColour().mBlue * 3);
        // A change never keeps the god while there are others.
        for (int i = 0; i < 5; ++i) {
            // The name is copied, as it must survive the change that follows.
            const std::string before = place->GetGodName();
            place->ChangeGod();
            EXPECT_NE(before, place->GetGodName());
        }
    }
    EXPECT_EQ((std::set<std::string>{"GOD_A", "GOD_B", "GOD_C"}), first);
    EXPECT_EQ(3u, coloursOfC.size());
}

TEST_F(GodPlaceTest, OneGodIsKeptByAChangeAndNoGodIsNeverDrawn) {
    CGodPlace::LoadGods(mWorld.Dir().Write(
        "b.xml", "<data><god images='GOD_B' hair_colors='#255 1 2 3,#255 4 5 6'/></data>"));
    const auto place = MakePresent();
    EXPECT_EQ("GOD_B", place->GetGodName());
    std::set<int> reds;
    for (int i = 0; i < 50; ++i) {
        // With a single god in the table the change cannot avoid it, but it still draws the hair
        // colour again. Over 50 draws both colours have to turn up.
        place->ChangeGod();
        EXPECT_EQ("GOD_B", place->GetGodName());
        reds.insert(place->GetHairColour().mRed);
    }
    EXPECT_EQ((std::set<int>{1, 4}), reds) << "a new colour each time";

    // The table is now empty. Showing still works without a name and reaches present, where only
    // the sky is drawn, and hiding is then ignored because there is no god.
    CGodPlace::ResetGods();
    const auto nobody = Make();
    nobody->ShowGod(0);
    EXPECT_EQ("", nobody->GetGodName());
    EXPECT_FALSE(nobody->AreImagesComplete());
    nobody->Update(10);
    EXPECT_EQ(1u, Record(*nobody).calls.size()) << "the sky alone";
    nobody->HideGod(100);
    EXPECT_EQ(CGodPlace::present, nobody->GetMode()) << "no god to hide";
}

TEST_F(GodPlaceTest, SetAmuletScalesTheWholeFirstCellIntoTheAmuletsSize) {
    const auto place = MakePresent();
    place->SetAmulet(tg::CAmulet(0, 0, 0, "big", "IMAGE_T_BIG_AMULET"));
    // The pointer stays good through the next SetAmulet, which changes the picture in the same
    // widget and does not replace the widget.
    const kv::gui::CImageWidget* amulet = place->GetAmulet();
    EXPECT_EQ("IMAGE_T_BIG_AMULET", amulet->GetImage().GetImageId());
    EXPECT_EQ(12.0f, amulet->GetRect().mWidth);
    EXPECT_EQ(12.0f, amulet->GetRect().mHeight);
    EXPECT_EQ(kv::gui::CIntVector(12, 12), amulet->GetImage().GetSize());
    // The source is the full 24 x 24 cell while the size stays 12 x 12, so the picture is shrunk
    // and not cut.
    EXPECT_EQ(Sexy::TRect<int>(0, 0, 24, 24), amulet->GetImage().GetSourceRect());
    // An unknown picture: nothing to draw.
    place->SetAmulet(tg::CAmulet(0, 0, 0, "none", "IMAGE_T_NOBODY"));
    EXPECT_EQ(nullptr, amulet->GetImage().GetImage());
    EXPECT_EQ(Sexy::TRect<int>(0, 0, 0, 0), amulet->GetImage().GetSourceRect());
    // Without an amulet child nothing happens.
    const auto bare = Make("<god_place/>");
    bare->SetAmulet(tg::CAmulet(0, 0, 0, "big", "IMAGE_T_BIG_AMULET"));
    EXPECT_TRUE(bare->GetChildren().empty());
}

TEST_F(GodPlaceTest, PartsAScriptTookAwayAreNeitherTouchedNorKept) {
    // The plain class, which archives know.
    const auto place = boost::make_shared<CGodPlace>(mTemplates.Get(god_test::kTemplate, "god_place"));
    place->ShowGod(0);
    place->Update(10);
    // The weak pointer shows whether the place lets go of the bubble. The shared one beside it
    // keeps the amulet alive, so that it can move to another parent.
    boost::weak_ptr<kv::gui::CBaseWidget> bubble = place->GetWidget("bubble");
    const boost::shared_ptr<kv::gui::CBaseWidget> amulet = place->GetWidget("amulet");
    ASSERT_TRUE(place->RemoveWidget("bubble"));
    ASSERT_TRUE(place->RemoveWidget("amulet"));
    // RemoveWidget only marks the child, and UpdateF carries the removal out. The Update after it
    // finds that the parts are no longer children and drops them, so the order of these two
    // matters.
    place->UpdateF(10);  // the removals take effect
    place->Update(10);
    EXPECT_TRUE(bubble.expired()) << "let go of once it is no child any more";
    const auto other = boost::make_shared<kv::gui::CWidgetComposition>("other", 0);
    other->AddWidget(amulet);
    auto* moved = static_cast<kv::gui::CImageWidget*>(amulet.get());
    // 77 is an alpha that nothing in the test would produce on purpose. If the place still faded
    // the amulet, its cycle would overwrite it.
    moved->GetImage().SetColor(Color(255, 255, 255, 77));
    EXPECT_EQ(nullptr, place->GetBubble());
    EXPECT_EQ(nullptr, place->GetAmulet());
    // A full cycle, a mood change, a hide and a new appearance.
    place->SetSatisfaction(40);
    // 6000 ms is more than one bubble period of 5000, and the drop to 40 changes the mood as well.
    // Both would touch the parts if the place still held them.
    Tick(*place, 600);
    place->HideGod(50);
    Tick(*place, 10);
    place->ShowGod(50);
    Tick(*place, 20);
    EXPECT_EQ(CGodPlace::present, place->GetMode());
    EXPECT_EQ(77, moved->GetImage().GetColor().mAlpha) << "another parent's widget is left alone";
    // Hiding the god makes its own parts invisible, so a visible amulet shows that HideGod left it
    // alone.
    EXPECT_TRUE(moved->IsVisible());
    // Nothing is compared here: drawing merely has to work without the two parts.
    Record(*place);
    // Saved without them.
    const auto copy = boost::dynamic_pointer_cast<CGodPlace>(board_test::Load(board_test::Save(place)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(nullptr, copy->GetBubble());
    EXPECT_EQ(nullptr, copy->GetAmulet());
}

// Everything that changes over time, for comparing a loaded place with the
// one that was saved.
std::string State(const CGodPlace& p) {
    std::string s;
    // The numbers become text with six decimals, so two states count as equal when they agree that
    // far. When they differ, the message shows both in full.
    for (const float v :
         {p.GetSatisfaction(), p.GetShownSatisfaction(), p.GetShowTime(), p.GetHideTime(),
          p.GetHighlightTime(), p.GetHighlightTimer(), p.GetDangerTimer(), p.GetDangerPeriod(),
          p.GetFadeTimer(), p.GetBubbleTimer(), p.GetSky()->GetRect().mX})
        s += std::to_string(v) + " ";
    s += std::to_string(p.GetMode()) + " " + std::to_string(p.GetMood()) + " " + p.GetGodName() + " " +
         std::to_string(p.GetSky()->GetImage().GetColor().mAlpha) + " " + std::to_string(p.IsLevelEnded());
    // The parts may be missing, so they are asked for first. A place without one gives a shorter
    // text and cannot pass for a place that has it.
    if (p.GetBubble())
        s += " bubble " + std::to_string(p.GetBubble()->GetImage().GetColor().mAlpha) +
             std::to_string(p.GetBubble()->IsVisible());
    if (p.GetAmulet())
        s += " amulet " + std::to_string(p.GetAmulet()->GetImage().GetColor().mAlpha);
    return s;
}

TEST_F(GodPlaceTest, ALoadedPlaceGoesOnExactlyAsTheSavedOne) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, because none of the preparations captures anything.
        void (*prepare)(CGodPlace&);
    } cases[] = {
        {"appearing",
         [](CGodPlace& p) {
             p.ShowGod(1234.5f);
             Tick(p, 40);
         }},
        {"present, with danger, bubble and highlight",
         [](CGodPlace& p) {
             // 200 units a second are 2 an update, so the shown value goes from 100 to 12 in 44 of
             // the 115 updates and the danger sound is running when the place is saved. These
             // constants stay in force for the case after this one.
             god_test::LoadGodConstants("30", "200");
             p.ShowGod(0);
             p.Update(10);
             p.SetSatisfaction(12);
             // Three seconds outlast the updates that follow, so the highlight is saved in the
             // middle of its course.
             p.Highlight(3);
             Tick(p, 115);
             p.EndLevel();
             Tick(p, 3);
             p.StartLevel();
         }},
        {"disappearing",
         [](CGodPlace& p) {
             p.ShowGod(0);
             Tick(p, 30);
             // The 20 updates cover 200 of the 800 ms, so the place is saved a quarter of the way
             // out.
             p.HideGod(800);
             Tick(p, 20);
         }},
    };
    for (const Case& c : cases) {
        // Seeding in every case makes each original pick GOD_C with its last colour, which the
        // checks below name.
        platform::SRand(6);
        const auto original = boost::make_shared<CGodPlace>(mTemplates.Get(god_test::kTemplate, "god_place"));
        c.prepare(*original);
        const auto copy =
            boost::dynamic_pointer_cast<CGodPlace>(board_test::Load(board_test::Save(original)));
        ASSERT_TRUE(copy) << c.what;
        EXPECT_EQ("GOD_C", copy->GetGodName()) << c.what;
        EXPECT_EQ(Color(0, 0, 200, 255), copy->GetHairColour());
        EXPECT_TRUE(copy->AreImagesComplete());
        ASSERT_TRUE(copy->GetHairImage());
        EXPECT_EQ(god_test::At(*original->GetHairImage(), 2, 2), god_test::At(*copy->GetHairImage(), 2, 2))
            << "re-tinted with the loaded colour";
        ASSERT_TRUE(copy->GetBubble());
        ASSERT_TRUE(copy->GetAmulet());
        // A loaded place must find its bubble and amulet among its own children. Separate copies
        // of them would never be drawn or would fade apart from what is seen.
        EXPECT_EQ(copy.get(), copy->GetBubble()->GetParent()) << "the parts are the loaded children";
        EXPECT_EQ(copy->GetWidget("amulet").get(), copy->GetAmulet());
        EXPECT_EQ(nullptr, copy->GetSky()->GetParent());
        // The comparison comes before the update, so the first round looks at the state straight
        // after loading. The 400 rounds are 4000 ms, long enough to finish the appearance, the
        // disappearance and the highlight.
        for (int tick = 0; tick < 400; ++tick) {
            ASSERT_EQ(State(*original), State(*copy)) << c.what << " at " << tick;
            if (tick % 50 == 0) {
                const auto a = Render(*original), b = Render(*copy);
                // Every byte of the 60 x 60 pixels is compared, at four bytes a pixel. Rendering
                // is dear, so it is done only every 50th round.
                ASSERT_EQ(0, std::memcmp(a->GetBits(), b->GetBits(), 60 * 60 * 4))
                    << c.what << " at " << tick;
            }
            original->Update(10);
            copy->Update(10);
            original->UpdateF(10);
            copy->UpdateF(10);
        }
    }
}

TEST_F(GodPlaceTest, ADamagedModeOrMoodIsRefused) {
    const auto place = boost::make_shared<CGodPlace>(mTemplates.Get(god_test::kTemplate, "god_place"));
    place->ShowGod(1234.5f);  // a show time no other field holds
    place->Update(10);
    const std::string bytes = board_test::Save(place);
    const float marker = 1234.5f;
    // The bytes are taken as the machine holds them in memory, and the search below finds the show
    // time in the archive by them.
    const std::string markerBytes(reinterpret_cast<const char*>(&marker), sizeof marker);
    const size_t at = bytes.find(markerBytes);
    ASSERT_NE(std::string::npos, at);
    // Without this check the subtraction below could wrap around, as the offsets are unsigned.
    ASSERT_LE(12u, at);
    // Mode, satisfaction, shown satisfaction, show time; the mood comes last.
    const size_t modeAt = at - 12, moodAt = bytes.size() - 4;
    // These two lines check that the offsets really hit the mode and the mood before anything is
    // damaged.
    ASSERT_EQ(CGodPlace::appearing, static_cast<int>(bytes[modeAt]));
    ASSERT_EQ(CGodPlace::happy, static_cast<int>(bytes[moodAt]));
    // There are four modes and three moods, so 4 and 3 are the first values past the end, and -1
    // is the first one before the beginning.
    struct Case {
        size_t offset;
        char value;
    } cases[] = {{modeAt, 4}, {modeAt, -1}, {moodAt, 3}, {moodAt, -1}};
    for (const Case& c : cases) {
        std::string damaged = bytes;
        damaged[c.offset] = c.value;
        // A single byte of 0xff would read as 255. All four bytes have to be set for the value to
        // be -1.
        if (c.value < 0)
            damaged.replace(c.offset, 4, std::string(4, '\xff'));
        EXPECT_THROW(board_test::Load(damaged), tg::CDamagedArchive) << c.offset << " " << int(c.value);
    }
    // The undamaged bytes still load, so each refusal above comes from the one value that was
    // changed.
    EXPECT_TRUE(board_test::Load(bytes));
}

}  // namespace
