// The game's Lua API at work on the general machine of an application started
// in the test's process: the value types, the casts, and objects made by a
// script and handed to the program (each has one owner, whichever way it
// went, and lives as long as that owner).
#include <gtest/gtest.h>

#include <boost/weak_ptr.hpp>

#include <ostream>
#include <string>

#include "AppTestSupport.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/lua/CLua.h"
#include "game/app/CAppState.h"
#include "platform/MessageBox.h"

namespace {

class GameLuaApi : public app_test::InProcessApp {
protected:
    void SetUp() override {
        app_test::CopyTree(app_test::TestDataDir("startup"), mWork.Path());
        app_test::CopyFonts(mWork.Path());
        ASSERT_NO_FATAL_FAILURE(Start(mWork.Path()));
        // What a script gets at the start: the application, the root agent
        // and the general machine.
        ASSERT_TRUE(Run("function hold(a, r, m) application = a root = r lua = m end"));
        kv::lua::CLua::Call(app->GetLua(), "hold", app, app->GetRootAgent().get(), &app->GetLua());
    }
    void TearDown() override {
        EXPECT_TRUE(platform::GetMessageBoxLog().empty()) << platform::GetMessageBoxLog().front().text;
        InProcessApp::TearDown();
    }

    bool Run(const std::string& code) { return app->GetLua().DoString(code); }
    std::string Text(const std::string& expression) {
        if (!Run("value = tostring(" + expression + ")"))
            return "<error>";
        lua_State* L = app->GetLua().GetState();
        lua_getglobal(L, "value");
        const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<nil>";
        lua_pop(L, 1);
        return text;
    }
    // The first value of the expression as text, "error: ..." when it fails.
    std::string Protected(const std::string& expression) {
        return Text("(function() local ok, v = pcall(function() return " + expression +
                    " end) if ok then return tostring(v) end return 'error: ' .. tostring(v) end)()");
    }
    void Collect() { ASSERT_TRUE(Run("collectgarbage('collect') collectgarbage('collect')")); }
    kv::gui::CParticleWidget* Particles(const std::string& id) {
        return dynamic_cast<kv::gui::CParticleWidget*>(app->GetRootAgent()->GetWidget(id).get());
    }

    testing_support::TempDir mWork;
};

struct ValueCase {
    const char* expression;
    const char* text;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.expression; }

// Vectors written as "x y" (v for floats, iv for integers).
const ValueCase kValueCases[] = {
    {"v(CFloatVector())", "0 0"},
    {"v(CFloatVector(3, 4) + CFloatVector(1, -1))", "4 3"},
    {"v(CFloatVector(3, 4) - CFloatVector(1, -1))", "2 5"},
    {"v(CFloatVector(3, 4) * 2)", "6 8"},
    {"v(CFloatVector(3, 4) / 2)", "1.5 2"},
    {"v(-CFloatVector(3, 4))", "-3 -4"},
    {"CFloatVector(3, 4):Magnitude()", "5"},
    {"CFloatVector(3, 4):MagnitudeSquared()", "25"},
    {"CFloatVector(3, 4):Dot(CFloatVector(2, -1))", "2"},
    {"v(CFloatVector(3, 4):Normalize())", "0.6 0.8"},
    {"v(CFloatVector(3, 4):Perp())", "-4 3"},
    {"v(CFloatVector(0, 0):Normalize())", "0 0"},  // the zero vector comes back as it is
    {"v(CFloatVector():Normalize():Perp())", "-0 0"},
    {"(function() local a = CFloatVector(1, 2) local b = a + a a.x = 7 return v(a) .. ' ' .. v(b) end)()",
     "7 2 2 4"},  // results are new vectors
    {"iv(CIntVector())", "0 0"},
    {"iv(CIntVector(2.9, -2.9))", "2 -2"},
    {"iv(CIntVector(-0.5, 0.5))", "0 0"},
    {"iv(CIntVector(1e20, -1e20))", "2147483647 -2147483648"},
    {"iv(CIntVector(0/0, 1/0))", "0 2147483647"},
    {"(function() local i = CIntVector(1, 2) i.x = -5 i.y = 9 return iv(i) end)()", "-5 9"},
    {"keycodes.KEYCODE_SPACE", "32"},
    {"get_number('lua api', 'absent')", "0"},
    {"'[' .. get_string('lua api', 'absent') .. ']'", "[]"},
    {"(function() local c = get_color('lua api', 'absent') "
     "return table.concat({c.mRed, c.mGreen, c.mBlue, c.mAlpha}, ' ') end)()",
     "0 0 0 255"},
};

class GameLuaApiValues : public GameLuaApi, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(GameLuaApiValues, ValueTypesAndConstantsOnTheGeneralMachine) {
    ASSERT_TRUE(
        Run("function v(p) return string.format('%.7g %.7g', p.x, p.y) end "
            "function iv(p) return string.format('%d %d', p.x, p.y) end"));
    EXPECT_EQ(GetParam().text, Protected(GetParam().expression));
}

INSTANTIATE_TEST_SUITE_P(Cases, GameLuaApiValues, ::testing::ValuesIn(kValueCases));

// A cast gives the object when it is of the target class or below it, nil
// for any other widget and for nil.
TEST_F(GameLuaApi, CastsOfTheWrongKindGiveNil) {
    ASSERT_TRUE(
        Run("menu = CMainMenu(nil, nil) menu:SetId('menu') fx = CParticleWidget('fx', 1) "
            "function same(a, b) return a ~= nil and a:GetId() == b:GetId() end"));
    const ValueCase cases[] = {
        {"same(ConvertToCLuaWindow(menu), menu)", "true"},
        {"same(ConvertToCWidgetComposition(menu), menu)", "true"},
        {"ConvertToCParticleWidget(menu)", "nil"},
        {"ConvertToCButtonWidget(menu)", "nil"},
        {"ConvertToCFlashHintWidget(menu)", "nil"},
        {"same(ConvertToCParticleWidget(fx), fx)", "true"},
        {"ConvertToCLuaWindow(fx)", "nil"},
        {"ConvertToCWidgetComposition(fx)", "nil"},
        {"ConvertToCWidgetComposition(nil)", "nil"},
        {"same(ConvertToCWidgetComposition(root), root)", "true"},
        {"ConvertToCLuaWindow(root)", "nil"},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(c.text, Protected(c.expression)) << c.expression;
    // A value that is no widget at all is a Lua error, not a crash.
    for (const char* value : {"CFloatVector(1, 2)", "application", "42", "'menu'"})
        EXPECT_EQ(0u, Protected(std::string("ConvertToCLuaWindow(") + value + ")").rfind("error: ", 0))
            << value;
    // A cast takes no ownership: the script's objects go with the collector.
    ASSERT_TRUE(Run("cast = ConvertToCLuaWindow(menu) menu = nil cast = nil fx = nil"));
    Collect();
}

// The scripts read the program's settings by name (ignoring case, as the
// store does): the value as it was written, nil for one never written, and
// a Lua error, not a crash, for a name that is no string.
TEST_F(GameLuaApi, RegistryReadStringGivesTheSettingOrNil) {
    app->RegistryWriteString("ScoreServer", "http://scores.example/submit");
    app->RegistryWriteString("Odd", "back\\slash\nnew line");
    app->RegistryWriteString("Blank", "");
    const ValueCase cases[] = {
        {"application:RegistryReadString('ScoreServer')", "http://scores.example/submit"},
        {"application:RegistryReadString('scoreserver')", "http://scores.example/submit"},
        {"application:RegistryReadString('Odd')", "back\\slash\nnew line"},
        {"'[' .. application:RegistryReadString('Blank') .. ']'", "[]"},
        {"application:RegistryReadString('NeverWritten')", "nil"},
        {"application:RegistryReadString('')", "nil"},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(c.text, Protected(c.expression)) << c.expression;
    for (const char* value : {"nil", "{}", "application"})
        EXPECT_EQ(0u,
                  Protected(std::string("application:RegistryReadString(") + value + ")").rfind("error: ", 0))
            << value;
}

// What a script made and handed over lives as long as its new owner, after
// the script dropped every variable and the collector ran.
TEST_F(GameLuaApi, ObjectsHandedToTheProgramSurviveAFullCollection) {
    ASSERT_TRUE(
        Run("local state = CMainMenu(nil, nil) state:SetId('state') application:ChangeState(state) "
            "local fx = CParticleWidget('fx', 1) "
            "local node = CParticleNode(CLuaEmitter(lua, 'no_such_function', 10), true) "
            "node:AddAction(CMoveAction()) node:InsertParticle(CTextParticleNode()) "
            "fx:AddParticleNode(node) root:AddWidget(fx)"));
    Collect();
    app->StepTicks(2);
    ASSERT_TRUE(app->GetCurrentState());
    EXPECT_EQ("state", app->GetCurrentState()->GetId());
    kv::gui::CParticleWidget* fx = Particles("fx");
    ASSERT_NE(nullptr, fx);
    ASSERT_EQ(1u, fx->GetParticleNodeCount());
    const kv::graphics::CParticleNode* node = fx->GetParticleNode(0);
    EXPECT_TRUE(node->GetEmitter());
    EXPECT_EQ(1u, node->GetActions().size());
    EXPECT_EQ(1, node->GetParticleNumber());

    // The script reaches them again through the program, without owning them.
    EXPECT_EQ("state 1 true",
              Protected("(function() local s = ConvertToCLuaWindow(root:GetWidget('state')) "
                        "local p = ConvertToCParticleWidget(root:GetWidget('fx')) "
                        "return s:GetId() .. ' ' .. p:GetParticleNode(0):GetParticleNumber() .. ' ' .. "
                        "tostring(p:GetParticleNode(0):GetParticle(0) ~= nil) end)()"));
    const boost::weak_ptr<tg::CAppState> state = app->GetCurrentState();
    ASSERT_TRUE(Run("application:ChangeState(nil) root:RemoveWidget('fx')"));
    app->StepTicks(1);
    Collect();
    EXPECT_TRUE(state.expired()) << "the application was the state's only owner";
    EXPECT_FALSE(app->GetRootAgent()->GetWidget("fx"));
}

// An adoption the target refuses leaves the object with the script: alive
// after a collection, and free to be handed over properly afterwards.
TEST_F(GameLuaApi, ARefusedObjectStaysTheScriptsAndCanBeAdoptedLater) {
    ASSERT_TRUE(
        Run("state = CMainMenu(nil, nil) state:SetId('state') node = CParticleNode() "
            "inner = CParticleNode() node:AddAction(CMoveAction())"));
    const ValueCase refusals[] = {
        {"state:AddWidget(state)", "error: "},                      // into itself
        {"application:ChangeState(CParticleWidget())", "error: "},  // no state
        {"application:ChangeState(node)", "error: "},
        {"node:InsertParticle(node)", "nil"},  // ignored, not adopted
    };
    for (const ValueCase& c : refusals)
        EXPECT_EQ(0u, Protected(c.expression).rfind(c.text, 0))
            << c.expression << ": " << Protected(c.expression);
    Collect();
    EXPECT_EQ("state true", Protected("state:GetId() .. ' ' .. tostring(node:GetLifetime() ~= nil)"));

    ASSERT_TRUE(
        Run("application:ChangeState(state) node:InsertParticle(inner) "
            "local fx = CParticleWidget('fx', 1) fx:AddParticleNode(node) root:AddWidget(fx) "
            "state = nil node = nil inner = nil"));
    Collect();
    app->StepTicks(1);
    ASSERT_TRUE(app->GetCurrentState());
    EXPECT_EQ("state", app->GetCurrentState()->GetId());
    ASSERT_NE(nullptr, Particles("fx"));
    ASSERT_EQ(1u, Particles("fx")->GetParticleNodeCount());
    EXPECT_EQ(1, Particles("fx")->GetParticleNode(0)->GetParticleNumber());
    ASSERT_TRUE(Run("application:ChangeState(nil) root:RemoveWidget('fx')"));
    app->StepTicks(1);
}

struct SecondAdoption {
    const char* name;
    // Whether "first" and "second" are particle widgets holding one node
    // each; else they are windows.
    bool particles;
    // Makes the global "object" and hands it to its first owner.
    const char* first;
    const char* second;  // the second adoption
    const char* error;   // part of the Lua error when it is refused; "" when shared
};

void PrintTo(const SecondAdoption& c, std::ostream* os) { *os << c.name; }

const SecondAdoption kSecondAdoptions[] = {
    {"AWidgetInTwoCompositions", false, "object = CBaseWidget('object', 0) first:AddWidget(object)",
     "second:AddWidget(object)", "already belongs to the program"},
    {"AStateMadeCurrentThenAddedToAComposition", false,
     "object = CMainMenu(nil, nil) object:SetId('object') application:ChangeState(object)",
     "second:AddWidget(object)", "already belongs to the program"},
    {"AStateInACompositionThenMadeCurrent", false,
     "object = CMainMenu(nil, nil) object:SetId('object') first:AddWidget(object)",
     "application:ChangeState(object)", "Widget already added to composition"},
    {"AStateMadeCurrentTwice", false,
     "object = CMainMenu(nil, nil) object:SetId('object') application:ChangeState(object)",
     "application:ChangeState(object)", ""},
    {"ANodeInTwoWidgets", true, "object = CParticleNode() first:AddParticleNode(object)",
     "second:AddParticleNode(object)", ""},
    {"ANodeUnderTwoNodes", true, "object = CParticleNode() first:GetParticleNode(0):InsertParticle(object)",
     "second:GetParticleNode(0):InsertParticle(object)", ""},
    {"AnActionOnTwoNodes", true, "object = CMoveAction() first:GetParticleNode(0):AddAction(object)",
     "second:GetParticleNode(0):AddAction(object)", ""},
    {"AnEmitterOfTwoNodes", true,
     "object = CLuaEmitter(lua, 'no_such_function', 10) first:AddParticleNode(CParticleNode(object, true))",
     "second:AddParticleNode(CParticleNode(object, true))", ""},
};

class GameLuaApiSecondAdoption : public GameLuaApi, public ::testing::WithParamInterface<SecondAdoption> {};

// An object that has an owner already is shared by the second one or refused
// with a Lua error; either way it keeps one owner, the script's variable
// stays usable, and the object goes once every holder let it go.
TEST_P(GameLuaApiSecondAdoption, SharesTheOneOwnerOrIsRefused) {
    const SecondAdoption& c = GetParam();
    if (c.particles)
        ASSERT_TRUE(
            Run("for _, id in ipairs({'first', 'second'}) do local w = CParticleWidget(id, 1) "
                "w:AddParticleNode(CParticleNode()) root:AddWidget(w) _G[id] = w end"));
    else
        ASSERT_TRUE(
            Run("for _, id in ipairs({'first', 'second'}) do local w = CMainMenu(nil, nil) w:SetId(id) "
                "root:AddWidget(w) _G[id] = w end"));
    ASSERT_TRUE(Run(c.first));
    ASSERT_TRUE(Run(std::string("ok, err = pcall(function() ") + c.second + " end) err = tostring(err)"));
    const std::string error = Text("err");
    if (*c.error) {
        EXPECT_EQ("false", Text("ok")) << "a second owner was made";
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    } else {
        EXPECT_EQ("true", Text("ok")) << error;
    }
    // The variable still reaches the object, which the collector leaves alone.
    Collect();
    app->StepTicks(1);
    EXPECT_EQ(std::string::npos, Text("object").find("gone")) << Text("object");

    // Letting every holder go ends it: the variable reports it gone.
    ASSERT_TRUE(
        Run("application:ChangeState(nil) root:RemoveWidget('first') root:RemoveWidget('second') "
            "first = nil second = nil"));
    app->StepTicks(1);
    Collect();
    EXPECT_NE(std::string::npos, Text("object").find("(gone)")) << Text("object");
    ASSERT_TRUE(Run("object = nil"));
    Collect();
}

INSTANTIATE_TEST_SUITE_P(Cases, GameLuaApiSecondAdoption, ::testing::ValuesIn(kSecondAdoptions),
                         [](const ::testing::TestParamInfo<SecondAdoption>& tested) {
                             return tested.param.name;
                         });

}  // namespace
