#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <luabind/luabind.hpp>

#include <cstdlib>
#include <memory>
#include <string>

#include "WidgetTestSupport.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "platform/SexyAppBase.h"
#include "platform/WidgetManager.h"
#include "support/TempDir.h"

using kv::gui::CCursorManager;
using kv::gui::CSexyWidgetAgent;
using kv::lua::CLua;
using lua_test::GlobalNumber;
using lua_test::GlobalString;
using lua_test::GlobalType;
using namespace widget_test;

namespace {

// A widget class that scripts can make and that counts its instances.
class CountedWidget : public CBaseWidget {
public:
    CountedWidget(const std::string& id, int layer) : CBaseWidget(id, layer) {
        ++made;
        ++alive;
    }
    ~CountedWidget() override { --alive; }
    static int made, alive;
};
int CountedWidget::made = 0;
int CountedWidget::alive = 0;

// How luabind hands a C++ exception to the script: the class it caught
// (std::invalid_argument arrives as its base std::logic_error) and the text.
std::string Thrown(const char* kind, const std::string& text) { return std::string(kind) + ": '" + text + "'"; }

class WidgetLuaTest : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        CountedWidget::made = CountedWidget::alive = 0;
        kv::gui::RegisterToolkitLuaBindings(machine);
        lua_State* L = machine.GetState();
        luabind::module(L)[kv::lua::BindClass<CountedWidget, CBaseWidget>("CountedWidget")
                               .def(luabind::constructor<const std::string&, int>())];
        // Scripts only ever receive managers; registered here unless the
        // toolkit already does.
        if (GlobalType(machine, "SexyWidgetManager") == "nil")
            luabind::module(L)[luabind::class_<Sexy::WidgetManager>("SexyWidgetManager")];
        root->AddWidget(native);
        root->AddWidget(inner);
        ASSERT_TRUE(machine.DoString("function set(name, value) _G[name] = value end"));
        CLua::Call(machine, "set", "root", static_cast<CWidgetComposition*>(root.get()));
        CLua::Call(machine, "set", "other", static_cast<CWidgetComposition*>(other.get()));
    }

    // Runs a chunk that must not fail outside its own pcalls.
    void Run(const std::string& code) {
        ASSERT_TRUE(machine.DoString(code)) << code;
        ASSERT_TRUE(Boxes().empty());
    }

    void Collect() { Run("collectgarbage('collect') collectgarbage('collect')"); }

    CLua machine{"widget lua test"};
    boost::shared_ptr<CProbeComposition> root = Composition("root", 1);
    boost::shared_ptr<CProbeComposition> other = Composition("other", 1);
    boost::shared_ptr<CProbeWidget> native = Probe("native", 2);
    boost::shared_ptr<CProbeComposition> inner = Composition("inner", 3);
};

}  // namespace

TEST_F(WidgetLuaTest, RegistersTheWidgetEntries) {
    const char* const names[][2] = {
        {"CBaseWidget", "userdata"},      {"CWidgetComposition", "userdata"},
        {"CSexyWidgetAgent", "userdata"}, {"ConvertToCWidgetComposition", "function"},
        {"SetCursor", "function"},        {"ApplyCursor", "function"},
    };
    for (const auto& n : names)
        EXPECT_EQ(n[1], GlobalType(machine, n[0])) << n[0];
}

TEST_F(WidgetLuaTest, AnAdoptedWidgetSurvivesTheScriptDroppingIt) {
    Run("do local w = CountedWidget('kid', 4); root:AddWidget(w) end");
    Collect();
    EXPECT_EQ(1, CountedWidget::alive);
    ASSERT_TRUE(root->GetWidget("kid"));
    EXPECT_EQ(root.get(), root->GetWidget("kid")->GetParent());
    EXPECT_EQ(4, root->GetWidget("kid")->GetLayer());
    root->ClearWidgets();
    EXPECT_EQ(0, CountedWidget::alive) << "the composition's pointer freed it, once";
}

TEST_F(WidgetLuaTest, AWidgetNeverAddedIsCollected) {
    Run("do local w = CountedWidget('loose', 1); w:SetLayer(3) end");
    EXPECT_EQ(1, CountedWidget::made);
    Collect();
    EXPECT_EQ(0, CountedWidget::alive);
}

TEST_F(WidgetLuaTest, AWidgetIsAdoptedOnceOnly) {
    Run("w = CountedWidget('kid', 1)\n"
        "root:AddWidget(w)\n"
        "again, again_error = pcall(root.AddWidget, root, w)\n"
        "elsewhere, elsewhere_error = pcall(other.AddWidget, other, w)\n"
        "again = tostring(again) elsewhere = tostring(elsewhere)\n"
        "w = nil");
    Collect();
    const std::string refused = Thrown("std::runtime_error",
                                       "AddWidget: widget \"kid\" already belongs to the program; only a "
                                       "widget the script made and still owns can be added.");
    EXPECT_EQ("false", GlobalString(machine, "again"));
    EXPECT_EQ(refused, GlobalString(machine, "again_error"));
    EXPECT_EQ("false", GlobalString(machine, "elsewhere"));
    EXPECT_EQ(refused, GlobalString(machine, "elsewhere_error"));
    EXPECT_EQ("inner native kid", ChildIds(*root));
    EXPECT_EQ("", ChildIds(*other));
    EXPECT_EQ(1, CountedWidget::alive);
}

TEST_F(WidgetLuaTest, WidgetsTheScriptDoesNotOwnAreRefused) {
    CBaseWidget onStack("stack", 1);
    Run("function try(target, w)\n"
        "  local ok, e = pcall(target.AddWidget, target, w)\n"
        "  return tostring(ok) .. ': ' .. tostring(e)\n"
        "end\n"
        "function try_stack(w) stack_result = try(root, w) end\n"
        "from_getter = try(other, root:GetWidget('native'))\n"
        "from_nil = try(root, nil)\n"
        "from_number = try(root, 5)\n"
        "agent_result = try(root, CSexyWidgetAgent(nil))\n");
    CLua::Call(machine, "try_stack", &onStack);
    Collect();
    const std::pair<const char*, std::string> cases[] = {
        {"from_getter", Thrown("std::runtime_error",
                               "AddWidget: widget \"native\" already belongs to the program; only a widget "
                               "the script made and still owns can be added.")},
        {"from_nil", Thrown("std::logic_error", "AddWidget: no widget given to composition \"root\".")},
        {"from_number", Thrown("std::logic_error",
                               "AddWidget: the argument given to composition \"root\" is not a widget.")},
        {"agent_result", Thrown("std::logic_error",
                                "Trying to add CSexyWidgetAgent to another composition! It is FORBIDDEN!")},
        {"stack_result", Thrown("std::runtime_error",
                                "AddWidget: widget \"stack\" does not belong to the script, so it cannot be "
                                "given to composition \"root\".")},
    };
    for (const auto& c : cases)
        EXPECT_EQ("false: " + c.second, GlobalString(machine, c.first)) << c.first;
    EXPECT_EQ("inner native", ChildIds(*root));
    EXPECT_EQ("", ChildIds(*other));
    EXPECT_EQ(root.get(), native->GetParent());
    EXPECT_EQ(nullptr, onStack.GetParent());
}

TEST_F(WidgetLuaTest, ErrorsOfTheCompositionBecomeLuaErrorsWithTheirTexts) {
    Run("w = CountedWidget('twice', 1)\n"
        "root:AddWidget(w)\n"
        "first = tostring(root:RemoveWidget(w))\n"
        "local ok, e = pcall(root.RemoveWidget, root, w)\n"
        "second = tostring(ok) .. ': ' .. e\n"
        "missing = tostring(root:RemoveWidget('nobody'))\n"
        "by_id = tostring(root:RemoveWidget('native'))\n");
    EXPECT_EQ("true", GlobalString(machine, "first"));
    EXPECT_EQ("false: " + Thrown("std::runtime_error",
                                 "When trying to remove widget \"twice\" from composition \"root\".\n"
                                 "Element was not added to that composition."),
              GlobalString(machine, "second"));
    EXPECT_EQ("false", GlobalString(machine, "missing"));
    EXPECT_EQ("true", GlobalString(machine, "by_id"));
    EXPECT_EQ(nullptr, native->GetParent());
    Run("w = nil");
    root->Update(10);
    Collect();
    EXPECT_EQ(0, CountedWidget::alive);
}

TEST_F(WidgetLuaTest, GetWidgetGivesTheChildWithoutOwnershipOrNil) {
    Run("unknown = tostring(root:GetWidget('nope'))\n"
        "local n = root:GetWidget('native')\n"
        "known = n:GetId() .. ' ' .. n:GetLayer() .. ' ' .. tostring(n:GetParent() ~= nil)\n"
        "inner_type = root:GetWidget('inner'):GetTypeId()\n"
        "n = nil");
    Collect();
    EXPECT_EQ("nil", GlobalString(machine, "unknown"));
    EXPECT_EQ("native 2 true", GlobalString(machine, "known"));
    EXPECT_EQ("CWidgetComposition", GlobalString(machine, "inner_type")) << "virtual: the object's own class";
    EXPECT_EQ(2, native.use_count()) << "the script kept no owner";
}

TEST_F(WidgetLuaTest, CastsAreCheckedAndLeaveOwnershipAlone) {
    Run("local w = CountedWidget('plain', 1)\n"
        "of_nil = tostring(ConvertToCWidgetComposition(nil))\n"
        "of_leaf = tostring(ConvertToCWidgetComposition(root:GetWidget('native')))\n"
        "of_counted = tostring(ConvertToCWidgetComposition(w))\n"
        "local c = ConvertToCWidgetComposition(root:GetWidget('inner'))\n"
        "inner_found = tostring(c ~= nil and c:GetWidget('nothing') == nil)\n"
        "local a = CSexyWidgetAgent(nil)\n"
        "agent_cast = tostring(ConvertToCWidgetComposition(a) ~= nil)\n");
    Collect();
    EXPECT_EQ("nil", GlobalString(machine, "of_nil"));
    EXPECT_EQ("nil", GlobalString(machine, "of_leaf"));
    EXPECT_EQ("nil", GlobalString(machine, "of_counted"));
    EXPECT_EQ("true", GlobalString(machine, "inner_found"));
    EXPECT_EQ("true", GlobalString(machine, "agent_cast"));
    EXPECT_EQ(0, CountedWidget::alive) << "the script's own widget was still the script's to free";
    EXPECT_EQ(2, inner.use_count());
}

TEST_F(WidgetLuaTest, BaseWidgetMethodsFromAScript) {
    Run("local w = CountedWidget('a', 1)\n"
        "w:SetId('b') w:SetLayer(6) w:MoveTo(10, 20) w:Resize(5, 5)\n"
        "w:Hide(true) w:Disable(true) w:SetModal(true)\n"
        "methods = w:GetId() .. ' ' .. w:GetLayer() .. ' ' .. tostring(w:Inside(10, 20)) .. ' ' ..\n"
        "  tostring(w:Inside(15, 20)) .. ' ' .. tostring(w:IsVisible()) .. ' ' .. tostring(w:IsEnabled()) ..\n"
        "  ' ' .. tostring(w:IsModal()) .. ' ' .. w:GetTypeId() .. ' ' .. tostring(w:GetParent())\n"
        "root:AddWidget(w)\n"
        "parent = w:GetParent():GetId()\n"
        "root:OnAction('pressed', w)\n");
    EXPECT_EQ("b 6 true false false false true CBaseWidget nil", GlobalString(machine, "methods"));
    EXPECT_EQ("root", GlobalString(machine, "parent"));
    ASSERT_EQ(1u, root->actions.size());
    EXPECT_EQ("pressed", root->actions[0].action);
    EXPECT_EQ(root->GetWidget("b").get(), root->actions[0].source);
    if (GlobalType(machine, "CFRect") != "nil") {
        Run("local r = root:GetWidget('b'):GetRect() rect = r.mX .. ',' .. r.mY .. ',' .. r.mWidth");
        EXPECT_EQ("10,20,5", GlobalString(machine, "rect"));
    }
    Run("root:ClearWidgets()");
    EXPECT_EQ(0, CountedWidget::alive);
}

// ---- the agent and the cursor ----

TEST_F(WidgetLuaTest, TheAgentRefusesANilManager) {
    Sexy::WidgetManager manager;
    auto agent = boost::make_shared<CSexyWidgetAgent>(&manager);
    CLua::Call(machine, "set", "agent", agent.get());
    CLua::Call(machine, "set", "manager", &manager);
    Run("local ok, e = pcall(agent.SetWidgetManager, agent, nil)\n"
        "refused = tostring(ok) .. ': ' .. e\n"
        "agent:Pause(true)\n");
    EXPECT_EQ("false: " + Thrown("std::logic_error", "SetWidgetManager: the widget manager is nil."),
              GlobalString(machine, "refused"));
    EXPECT_TRUE(manager.HasWidget(agent->GetAgentWidget())) << "still attached";
    EXPECT_EQ(1, agent->GetPauseCount());
    Run("agent:ClearWidgetManager()");
    EXPECT_FALSE(manager.HasWidget(agent->GetAgentWidget()));
    Run("agent:SetWidgetManager(manager)");
    EXPECT_TRUE(manager.HasWidget(agent->GetAgentWidget()));

    Sexy::WidgetManager second;
    CLua::Call(machine, "set", "second", &second);
    Run("do local made = CSexyWidgetAgent(second) attached = #tostring(made) > 0 end");
    EXPECT_EQ(1u, second.GetWidgets().size()) << "a script's agent attaches to its manager";
    Collect();
    EXPECT_TRUE(second.GetWidgets().empty()) << "and leaves it when collected";
}

TEST_F(WidgetLuaTest, CursorRequestsFromAScript) {
    testing_support::TempDir home;
    setenv("PYX_DATA_HOME", home.Path().c_str(), 1);
    {
        Sexy::SexyAppBase app;
        CCursorManager::Instance().SetApplication(&app);
        CCursorManager::Instance().SetCursor(0, true);
        Run("SetCursor(3, false) ApplyCursor()");
        EXPECT_EQ(3, app.GetCursor());
        Run("SetCursor(1, false) ApplyCursor()");
        EXPECT_EQ(3, app.GetCursor()) << "a lower number does not win";
        Run("SetCursor(1, true) ApplyCursor()");
        EXPECT_EQ(1, app.GetCursor());
        CCursorManager::Instance().SetApplication(nullptr);
    }
    unsetenv("PYX_DATA_HOME");
}
