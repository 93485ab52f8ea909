#include <gtest/gtest.h>

#include <luabind/shared_ptr_converter.hpp>

#include <boost/make_shared.hpp>

#include <cstddef>
#include <functional>
#include <new>

#include "framework/graphics/CColorActions.h"
#include "framework/graphics/CLuaActions.h"
#include "framework/graphics/CParticleEmitter.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "ParticleTestSupport.h"

using namespace kv::graphics;
using NodePtr = CParticleNode::NodePtr;

namespace {

NodePtr Node(float lifetime, bool eternal = false) {
    NodePtr n = boost::make_shared<CParticleNode>();
    n->SetLifetime(lifetime);
    n->SetEternal(eternal);
    return n;
}

class ParticleLuaTest : public particle_test::ScriptedTest {
protected:
    template <class T>
    void SetGlobal(const char* name, const T& value) {
        luabind::globals(mLua.GetState())[name] = value;
    }
};

// ---- Lua actions and emitters: arguments and schedules ----

TEST_F(ParticleLuaTest, LuaActionGetsTheNodeAndDtOnEveryUpdate) {
    Run("calls = {} function act(node, dt) calls[#calls + 1] = {node:GetPosition().x, dt, "
        "node:GetLifeCounter()} end");
    NodePtr node = Node(1000);
    node->SetPosition(42, 0);
    auto action = boost::make_shared<CLuaAction>(&mLua, "act");
    action->OnceActionTime(5000);  // ignored: a Lua action has no clock
    node->AddAction(action);
    node->Start();
    node->Update(10);
    node->Update(25);
    EXPECT_EQ(Number("#calls"), 2);
    EXPECT_EQ(Number("calls[1][1]"), 42);
    EXPECT_EQ(Number("calls[1][2]"), 10);
    EXPECT_EQ(Number("calls[2][2]"), 25);
    EXPECT_EQ(Number("calls[2][3]"), 35);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ParticleLuaTest, LuaActionWithoutMachineOrNameDoesNothing) {
    Run("called = 0 function act() called = called + 1 end");
    NodePtr node = Node(1000);
    node->AddAction(boost::make_shared<CLuaAction>(nullptr, "act"));
    node->AddAction(boost::make_shared<CLuaAction>(&mLua, ""));
    node->Start();
    node->Update(10);
    EXPECT_EQ(Number("called"), 0);
}

TEST_F(ParticleLuaTest, LuaStringActionRunsOnActiveSteps) {
    Run("ran = 0");
    NodePtr node = Node(10000);
    auto action = boost::make_shared<CLuaStringAction>(&mLua, "ran = ran + 1");
    action->StartActionTime(30);
    action->EndActionTime(50);
    node->AddAction(action);
    node->Start();
    for (int i = 0; i < 8; ++i)
        node->Update(10);
    EXPECT_EQ(Number("ran"), 3);  // at 30, 40, 50
}

struct ScheduleCase {
    const char* name;
    float period;
    int updates;
    std::vector<double> callTimes;  // node life counters at the calls
};

void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class EmitterScheduleTest : public ParticleLuaTest, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(EmitterScheduleTest, CallsOnThePeriod) {
    const ScheduleCase& c = GetParam();
    Run("times = {} function emit(node) times[#times + 1] = node:GetLifeCounter() end");
    auto emitter = boost::make_shared<CLuaEmitter>(&mLua, "emit", c.period);
    NodePtr node = boost::make_shared<CParticleNode>(emitter, true);
    node->Start();
    for (int i = 0; i < c.updates; ++i)
        node->Update(10);
    ASSERT_EQ(Number("#times"), static_cast<double>(c.callTimes.size())) << c.name;
    for (size_t i = 0; i < c.callTimes.size(); ++i)
        EXPECT_NEAR(Number("times[" + std::to_string(i + 1) + "]"), c.callTimes[i], 1e-3) << i;
}

INSTANTIATE_TEST_SUITE_P(Schedules, EmitterScheduleTest,
                         ::testing::Values(ScheduleCase{"period_100_every_tenth_update", 100, 35, {100, 200, 300}},
                                           ScheduleCase{"period_0_every_update", 0, 3, {10, 20, 30}},
                                           ScheduleCase{"period_25_excess_dropped", 25, 9, {30, 60, 90}}),
                         [](const ::testing::TestParamInfo<ScheduleCase>& tested) {
                             return std::string(tested.param.name);
                         });

TEST_F(ParticleLuaTest, StoppedEmitterKeepsCountingAndCallsAtOnceAfterStart) {
    Run("calls = 0 function emit(node) calls = calls + 1 end");
    auto emitter = boost::make_shared<CLuaEmitter>(&mLua, "emit", 100);
    NodePtr node = boost::make_shared<CParticleNode>(emitter, true);
    node->Start();
    emitter->Stop();
    for (int i = 0; i < 30; ++i)
        node->Update(10);
    EXPECT_EQ(Number("calls"), 0);
    EXPECT_FLOAT_EQ(emitter->GetAccumulatedTime(), 300);
    emitter->Start();
    node->Update(10);
    EXPECT_EQ(Number("calls"), 1);
    EXPECT_FLOAT_EQ(emitter->GetAccumulatedTime(), 0);
}

TEST_F(ParticleLuaTest, EmitterWithoutMachineNeverCallsButResets) {
    CLuaEmitter emitter(nullptr, "emit", 50);
    NodePtr node = Node(0, true);
    emitter.Update(60);
    emitter.Emit(node.get());
    EXPECT_FLOAT_EQ(emitter.GetAccumulatedTime(), 0);
}

// The parameterised emitter calls only on the general machine.
class GeneralMachineTest : public particle_test::ScriptedTest {
protected:
    GeneralMachineTest() : ScriptedTest(CLuaParamStringEmitter::kGeneralMachineId) {}
};

TEST_F(GeneralMachineTest, ParamStringEmitterCallsOnlyOnTheGeneralMachineWithAParameter) {
    kv::lua::CLua other("another machine");
    Run("got = {} function emit(node, p) got[#got + 1] = p .. ':' .. node:GetLifetime() end");
    NodePtr node = Node(77, false);
    struct Case {
        kv::lua::CLua* machine;
        std::string function, parameter;
        bool calls;
    } cases[] = {
        {&mLua, "emit", "stars", true},
        {&other, "emit", "stars", false},
        {&mLua, "emit", "", false},
        {&mLua, "", "stars", false},
        {nullptr, "emit", "stars", false},
    };
    for (const Case& c : cases) {
        Run("got = {}");
        CLuaParamStringEmitter emitter(c.machine, c.function, c.parameter, 50);
        emitter.Update(50);
        emitter.Emit(node.get());
        EXPECT_FLOAT_EQ(emitter.GetAccumulatedTime(), 0);  // reset whenever due
        EXPECT_EQ(Number("#got"), c.calls ? 1 : 0) << c.parameter << "/" << c.function;
    }
    Run("got = {}");
    CLuaParamStringEmitter emitter(&mLua, "emit", "stars", 50);
    emitter.Update(50);
    emitter.Emit(node.get());
    EXPECT_EQ(String("got[1]"), "stars:77");
}

// ---- failures: reported once per node and action or emitter ----

TEST_F(ParticleLuaTest, FailingLuaActionIsReportedOncePerNodeAndKeepsBeingCalled) {
    Run("calls = 0 function bad(node, dt) calls = calls + 1 error('broken action') end");
    auto action = boost::make_shared<CLuaAction>(&mLua, "bad");
    NodePtr a = Node(10000), b = Node(10000);
    a->AddAction(action);
    b->AddAction(action);
    a->Start();
    b->Start();
    for (int i = 0; i < 20; ++i) {
        a->Update(10);
        b->Update(10);
    }
    EXPECT_EQ(Number("calls"), 40);
    const auto boxes = Boxes();
    // One failure per node: the exception text, then the Lua error.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "Luabind Exception!");
    EXPECT_EQ(boxes[1].caption, "Lua Error!");
    EXPECT_NE(boxes[1].text.find("broken action"), std::string::npos);
    // A second failing action on the same node reports for itself.
    a->AddAction(boost::make_shared<CLuaAction>(&mLua, "missing_function"));
    a->Update(10);
    a->Update(10);
    EXPECT_EQ(Boxes().size(), 6u);
    EXPECT_EQ(lua_gettop(mLua.GetState()), 0);
}

TEST_F(ParticleLuaTest, FailingEmitterAndStringActionAreReportedOnce) {
    Run("function bad(node) error('broken emitter') end");
    auto emitter = boost::make_shared<CLuaEmitter>(&mLua, "bad", 0);
    NodePtr node = boost::make_shared<CParticleNode>(emitter, true);
    node->AddAction(boost::make_shared<CLuaStringAction>(&mLua, "error('broken text')"));
    node->Start();
    for (int i = 0; i < 10; ++i)
        node->Update(10);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Lua Error!", "Luabind Exception!", "Lua Error!"}));
    EXPECT_EQ(lua_gettop(mLua.GetState()), 0);
}

// A new source built where a failed one lived must still report: the memory
// is reused on purpose, which an address-keyed memory of failures mistakes
// for the old source.
TEST_F(ParticleLuaTest, AFailingSourceAtAReusedAddressStillReports) {
    Run("function bad(node) error('broken') end");
    struct Case {
        const char* name;
        std::function<CParticleAction*(void*)> makeAction;
        std::function<CParticleEmitter*(void*)> makeEmitter;
    };
    const Case cases[] = {
        {"lua_action", [&](void* at) { return new (at) CLuaAction(&mLua, "bad"); }, nullptr},
        {"string_action", [&](void* at) { return new (at) CLuaStringAction(&mLua, "error('broken text')"); },
         nullptr},
        {"lua_emitter", nullptr, [&](void* at) { return new (at) CLuaEmitter(&mLua, "bad", 0); }},
    };
    for (const Case& c : cases) {
        platform::ClearMessageBoxLog();
        NodePtr node = Node(10000);
        alignas(std::max_align_t) unsigned char storage[sizeof(CLuaEmitter) + sizeof(CLuaStringAction) +
                                                        sizeof(CLuaAction)];
        for (int round = 0; round < 2; ++round) {
            if (c.makeAction) {
                CParticleAction* action = c.makeAction(storage);
                action->Do(node.get(), 10);
                action->Do(node.get(), 10);  // the same source again: silent
                action->~CParticleAction();
            } else {
                CParticleEmitter* emitter = c.makeEmitter(storage);
                emitter->Emit(node.get());
                emitter->Emit(node.get());
                emitter->~CParticleEmitter();
            }
            EXPECT_EQ(Captions().back(), "Lua Error!") << c.name << " round " << round;
        }
        const size_t perFailure = c.makeAction && std::string(c.name) == "string_action" ? 1u : 2u;
        EXPECT_EQ(Boxes().size(), 2 * perFailure) << c.name << ": each source reports once";
    }
}

// The machine runs the whole text, so a NUL byte inside a string literal is
// part of the string instead of the end of the code.
TEST_F(ParticleLuaTest, LuaStringActionRunsTheWholeTextPastANulByte) {
    const char raw[] = "text = 'a\0b' ran = true";
    const std::string code(raw, sizeof raw - 1);
    NodePtr node = Node(10000);
    node->AddAction(boost::make_shared<CLuaStringAction>(&mLua, code));
    node->Start();
    node->Update(10);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().back().text);
    EXPECT_EQ(Number("#text"), 3);
    EXPECT_EQ(String("ran"), "true");
}

// ---- scripts that change the tree during the walk ----

TEST_F(ParticleLuaTest, LuaActionThatStopsItsParentMidWalk) {
    NodePtr parent = Node(0, true);
    SetGlobal("parent", parent);
    Run("seen = 0 function stop_parent(node, dt) seen = seen + 1 parent:Stop() "
        "node:SetPosition(1, 2) end");
    for (int i = 0; i < 3; ++i) {
        NodePtr child = Node(1000);
        child->AddAction(boost::make_shared<CLuaAction>(&mLua, "stop_parent"));
        parent->InsertParticle(child);
    }
    parent->Start();
    parent->Update(10);
    EXPECT_EQ(Number("seen"), 1);  // the walk ends with the emptied list
    EXPECT_EQ(parent->GetParticleNumber(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ParticleLuaTest, LuaActionThatAddsNodesAndActionsMidWalk) {
    NodePtr parent = Node(0, true);
    SetGlobal("parent", parent);
    Run("n = 0 function grow(node, dt) n = n + 1 "
        "  if n <= 3 then "
        "    for i = 1, 20 do node:AddAction(CLuaAction(nil, 'x')) end "
        "    local c = CParticleNode() c:SetLifetime(1000) parent:InsertParticle(c) "
        "  end "
        "end");
    NodePtr child = Node(1000);
    child->AddAction(boost::make_shared<CLuaAction>(&mLua, "grow"));
    parent->InsertParticle(child);
    parent->Start();
    parent->Update(10);
    parent->Update(10);
    EXPECT_EQ(child->GetActions().size(), 41u);
    EXPECT_EQ(parent->GetParticleNumber(), 3);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ParticleLuaTest, EmitterThatDestroysItsNodeAndUpdatesItAgain) {
    Run("function emit(node) for i = 1, 50 do node:InsertParticle(CParticleNode(nil, true)) end "
        "node:Update(5) node:Destroy() end");
    auto emitter = boost::make_shared<CLuaEmitter>(&mLua, "emit", 0);
    NodePtr root = Node(0, true);
    NodePtr node = boost::make_shared<CParticleNode>(emitter, false);
    node->SetLifetime(1000);
    root->InsertParticle(node);
    root->Start();
    node.reset();
    root->Update(10);
    EXPECT_EQ(root->GetParticleNumber(), 0);
    EXPECT_TRUE(Boxes().empty());
}

// ---- objects handed to scripts never keep them alive, never dangle ----

TEST_F(ParticleLuaTest, NodesAndImagesKeptByAScriptDoNotDangle) {
    NodePtr parent = Node(0, true);
    SetGlobal("parent", parent);
    Run("function keep(node, dt) kept = node kept_image = node:GetImage() end");
    NodePtr child = Node(15);
    child->SetAngle(0.25f);
    child->AddAction(boost::make_shared<CLuaAction>(&mLua, "keep"));
    parent->InsertParticle(child);
    boost::weak_ptr<CParticleNode> watch = child;
    child.reset();
    parent->Start();
    Run("first = parent:GetParticle(0)");
    parent->Update(10);
    EXPECT_NEAR(Number("kept_image:GetAngle()"), 0.25, 1e-6);
    parent->Update(10);  // the child dies and its parent drops it
    EXPECT_EQ(parent->GetParticleNumber(), 0);
    EXPECT_TRUE(watch.expired()) << "the script's references only saw the node";
    EXPECT_NE(RunFailing("kept:GetAngle()").find("CParticleNode: the object no longer exists"), std::string::npos);
    EXPECT_NE(RunFailing("first:Start()").find("CParticleNode: the object no longer exists"), std::string::npos);
    EXPECT_NE(RunFailing("kept_image:GetAngle()").find("CImage: the object no longer exists"), std::string::npos);
}

TEST_F(ParticleLuaTest, WidgetNodeIsGoneWithTheWidget) {
    auto widget = boost::make_shared<kv::gui::CParticleWidget>("fx", 1);
    NodePtr node = Node(5);
    node->SetLifetime(123);
    widget->AddParticleNode(node);
    node.reset();
    SetGlobal("widget", static_cast<kv::gui::CParticleWidget*>(widget.get()));
    Run("root_node = widget:GetParticleNode(0) missing = widget:GetParticleNode(1) "
        "negative = widget:GetParticleNode(-1)");
    EXPECT_EQ(Number("root_node:GetLifetime()"), 123);
    widget.reset();
    EXPECT_NE(RunFailing("root_node:GetLifetime()").find("CParticleNode: the object no longer exists"),
              std::string::npos);
    EXPECT_NE(RunFailing("widget:Start()").find("CParticleWidget: the object no longer exists"),
              std::string::npos);
    EXPECT_EQ(String("missing"), "nil");
    EXPECT_EQ(String("negative"), "nil");
}

// ---- the bindings ----

TEST_F(ParticleLuaTest, FactoriesBuildNodesOwnedByTheScript) {
    Run("e = CLuaEmitter(nil, 'f', 10) "
        "a = CParticleNode() b = CParticleNode(e, true) "
        "t = CTextParticleNode() "
        "a:InsertParticle(b) a:InsertParticle(t) "
        "a:AddAction(CMoveAction()) a:AddAction(nil) "
        "a:SetSpeed(1000, 0) a:Start() a:Update(10)");
    EXPECT_EQ(Number("a:GetParticleNumber()"), 1);  // the text node had no lifetime
    EXPECT_EQ(String("a:GetParticle(1)"), "nil");
    EXPECT_EQ(String("b:IsEternal()"), "true");
    EXPECT_EQ(String("a:GetParticle(0):IsEternal()"), "true");
    EXPECT_NEAR(Number("a:GetPosition().x"), 10, 1e-4);
    EXPECT_EQ(String("a:IsDead()"), "true");  // lifetime 0, counter 10
}

TEST_F(ParticleLuaTest, ActionConstructorsFromLua) {
    Run("n = CParticleNode() "
        "f = CFadeAction(0.9, 255.7) f:EndActionTime(1000) n:AddAction(f) "
        "l = CLineMoveAction(CFloatVector(0, 0), CFloatVector(100, 50)) l:EndActionTime(1000) n:AddAction(l) "
        "s = CChangeSizeAction(CFloatVector(10, 10), CFloatVector(30, 20)) s:EndActionTime(1000) n:AddAction(s) "
        "c = CColorAction(CColor(0, 0, 0, 255), CColor(200, 100, 0, 255), 0) c:EndActionTime(1000) n:AddAction(c) "
        "b = CBezierMoveAction(CFloatVector(0,0), CFloatVector(0,0), CFloatVector(0,0), CFloatVector(8,8)) "
        "r = CRotateAction(2) n:AddAction(r) "
        "sp = CSpiralMoveAction(CFloatVector(0, 0), CFloatVector(10, 0), 0, true) "
        "n:AddAction(CScaleAction(1, 3)) n:AddAction(CCycleFadeAction(0, 1)) "
        "n:AddAction(CDieOnChildDiesAction()) n:AddAction(CLuaStringAction(nil, 'x = 1')) "
        "n:SetLifetime(5000) n:Start() n:Update(500)");
    // Truncated, not rounded: (0, 255) gives 127 at half way, (1, 256) would give 128.
    EXPECT_EQ(Number("n:GetColor().mRed"), 100);
    EXPECT_NEAR(Number("n:GetPosition().x"), 50, 1e-3);
    EXPECT_NEAR(Number("n:GetSize().x"), 20, 1e-3);
    EXPECT_NEAR(Number("n:GetAngle()"), 1, 1e-5);
    Run("m = CParticleNode() g = CFadeAction(0.9, 255.7) g:EndActionTime(1000) m:AddAction(g) "
        "m:SetLifetime(5000) m:Start() m:Update(500)");
    EXPECT_EQ(Number("m:GetColor().mAlpha"), 127);
    Run("m:Update(500) b:Do(m, 1)");
    EXPECT_EQ(Number("m:GetColor().mAlpha"), 255);
    EXPECT_NEAR(Number("m:GetPosition().x"), 8, 1e-3);  // a windowless curve stands at its end
    Run("sp:Do(m, 0)");
    EXPECT_NEAR(Number("m:GetPosition().x"), 0, 1e-3);
}

TEST_F(ParticleLuaTest, FloatVectorOperations) {
    Run("v = CFloatVector(3, 4) w = v + CFloatVector(1, 1) d = v - CFloatVector(1, 1) "
        "m = v * 2 q = v / 2 u = -v nrm = v:Normalize() p = v:Perp() z = CFloatVector():Normalize() "
        "v.x = 6");
    EXPECT_EQ(Number("w.x + w.y * 100"), 504);
    EXPECT_EQ(Number("d.x + d.y * 100"), 302);
    EXPECT_EQ(Number("m.x + m.y * 100"), 806);
    EXPECT_EQ(Number("q.x + q.y * 100"), 201.5);
    EXPECT_EQ(Number("u.x + u.y * 100"), -403);
    EXPECT_NEAR(Number("nrm.x"), 0.6, 1e-6);
    EXPECT_EQ(Number("p.x + p.y * 100"), 296);
    EXPECT_EQ(Number("z.x + z.y"), 0);
    EXPECT_EQ(Number("CFloatVector(3, 4):Magnitude()"), 5);
    EXPECT_EQ(Number("CFloatVector(3, 4):MagnitudeSquared()"), 25);
    EXPECT_EQ(Number("CFloatVector(3, 4):Dot(CFloatVector(2, 1))"), 10);
    EXPECT_EQ(Number("v.x"), 6);
}

TEST_F(ParticleLuaTest, ParticleWidgetFromLuaIsAdoptedByAComposition) {
    auto root = boost::make_shared<kv::gui::CWidgetComposition>("root", 0);
    SetGlobal("root", static_cast<kv::gui::CWidgetComposition*>(root.get()));
    Run("w = CParticleWidget('fx', 2.7) plain = CParticleWidget() "
        "n = CParticleNode() n:SetLifetime(20) w:AddParticleNode(n) w:AddParticleNode(nil) "
        "root:AddWidget(w) w:Start() "
        "cast = ConvertToCParticleWidget(root:GetWidget('fx')) "
        "not_cast = ConvertToCParticleWidget(root)");
    ASSERT_EQ(root->GetChildren().size(), 1u);
    auto* widget = dynamic_cast<kv::gui::CParticleWidget*>(root->GetChildren().front().get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetLayer(), 2);
    EXPECT_EQ(widget->GetParticleNodeCount(), 1u);
    EXPECT_EQ(widget->GetTypeId(), "CBaseWidget");
    EXPECT_EQ(String("plain:GetId()"), "");
    EXPECT_EQ(String("cast == nil"), "false");
    EXPECT_EQ(String("not_cast"), "nil");
    Run("w:Update(30)");  // the node dies: the widget leaves the composition
    EXPECT_EQ(widget->GetParent(), nullptr);
    EXPECT_EQ(Number("n:GetLifeCounter()"), 30);  // adopted: the widget keeps it
    root->Update(10);
    EXPECT_TRUE(root->GetChildren().empty());
    // The composition was the widget's owner and the widget the node's.
    EXPECT_NE(RunFailing("n:GetLifeCounter()").find("CParticleNode: the object no longer exists"),
              std::string::npos);
    EXPECT_NE(RunFailing("w:Start()").find("CParticleWidget: the object no longer exists"), std::string::npos);
}

TEST_F(ParticleLuaTest, MistakesBecomeLuaErrors) {
    EXPECT_NE(RunFailing("CParticleNode():SetImage('IMAGE_NONE')"), "");  // no resource manager
    EXPECT_NE(RunFailing("CParticleNode():InsertParticle(5)"), "");
    EXPECT_NE(RunFailing("CParticleNode():AddAction('x')"), "");
    EXPECT_EQ(String("CParticleNode():GetParticle(0)"), "nil");
}

}  // namespace
