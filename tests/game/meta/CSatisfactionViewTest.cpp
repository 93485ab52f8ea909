// The satisfaction gauge: built from its template, rolling in and out,
// following its value, laying out slider, glow and bars, breathing and
// blinking, drawing its five parts, and what broken constants, scripts'
// numbers and missing parts do to it.
#include "game/meta/CSatisfactionView.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "SatisfactionViewTestSupport.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/meta/GameWidgets.h"
#include "platform/Blitters.h"

namespace {

using namespace satisfaction_test;
using tg::CSatisfactionView;
using ViewPtr = boost::shared_ptr<CSatisfactionView>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class SatisfactionViewTest : public ::testing::Test {
protected:
    World world;
    ViewPtr view = world.Make();
};

TEST_F(SatisfactionViewTest, TheTemplateBuildsTheFivePartsAsChildrenAndPlacesTheBars) {
    EXPECT_EQ(CSatisfactionView::hidden, view->GetMode());
    EXPECT_EQ(0.0f, view->GetSatisfaction());
    EXPECT_EQ(0.0f, view->GetShown());
    EXPECT_EQ(100, view->GetLeft());
    EXPECT_EQ(300, view->GetRight());
    EXPECT_EQ(3.0f, view->GetStripeX());
    EXPECT_EQ(2.0f, view->GetStripeY());
    EXPECT_EQ(Sexy::FRect(5, 7, 400, 40), view->GetRect());
    ASSERT_TRUE(view->HasParts());

    struct Part {
        const CSatisfactionView::ImagePtr& part;
        const char* image;
        Sexy::FRect rect;
    };
    const Part parts[] = {
        {view->GetBack(), "IMAGE_S_BACK", Sexy::FRect(0, 0, 400, 1)},
        {view->GetSlider(), "IMAGE_S_SLIDER", Sexy::FRect(0, 0, 20, 8)},
        {view->GetGlow(), "IMAGE_S_GLOW", Sexy::FRect(0, 0, 30, 30)},
        {view->GetBlue(), "IMAGE_S_BLUE", Sexy::FRect(3, 2, 300, 6)},
        {view->GetRed(), "IMAGE_S_RED", Sexy::FRect(3, 2, 300, 6)},
    };
    for (const Part& p : parts) {
        EXPECT_EQ(view.get(), p.part->GetParent()) << p.image;
        EXPECT_EQ(p.image, p.part->GetImage().GetImageId());
        EXPECT_NE(nullptr, p.part->GetImage().GetImage()) << p.image;
        EXPECT_EQ(p.rect, p.part->GetRect()) << p.image;
    }
    // Added blue, red, back, slider, glow: equal layers list the last added first.
    const std::vector<kv::gui::CBaseWidget*> expected = {view->GetGlow().get(), view->GetSlider().get(),
                                                         view->GetBack().get(), view->GetRed().get(),
                                                         view->GetBlue().get()};
    std::vector<kv::gui::CBaseWidget*> children;
    for (const auto& child : view->GetChildren())
        children.push_back(child.get());
    EXPECT_EQ(expected, children);
    EXPECT_EQ(Sexy::Color(0, 0, 0, 0), view->GetRed()->GetImage().GetColor());
    EXPECT_EQ(Sexy::Color(255, 255, 255, 255), view->GetBlue()->GetImage().GetColor());
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

TEST_F(SatisfactionViewTest, WithoutATemplateThereAreNoPartsAndTheConstructorThrows) {
    try {
        CSatisfactionView bare(nullptr);
        FAIL() << "built without parts";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Cannot initialize panel or slider!", e.what());
    }
    // Attributes left out give parts without pictures, and a track at 0.
    const ViewPtr plain = world.Make("<satisfaction_view/>");
    ASSERT_TRUE(plain->HasParts());
    for (const auto* part : {plain->GetBack().get(), plain->GetSlider().get(), plain->GetGlow().get(),
                             plain->GetBlue().get(), plain->GetRed().get()})
        EXPECT_EQ(nullptr, part->GetImage().GetImage());
    EXPECT_EQ(0, plain->GetLeft());
    EXPECT_EQ(0, plain->GetRight());
    EXPECT_EQ(5u, plain->GetChildren().size());
    plain->SetSatisfaction(50, true);
    plain->Update(10);
    (void)Render(*plain);
}

// A screen makes the gauge from a child of its keyword, in any case.
TEST_F(SatisfactionViewTest, TheKeywordBuildsAViewFromAScreensChild) {
    tg::RegisterGameWidgetCreators();
    const std::string child = kTemplate;
    const std::string screen = "<screen>" + std::string("<Satisfaction_View id='gauge'") +
                               child.substr(std::string("<satisfaction_view").size()) + "</screen>";
    kv::gui::CWidgetComposition composition("screen", 0);
    composition.LoadTemplate(*world.Template(screen, "screen"));
    const auto gauge = boost::dynamic_pointer_cast<CSatisfactionView>(composition.GetWidget("gauge"));
    ASSERT_TRUE(gauge);
    EXPECT_EQ(300, gauge->GetRight());
    EXPECT_TRUE(gauge->HasParts());
}

TEST_F(SatisfactionViewTest, SetSatisfactionKeepsTheValueTo0To100AndLaysOutAtOnceWhenImmediate) {
    struct Case {
        float value;
        bool immediate;
        float satisfaction;
        float shown;
        float sliderX;  // 0 while never laid out
    };
    const Case cases[] = {
        {150, true, 100, 100, 280}, {-20, true, 0, 0, 80}, {50, true, 50, 50, 180},
        {kNaN, true, 0, 0, 80},     {70, false, 70, 0, 0},
    };
    for (const Case& c : cases) {
        const ViewPtr v = world.Make();
        v->SetSatisfaction(c.value, c.immediate);
        EXPECT_EQ(c.satisfaction, v->GetSatisfaction()) << c.value;
        EXPECT_EQ(c.shown, v->GetShown()) << c.value;
        EXPECT_EQ(c.sliderX, v->GetSlider()->GetRect().mX) << c.value;
    }
}

// Left 100, right 300, a slider 20 wide and a glow 30 x 30: the slider's
// centre is where the bars end.
TEST_F(SatisfactionViewTest, TheSliderTravelsTheTrackWithTheGlowOnItAndTheBarsEndAtItsCentre) {
    struct Case {
        float value;
        float sliderX;
        float glowX;
        int barWidth;
    };
    const Case cases[] = {{0, 80, 75, 90}, {25, 130, 125, 140}, {50, 180, 175, 190}, {100, 280, 275, 290}};
    for (const Case& c : cases) {
        view->SetSatisfaction(c.value, true);
        EXPECT_EQ(Sexy::FRect(c.sliderX, 0, 20, 8), view->GetSlider()->GetRect()) << c.value;
        EXPECT_EQ(Sexy::FRect(c.glowX, -11, 30, 30), view->GetGlow()->GetRect()) << c.value;
        for (const auto* bar : {view->GetBlue().get(), view->GetRed().get()}) {
            EXPECT_EQ(Sexy::FRect(3, 2, static_cast<float>(c.barWidth), 6), bar->GetRect()) << c.value;
            EXPECT_EQ(Sexy::TRect<int>(0, 0, c.barWidth, 6), bar->GetImage().GetSourceRect()) << c.value;
            EXPECT_EQ(kv::gui::CIntVector(c.barWidth, 6), bar->GetImage().GetSize()) << c.value;
        }
    }
    // A track starting left of the slider's half width leaves no bar, not
    // a negative one.
    const ViewPtr edge = world.Make(
        "<satisfaction_view left='0' right='200' slider_image='IMAGE_S_SLIDER' blue_image='IMAGE_S_BLUE'/>");
    edge->SetSatisfaction(0, true);
    EXPECT_EQ(-20.0f, edge->GetSlider()->GetRect().mX);
    EXPECT_EQ(Sexy::TRect<int>(0, 0, 0, 6), edge->GetBlue()->GetImage().GetSourceRect());
    EXPECT_EQ(0.0f, edge->GetBlue()->GetRect().mWidth);
}

// At 50 a second, 20 to 70 takes 100 updates of 10 ms, and back.
TEST_F(SatisfactionViewTest, ShownTheGaugeFollowsItsValueAtTheChangeSpeed) {
    ShowAt(*view, 20);
    ASSERT_EQ(CSatisfactionView::shown, view->GetMode());
    struct Step {
        float value;  // set before the run
        int ticks;
        float shown;
    };
    const Step steps[] = {{70, 1, 20.5f}, {70, 49, 45}, {70, 49, 69.5f}, {70, 1, 70},
                          {70, 50, 70},   {20, 40, 50}, {20, 60, 20},    {20, 5, 20}};
    for (const Step& s : steps) {
        view->SetSatisfaction(s.value, false);
        Advance(*view, s.ticks);
        EXPECT_FLOAT_EQ(s.shown, view->GetShown()) << s.value << " after " << s.ticks;
    }
    EXPECT_EQ(120.0f, view->GetSlider()->GetRect().mX);
}

// Rolls reach their end value at their end, then stay; a length of 0 or
// less (or none a number can give) ends the roll at once, value untouched.
TEST_F(SatisfactionViewTest, RollsInFrom0AndOutTo0OverTheirTimes) {
    struct Step {
        int ticks;
        float shown;
        CSatisfactionView::Mode mode;
    };
    view->ShowSatisfaction(100, 50);
    EXPECT_EQ(50.0f, view->GetTarget());
    const Step in[] = {{1, 5, CSatisfactionView::rolling_in},
                       {4, 25, CSatisfactionView::rolling_in},
                       {5, 50, CSatisfactionView::rolling_in},
                       {1, 50, CSatisfactionView::shown},
                       {10, 50, CSatisfactionView::shown}};
    for (const Step& s : in) {
        Advance(*view, s.ticks);
        EXPECT_FLOAT_EQ(s.shown, view->GetShown());
        EXPECT_EQ(s.mode, view->GetMode());
        if (s.mode == CSatisfactionView::rolling_in) {
            EXPECT_EQ(0, Alpha(*view->GetRed()));
        }
    }
    EXPECT_EQ(0.0f, view->GetTimer());

    view->HideSatisfaction(200);
    EXPECT_EQ(50.0f, view->GetTarget());
    const Step out[] = {{1, 47.5f, CSatisfactionView::rolling_out},
                        {9, 25, CSatisfactionView::rolling_out},
                        {10, 0, CSatisfactionView::rolling_out},
                        {1, 0, CSatisfactionView::hidden},
                        {10, 0, CSatisfactionView::hidden}};
    for (const Step& s : out) {
        Advance(*view, s.ticks);
        EXPECT_FLOAT_EQ(s.shown, view->GetShown());
        EXPECT_EQ(s.mode, view->GetMode());
    }
    // Hidden, the gauge stays where the roll left it until told otherwise.
    EXPECT_EQ(80.0f, view->GetSlider()->GetRect().mX);
    view->SetSatisfaction(50, false);
    Advance(*view, 10);
    EXPECT_EQ(0.0f, view->GetShown());
    view->SetSatisfaction(50, true);
    EXPECT_EQ(180.0f, view->GetSlider()->GetRect().mX);

    struct Short {
        float time;
        float value;
        float shownAfter;
        float target;
    };
    const Short shortRolls[] = {{0, 60, 30, 60},         {-50, 60, 30, 60},   {kNaN, 60, 30, 60},
                                {1e-30f, 100, 100, 100}, {100, 150, 10, 100}, {100, kNaN, 0, 0}};
    for (const Short& s : shortRolls) {
        const ViewPtr v = world.Make();
        v->SetSatisfaction(30, false);
        v->ShowSatisfaction(s.time, s.value);
        v->Update(10);
        EXPECT_FLOAT_EQ(s.shownAfter, v->GetShown()) << s.time << " " << s.value;
        EXPECT_EQ(s.target, v->GetTarget()) << s.time << " " << s.value;
        const bool ends = !(s.time >= 10);
        EXPECT_EQ(ends ? CSatisfactionView::shown : CSatisfactionView::rolling_in, v->GetMode()) << s.time;
    }
    for (const float time : {0.0f, -50.0f, kNaN}) {
        const ViewPtr v = world.Make();
        v->SetSatisfaction(30, true);
        v->SetSatisfaction(40, false);
        v->HideSatisfaction(time);
        v->Update(10);
        EXPECT_EQ(40.0f, v->GetShown()) << time;
        EXPECT_EQ(CSatisfactionView::hidden, v->GetMode()) << time;
    }
}

// At the blink value itself the red bar blinks every "aflashperiod"
// (1000 ms): full at the start of a turn, dark half way.
TEST_F(SatisfactionViewTest, AtTheBlinkValueTheRedBarBlinksWithTheTopPeriod) {
    ShowAt(*view, 20);
    EXPECT_EQ(1000.0f, view->GetBlinkPeriod());
    EXPECT_EQ(0.0f, view->GetBlinkTimer());
    EXPECT_EQ(255, Alpha(*view->GetRed()));
    struct Step {
        int ticks;
        float timer;
        int alpha;
    };
    const Step steps[] = {{25, 250, 128}, {25, 500, 1}, {25, 750, 127}, {24, 990, 254}, {1, 0, 255}};
    for (const Step& s : steps) {
        Advance(*view, s.ticks);
        EXPECT_EQ(s.timer, view->GetBlinkTimer());
        EXPECT_EQ(s.alpha, Alpha(*view->GetRed())) << "at " << s.timer;
        EXPECT_EQ(1000.0f, view->GetBlinkPeriod());
    }
    // Just above it the bar is dark and its clock stands.
    view->SetSatisfaction(20.01f, true);
    Advance(*view, 7);
    EXPECT_EQ(0, Alpha(*view->GetRed()));
    EXPECT_EQ(0.0f, view->GetBlinkTimer());
}

// The period slides from "bflashperiod" (200) at 0 to "aflashperiod"
// (1000) at the blink value; a new one keeps the turn's share.
TEST_F(SatisfactionViewTest, TheBlinkPeriodSlidesWithTheValueAndKeepsItsPhase) {
    struct Case {
        float value;
        float period;
    };
    for (const Case& c : {Case{0, 200}, Case{5, 400}, Case{10, 600}, Case{20, 1000}}) {
        const ViewPtr v = world.Make();
        ShowAt(*v, c.value);
        EXPECT_EQ(c.period, v->GetBlinkPeriod()) << c.value;
    }
    ShowAt(*view, 20);
    Advance(*view, 66, 15);
    EXPECT_EQ(990.0f, view->GetBlinkTimer());
    view->SetSatisfaction(10, true);
    EXPECT_EQ(1000.0f, view->GetBlinkPeriod()) << "kept until the turn ends";
    view->Update(15);
    EXPECT_EQ(600.0f, view->GetBlinkPeriod());
    EXPECT_EQ(3.0f, view->GetBlinkTimer()) << "1005 mod 1000, scaled by 600 / 1000";
}

// From "glowsatisfaction" (80) the glow breathes 40 deep around a middle
// rising from 40 there to 215 at 100.
TEST_F(SatisfactionViewTest, AboveItsThresholdTheGlowBrightensAndBreathes) {
    struct Case {
        float value;
        int ticks;
        int alpha;
        float timer;
    };
    const Case cases[] = {
        {79.9f, 50, 0, 0}, {80, 100, 0, 1000}, {90, 100, 87, 1000}, {90, 50, 167, 500}, {100, 100, 175, 1000},
    };
    for (const Case& c : cases) {
        const ViewPtr v = world.Make();
        v->SetSatisfaction(c.value, true);
        Advance(*v, c.ticks);
        EXPECT_EQ(c.alpha, Alpha(*v->GetGlow())) << c.value << " after " << c.ticks;
        EXPECT_EQ(c.timer, v->GetGlowTimer()) << c.value;
    }
    // Dropping below the threshold restarts the breathing from its start.
    view->SetSatisfaction(90, true);
    Advance(*view, 30);
    EXPECT_EQ(300.0f, view->GetGlowTimer());
    view->SetSatisfaction(50, true);
    EXPECT_EQ(0.0f, view->GetGlowTimer());
    EXPECT_EQ(0, Alpha(*view->GetGlow()));
    Advance(*view, 10);
    EXPECT_EQ(0.0f, view->GetGlowTimer());
    view->SetSatisfaction(90, true);
    EXPECT_EQ(87, Alpha(*view->GetGlow()));
}

// With a glow visible from 0 and a blink up to 100, slow enough not to
// turn, both clocks run in every mode.
TEST_F(SatisfactionViewTest, TheGlowAndBlinkClocksRunInEveryMode) {
    LoadConstants({{"glowsatisfaction", "0"},
                   {"flashsatisfaction", "100"},
                   {"aflashperiod", "100000"},
                   {"bflashperiod", "100000"}});
    struct Case {
        const char* mode;
        std::function<void(CSatisfactionView&)> start;
        float glowTimer;
        float blinkTimer;
    };
    const Case cases[] = {
        {"hidden", [](CSatisfactionView&) {}, 50, 50},
        {"rolling in", [](CSatisfactionView& v) { v.ShowSatisfaction(100000, 100); }, 50, 50},
        {"rolling out",
         [](CSatisfactionView& v) {
             v.SetSatisfaction(90, true);
             v.HideSatisfaction(100000);
         },
         50, 50},
        // The first shown update starts the blink's turn.
        {"shown", [](CSatisfactionView& v) { ShowAt(v, 50); }, 60, 50},
    };
    for (const Case& c : cases) {
        const ViewPtr v = world.Make();
        c.start(*v);
        Advance(*v, 5);
        EXPECT_EQ(c.glowTimer, v->GetGlowTimer()) << c.mode;
        EXPECT_EQ(c.blinkTimer, v->GetBlinkTimer()) << c.mode;
    }
}

// Bars and panel drawn normally, slider and glow added onto them, at the
// view's place (5, 7); other children of the template are not drawn.
TEST_F(SatisfactionViewTest, ItDrawsItsFivePartsBarsFirstAndSliderAndGlowAdded) {
    tg::RegisterGameWidgetCreators();
    const std::string withChild = std::string(kTemplate).substr(0, std::string(kTemplate).size() - 2) +
                                  "><image_widget image='IMAGE_S_RED' x='350' y='30'/></satisfaction_view>";
    const ViewPtr v = world.Make(withChild);
    ASSERT_EQ(6u, v->GetChildren().size());
    using Sexy::blit::BlendAdditive;
    using Sexy::blit::BlendNormal;
    using Sexy::blit::Colorize;

    v->SetSatisfaction(50, true);  // slider 180..199, bars 3..192
    v->Update(10);
    struct Pixel {
        const char* what;
        int x, y;  // in the view
        uint32_t colour;
    };
    const Pixel hidden[] = {
        {"blue bar start", 3, 2, kBlue},
        {"blue bar under the slider", 192, 7, BlendAdditive(kBlue, kSlider)},
        {"slider past the bars", 193, 7, BlendAdditive(kBackground, kSlider)},
        {"back panel", 50, 0, kBack},
        {"back panel under the slider", 185, 0, BlendAdditive(kBack, kSlider)},
        {"glow, dark below its threshold", 177, 12, kBackground},
        {"nothing past the bars", 250, 4, kBackground},
        {"the template's other child", 355, 35, kBackground},
    };
    auto picture = Render(*v);
    for (const Pixel& p : hidden)
        EXPECT_EQ(p.colour, At(*picture, 5 + p.x, 7 + p.y)) << p.what;

    // Shown at the blink value: the red bar over the blue one, full at the
    // turn's start and nearly gone half way; the glow dark still.
    ShowAt(*v, 20);  // slider 120..139, bars 3..132
    picture = Render(*v);
    EXPECT_EQ(kRed, At(*picture, 5 + 3, 7 + 2));
    EXPECT_EQ(BlendAdditive(kRed, kSlider), At(*picture, 5 + 132, 7 + 4)) << "the bars' last column";
    EXPECT_EQ(BlendAdditive(kBackground, kSlider), At(*picture, 5 + 133, 7 + 4));
    Advance(*v, 50);
    picture = Render(*v);
    EXPECT_EQ(BlendNormal(kBlue, Colorize(kRed, 0x01FFFFFFu)), At(*picture, 5 + 3, 7 + 2));

    // At 90 the glow shows with alpha 87 at the start of its breath.
    const ViewPtr glowing = world.Make();
    glowing->SetSatisfaction(90, true);  // slider 260..279, glow 255..284 x -11..18
    picture = Render(*glowing);
    EXPECT_EQ(BlendAdditive(kBackground, Colorize(kGlow, 0x57FFFFFFu)), At(*picture, 5 + 257, 7 + 12));
}

// Constants that would divide by 0, take a remainder by 0 or turn NaN into
// an integer give steady, defined pulses instead.
TEST_F(SatisfactionViewTest, BrokenConstantsGiveDefinedPulses) {
    struct Case {
        const char* what;
        Constants constants;
        float value;
        int ticks;
        int glowAlpha;
        int redAlpha;
        float blinkPeriod;
    };
    const Case cases[] = {
        {"no breathing period", {{"glow_period", "0"}}, 90, 37, 87, 0, 0},
        {"a breathing period under 1 ms", {{"glow_period", "0.5"}}, 90, 37, 87, 0, 0},
        {"a glow threshold of 100", {{"glowsatisfaction", "100"}, {"glow_period", "0"}}, 100, 37, 175, 0, 0},
        {"a glow threshold above 100", {{"glowsatisfaction", "120"}}, 100, 37, 0, 0, 0},
        {"no blink periods", {{"aflashperiod", "0"}, {"bflashperiod", "0"}}, 20, 37, 0, 255, 0},
        {"blink periods under 1 ms", {{"aflashperiod", ".5"}, {"bflashperiod", ".5"}}, 20, 37, 0, 255, .5f},
        // At its threshold the bar blinks with the period there.
        {"a blink threshold of 0", {{"flashsatisfaction", "0"}}, 0, 100, 0, 255, 1000},
        {"texts not finite", {{"aflashperiod", "inf"}, {"bflashperiod", "nan"}}, 20, 37, 0, 255, 0},
        {"no breathing depth", {{"alphavar", "nan"}}, 90, 37, 127, 0, 0},
    };
    for (const Case& c : cases) {
        LoadConstants(StandardConstants());
        LoadConstants(c.constants);
        const ViewPtr v = world.Make();
        ShowAt(*v, c.value);
        Advance(*v, c.ticks);
        EXPECT_EQ(c.glowAlpha, Alpha(*v->GetGlow())) << c.what;
        EXPECT_EQ(c.redAlpha, Alpha(*v->GetRed())) << c.what;
        EXPECT_EQ(c.blinkPeriod, v->GetBlinkPeriod()) << c.what;
        EXPECT_TRUE(v->GetBlinkTimer() >= 0 && v->GetBlinkTimer() <= 1000) << c.what;
    }
}

// A speed that is no finite number, or below 0, does not move the gauge;
// below 0 it would drive it away from its value without end.
TEST_F(SatisfactionViewTest, OnlyAPositiveChangeSpeedMovesTheShownValue) {
    struct Case {
        const char* speed;
        float shown;
    };
    for (const Case& c : {Case{"50", 25}, Case{"-50", 20}, Case{"nan", 20}, Case{"inf", 20}}) {
        LoadConstants({{"satchangespeed", c.speed}});
        const ViewPtr v = world.Make();
        ShowAt(*v, 20);
        v->SetSatisfaction(70, false);
        Advance(*v, 10);
        EXPECT_EQ(c.shown, v->GetShown()) << c.speed;
        v->SetSatisfaction(10, false);
        Advance(*v, 1000);
        EXPECT_TRUE(v->GetShown() >= 10 && v->GetShown() <= 25) << c.speed;
    }
}

TEST_F(SatisfactionViewTest, TemplatePlacesThatAreNoNumbersPutTheBarsAt0) {
    const ViewPtr v =
        world.Make("<satisfaction_view stripex='nan' stripey='inf' blue_image='IMAGE_S_BLUE'/>");
    EXPECT_EQ(0.0f, v->GetStripeX());
    EXPECT_EQ(0.0f, v->GetStripeY());
    EXPECT_EQ(0.0f, v->GetBlue()->GetRect().mX);
    EXPECT_EQ(0.0f, v->GetBlue()->GetRect().mY);
}

// Only a damaged save gives a view without parts: its updates go on, it
// draws and lays out nothing, and it says so once.
TEST_F(SatisfactionViewTest, AViewWithoutPartsReportsItOnceAndKeepsRunning) {
    const ViewPtr bare = boost::make_shared<CSatisfactionView>();
    EXPECT_FALSE(bare->HasParts());
    bare->SetSatisfaction(60, true);
    bare->ShowSatisfaction(20, 80);
    Advance(*bare, 10);
    EXPECT_EQ(CSatisfactionView::shown, bare->GetMode());
    EXPECT_FLOAT_EQ(80, bare->GetShown());
    (void)Render(*bare);
    EXPECT_EQ(std::vector<std::string>{"Message: Cannot initialize panel or slider!"}, BoxTexts());
    // Another view reports for itself.
    const ViewPtr other = boost::make_shared<CSatisfactionView>();
    other->Update(10);
    EXPECT_EQ(2u, BoxTexts().size());
}

// Applied again, the template's new parts take the old ones' place; one a
// script took away already is not removed twice.
TEST_F(SatisfactionViewTest, ApplyingTheTemplateAgainReplacesTheParts) {
    const CSatisfactionView::ImagePtr oldSlider = view->GetSlider();
    const CSatisfactionView::ImagePtr oldBack = view->GetBack();
    view->RemoveWidget(oldBack);
    view->Update(10);
    ASSERT_EQ(nullptr, oldBack->GetParent());
    view->LoadTemplate(
        *world.Template("<satisfaction_view left='0' right='100' slider_image='IMAGE_S_GLOW' stripex='9'/>",
                        "satisfaction_view"));
    view->Update(10);
    EXPECT_NE(oldSlider, view->GetSlider());
    EXPECT_EQ(nullptr, oldSlider->GetParent());
    EXPECT_EQ(5u, view->GetChildren().size());
    for (const auto& child : view->GetChildren())
        EXPECT_EQ(view.get(), child->GetParent());
    EXPECT_EQ("IMAGE_S_GLOW", view->GetSlider()->GetImage().GetImageId());
    EXPECT_EQ(9.0f, view->GetBlue()->GetRect().mX);
    EXPECT_EQ(0, view->GetLeft());
    view->SetSatisfaction(50, true);
    EXPECT_EQ(20.0f, view->GetSlider()->GetRect().mX);  // 0 - 30 + 100 * 0.5
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

}  // namespace
