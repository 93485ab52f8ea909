#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/CColorActions.h"
#include "framework/graphics/CDieOnChildDiesAction.h"
#include "framework/graphics/CMoveActions.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CTransformActions.h"

using namespace kv::graphics;

namespace {

// Exposes the clock and the activity test of the base class.
class ProbeAction : public CParticleAction {
public:
    bool Probe(float dt) { return Step(dt); }
};

struct ModeCase {
    const char* name;
    std::function<void(CParticleAction&)> setup;
    std::vector<float> steps;       // dt of each step
    std::vector<bool> active;       // expected result of each step
    std::vector<float> clock;       // expected clock after each step (empty: not checked)
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ActionModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ActionModeTest, ActsOnTheExpectedSteps) {
    const ModeCase& c = GetParam();
    ProbeAction action;
    c.setup(action);
    ASSERT_EQ(c.steps.size(), c.active.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        EXPECT_EQ(action.Probe(c.steps[i]), c.active[i]) << c.name << ", step " << i;
        if (!c.clock.empty()) {
            EXPECT_FLOAT_EQ(action.GetTime(), c.clock[i]) << c.name << ", step " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ActionModeTest,
    ::testing::Values(
        ModeCase{"always", [](CParticleAction&) {}, {10, 1000, 5}, {true, true, true}, {10, 1010, 1015}},
        ModeCase{"window 100..200",
                 [](CParticleAction& a) {
                     a.StartActionTime(100);
                     a.EndActionTime(200);
                 },
                 {50, 50, 50, 50, 50},
                 {false, true, true, true, false},
                 {}},
        ModeCase{"start = end = 100 never acts",
                 [](CParticleAction& a) {
                     a.StartActionTime(100);
                     a.EndActionTime(100);
                 },
                 {50, 50, 50}, {false, false, false}, {}},
        ModeCase{"start = end = 0 always acts", [](CParticleAction& a) { a.EndActionTime(0); },
                 {50, 5000}, {true, true}, {}},
        ModeCase{"open end acts from start on", [](CParticleAction& a) { a.StartActionTime(100); },
                 {50, 50, 100000}, {false, true, true}, {}},
        ModeCase{"once at 500", [](CParticleAction& a) { a.OnceActionTime(500); },
                 {100, 100, 100, 100, 100, 100, 100}, {false, false, false, false, true, false, false}, {}},
        ModeCase{"once at 450 fires on the first step past it",
                 [](CParticleAction& a) { a.OnceActionTime(450); },
                 {100, 100, 100, 100, 100, 100}, {false, false, false, false, true, false}, {}},
        ModeCase{"periodic restarts at the start, excess dropped",
                 [](CParticleAction& a) { a.PeriodActionTime(77, 0, 1000); },
                 {300, 300, 300, 300, 300}, {true, true, true, true, true}, {300, 600, 900, 0, 300}},
        ModeCase{"periodic 200..1000 restarts at 200",
                 [](CParticleAction& a) { a.PeriodActionTime(0, 200, 1000); },
                 {100, 100, 900, 100}, {false, true, true, true}, {100, 200, 200, 300}},
        ModeCase{"a negative clock counts as 0", [](CParticleAction& a) { a.OnceActionTime(0); },
                 {-50}, {true}, {0}}),
    [](const ::testing::TestParamInfo<ModeCase>& tested) {
        std::string name = tested.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(ParticleActionTest, PeriodValueIsStoredOnly) {
    ProbeAction action;
    action.PeriodActionTime(123, 10, 20);
    EXPECT_EQ(action.GetMode(), CParticleAction::periodic);
    EXPECT_FLOAT_EQ(action.GetPeriodValue(), 123);
    EXPECT_FLOAT_EQ(action.GetStart(), 10);
    EXPECT_FLOAT_EQ(action.GetEnd(), 20);
}

// ---- each action over its window: exact values at chosen times ----

using NodePtr = CParticleNode::NodePtr;
using ActionPtr = CParticleNode::ActionPtr;

struct Sample {
    float time;  // the action's clock at which to look
    std::vector<float> expected;
};

struct EffectCase {
    const char* name;
    std::function<ActionPtr()> make;
    std::function<void(CParticleNode&)> prepare;
    std::function<std::vector<float>(const CParticleNode&)> read;
    std::vector<Sample> samples;
    float step = 50;
    float tolerance = 1e-3f;
};

void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

std::vector<float> Position(const CParticleNode& n) { return {n.GetPosition().x, n.GetPosition().y}; }
std::vector<float> Alpha(const CParticleNode& n) {
    return {static_cast<float>(n.GetColor().mAlpha), static_cast<float>(n.GetImage().GetColor().mAlpha)};
}
std::vector<float> Rgb(const CParticleNode& n) {
    const Sexy::Color c = n.GetColor();
    return {static_cast<float>(c.mRed), static_cast<float>(c.mGreen), static_cast<float>(c.mBlue),
            static_cast<float>(c.mAlpha)};
}

template <class T, class... Args>
std::function<ActionPtr()> Windowed(float start, float end, Args... args) {
    return [=] {
        auto a = boost::make_shared<T>(args...);
        a->StartActionTime(start);
        a->EndActionTime(end);
        return ActionPtr(a);
    };
}
template <class T, class... Args>
std::function<ActionPtr()> Periodic(float start, float end, Args... args) {
    return [=] {
        auto a = boost::make_shared<T>(args...);
        a->PeriodActionTime(0, start, end);
        return ActionPtr(a);
    };
}
template <class T, class... Args>
std::function<ActionPtr()> Always(Args... args) {
    return [=] { return ActionPtr(boost::make_shared<T>(args...)); };
}

void Nothing(CParticleNode&) {}

class ActionEffectTest : public ::testing::TestWithParam<EffectCase> {};

// Steps the action directly (its clock is the sum of the steps) and reads
// the node at each sample time; a sample at time 0 is taken after a step of 0.
TEST_P(ActionEffectTest, ValuesAtChosenTimes) {
    const EffectCase& c = GetParam();
    NodePtr node = boost::make_shared<CParticleNode>();
    c.prepare(*node);
    ActionPtr action = c.make();
    float clock = 0;
    bool first = true;
    for (const Sample& s : c.samples) {
        if (first && s.time == 0)
            action->Do(node.get(), 0);
        first = false;
        while (clock + c.step <= s.time + 1e-3f) {
            action->Do(node.get(), c.step);
            clock += c.step;
        }
        const std::vector<float> actual = c.read(*node);
        ASSERT_EQ(actual.size(), s.expected.size()) << c.name;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], s.expected[i], c.tolerance)
                << c.name << " at time " << s.time << ", value " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ActionEffectTest,
    ::testing::Values(
        EffectCase{"line_window", Windowed<CLineMoveAction>(0, 1000, 0.f, 0.f, 100.f, 200.f), Nothing,
                   Position, {{250, {25, 50}}, {1000, {100, 200}}, {1200, {100, 200}}}},
        EffectCase{"line_periodic_restarts_at_0", Periodic<CLineMoveAction>(0, 1000, 0.f, 0.f, 100.f, 0.f),
                   Nothing, Position, {{900, {90, 0}}, {1000, {100, 0}}, {1100, {0, 0}}, {1200, {10, 0}}}, 100},
        EffectCase{"move_speed_and_accel", Always<CMoveAction>(),
                   [](CParticleNode& n) {
                       n.SetSpeed(100, 0);
                       n.SetAccel(0, 1000);
                   },
                   [](const CParticleNode& n) {
                       return std::vector<float>{n.GetPosition().x, n.GetPosition().y, n.GetSpeed().y};
                   },
                   {{100, {10, 10, 100}}, {200, {20, 30, 200}}}, 100},
        EffectCase{"rotate_positive_wraps", Always<CRotateAction>(3.14f), Nothing,
                   [](const CParticleNode& n) {
                       return std::vector<float>{n.GetAngle(), n.GetImage().GetAngle()};
                   },
                   {{1000, {3.14f, 3.14f}}, {2000, {6.28f, 6.28f}}, {3000, {3.137f, 3.137f}}}, 1000},
        EffectCase{"rotate_negative_stays_within_a_turn", Always<CRotateAction>(-3.14f), Nothing,
                   [](const CParticleNode& n) { return std::vector<float>{n.GetAngle()}; },
                   {{1000, {3.143f}}, {2000, {0.003f}}, {3000, {3.146f}}}, 1000},
        EffectCase{"fade_in_truncates", Windowed<CFadeAction>(0, 1000, 0, 255), Nothing, Alpha,
                   {{500, {127, 127}}, {1000, {255, 255}}}},
        EffectCase{"fade_out", Windowed<CFadeAction>(0, 1000, 255, 0), Nothing, Alpha,
                   {{250, {191, 191}}, {750, {63, 63}}}},
        EffectCase{"fade_limited_inside_unlimited_after", Windowed<CFadeAction>(0, 1000, 0, 300),
                   Nothing, Alpha, {{1000, {255, 255}}, {1100, {300, 300}}}},
        EffectCase{"cycle_fade_up_and_down", Windowed<CCycleFadeAction>(0, 1000, 0.f, 255.f), Nothing,
                   Alpha, {{250, {127, 127}}, {500, {255, 255}}, {750, {127, 127}}, {1000, {0, 0}}}},
        EffectCase{"cycle_fade_before_and_after_window",
                   Windowed<CCycleFadeAction>(1000, 2000, 0.f, 100.f), Nothing, Alpha,
                   {{500, {255, 255}}, {1500, {100, 100}}, {2100, {0, 0}}}},
        EffectCase{"scale_periodic_up_and_back", Periodic<CScaleAction>(0, 1000, 1.f, 2.f), Nothing,
                   [](const CParticleNode& n) {
                       return std::vector<float>{n.GetScale(), n.GetImage().GetScale()};
                   },
                   {{250, {1.5f, 1.5f}}, {500, {2, 2}}, {1000, {1, 1}}}},
        EffectCase{"scale_window", Windowed<CScaleAction>(0, 1000, 1.f, 3.f), Nothing,
                   [](const CParticleNode& n) { return std::vector<float>{n.GetScale()}; },
                   {{500, {2}}, {1000, {3}}}},
        EffectCase{"scale_to_zero_is_ignored", Windowed<CScaleAction>(0, 1000, 1.f, 0.f), Nothing,
                   [](const CParticleNode& n) { return std::vector<float>{n.GetScale()}; },
                   {{500, {0.5f}}, {950, {0.05f}}, {1000, {0.05f}}}},
        EffectCase{"change_size", Windowed<CChangeSizeAction>(0, 1000, 10.f, 10.f, 20.f, 40.f), Nothing,
                   [](const CParticleNode& n) {
                       return std::vector<float>{n.GetSize().x, n.GetSize().y,
                                                 static_cast<float>(n.GetImage().GetSize().x),
                                                 static_cast<float>(n.GetImage().GetSize().y)};
                   },
                   {{500, {15, 25, 15, 25}}, {1000, {20, 40, 20, 40}}}},
        EffectCase{"color_period_there_and_back",
                   Always<CColorAction>(Sexy::Color(0, 0, 0, 255), Sexy::Color(255, 100, 50, 255), 2000.f),
                   [](CParticleNode& n) { n.SetColor(Sexy::Color(9, 9, 9, 77)); }, Rgb,
                   {{0, {0, 0, 0, 77}}, {500, {127, 49, 24, 77}}, {1000, {255, 100, 50, 77}},
                    {2000, {0, 0, 0, 77}}},
                   500},
        EffectCase{"color_window_without_period",
                   Windowed<CColorAction>(0, 1000, Sexy::Color(0, 0, 0, 255), Sexy::Color(200, 100, 0, 255), 0.f),
                   Nothing, Rgb, {{500, {100, 50, 0, 255}}, {1000, {200, 100, 0, 255}}}},
        EffectCase{"bezier_window_1000_2000",
                   Windowed<CBezierMoveAction>(1000, 2000, 0.f, 0.f, 0.f, 100.f, 100.f, 100.f, 100.f, 0.f),
                   Nothing, Position, {{1000, {0, 0}}, {1500, {50, 75}}, {2000, {100, 0}}}},
        // The spiral turns the centre-to-point vector by its start phase, so
        // it does not begin at the point unless the point lies on the x axis.
        EffectCase{"spiral_inward_on_axis", Windowed<CSpiralMoveAction>(0, 1000, 0.f, 0.f, 100.f, 0.f, 0.f, true),
                   Nothing, Position, {{0, {100, 0}}, {500, {50, 0}}, {1000, {0, 0}}}, 100, 1e-2f},
        EffectCase{"spiral_inward_start_turned_by_atan",
                   Windowed<CSpiralMoveAction>(0, 1000, 0.f, 0.f, 100.f, 100.f, 0.f, true), Nothing, Position,
                   {{0, {0, 141.421f}}}, 100, 1e-2f},
        EffectCase{"spiral_inward_vertical_starts_at_270_degrees",
                   Windowed<CSpiralMoveAction>(0, 1000, 0.f, 0.f, 0.f, 100.f, 0.f, true), Nothing, Position,
                   {{0, {100, 0}}}, 100, 1e-2f},
        EffectCase{"spiral_outward_ends_mirrored",
                   Windowed<CSpiralMoveAction>(0, 1000, 0.f, 0.f, 100.f, 0.f, 0.f, false), Nothing, Position,
                   {{0, {0, 0}}, {500, {-50, 0}}, {1000, {-100, 0}}}, 100, 1e-2f},
        EffectCase{"spiral_phase_advances_with_speed",
                   Windowed<CSpiralMoveAction>(0, 1000, 0.f, 0.f, 100.f, 0.f, 3.1415927f, true), Nothing,
                   Position, {{500, {0, 50}}}, 500, 1e-2f}),
    [](const ::testing::TestParamInfo<EffectCase>& tested) { return std::string(tested.param.name); });

TEST(ParticleActionTest, FadeSetsItsEndAlphaOnceAfterTheWindow) {
    NodePtr node = boost::make_shared<CParticleNode>();
    CFadeAction fade(0, 200);
    fade.EndActionTime(1000);
    fade.Do(node.get(), 1000);
    EXPECT_EQ(node->GetColor().mAlpha, 200);
    fade.Do(node.get(), 100);  // past the end: the end alpha, once
    EXPECT_TRUE(fade.IsDone());
    EXPECT_EQ(node->GetColor().mAlpha, 200);
    node->SetColor(Sexy::Color(1, 2, 3, 10));
    fade.Do(node.get(), 100);
    EXPECT_EQ(node->GetColor().mAlpha, 10);
}

TEST(ParticleActionTest, OnceRotateTurnsOnlyOnTheFiringStep) {
    NodePtr node = boost::make_shared<CParticleNode>();
    CRotateAction rotate(1);
    rotate.OnceActionTime(500);
    std::vector<float> angles;
    for (int i = 0; i < 8; ++i) {
        rotate.Do(node.get(), 100);
        angles.push_back(node->GetAngle());
    }
    const std::vector<float> expected{0, 0, 0, 0, 0.1f, 0.1f, 0.1f, 0.1f};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(angles[i], expected[i]) << i;
}

TEST(ParticleActionTest, DieOnChildDiesDestroysAChildlessNodeOnly) {
    NodePtr parent = boost::make_shared<CParticleNode>();
    NodePtr lonely = boost::make_shared<CParticleNode>();
    parent->InsertParticle(boost::make_shared<CParticleNode>());
    CDieOnChildDiesAction die;
    die.Do(parent.get(), 10);
    die.Do(lonely.get(), 10);
    EXPECT_NE(parent->GetState(), CParticleNode::destroyed);
    EXPECT_EQ(lonely->GetState(), CParticleNode::destroyed);
    EXPECT_TRUE(lonely->IsDead());
    EXPECT_FLOAT_EQ(lonely->GetLifetime(), -1.0f);
}

// Windows without a length of their own must give finite values, never NaN.
TEST(ParticleActionTest, WindowlessActionsStayFinite) {
    std::vector<ActionPtr> actions{
        boost::make_shared<CLineMoveAction>(0, 0, 10, 20),
        boost::make_shared<CChangeSizeAction>(1, 1, 5, 6),
        boost::make_shared<CFadeAction>(0, 255),
        boost::make_shared<CCycleFadeAction>(0, 255),
        boost::make_shared<CScaleAction>(1, 2),
        boost::make_shared<CColorAction>(Sexy::Color(0, 0, 0), Sexy::Color(10, 20, 30), 0),
        boost::make_shared<CBezierMoveAction>(0, 0, 1, 1, 2, 2, 3, 3),
        boost::make_shared<CSpiralMoveAction>(0, 0, 10, 0, 1, false),
    };
    actions[4]->PeriodActionTime(0, 0, 0);
    actions[1]->StartActionTime(500);  // open end
    for (const ActionPtr& action : actions) {
        NodePtr node = boost::make_shared<CParticleNode>();
        for (int i = 0; i < 3; ++i)
            action->Do(node.get(), 700);
        EXPECT_TRUE(std::isfinite(node->GetPosition().x) && std::isfinite(node->GetPosition().y));
        EXPECT_TRUE(std::isfinite(node->GetScale()));
        EXPECT_TRUE(std::isfinite(node->GetSize().x));
    }
    // The line of an always-mode action stands at its end.
    NodePtr node = boost::make_shared<CParticleNode>();
    actions[0]->Do(node.get(), 10);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 10);
}

TEST(ParticleActionTest, NullNodeIsHarmless) {
    CMoveAction move;
    CRotateAction rotate(1);
    CFadeAction fade(0, 1);
    CDieOnChildDiesAction die;
    move.Do(nullptr, 10);
    rotate.Do(nullptr, 10);
    fade.Do(nullptr, 10);
    die.Do(nullptr, 10);
    EXPECT_FLOAT_EQ(move.GetTime(), 10);
}

}  // namespace
