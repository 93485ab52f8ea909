#include "framework/gui/CLuaWindow.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <luabind/luabind.hpp>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestResources.h"
#include "WidgetTestSupport.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "support/TempDir.h"

using kv::gui::CBaseWindow;
using kv::gui::CImage;
using kv::gui::CLoader;
using kv::gui::CLuaWindow;
using kv::lua::CLua;
using lua_test::GlobalNumber;
using lua_test::GlobalString;
using testing_support::TempDir;
using namespace widget_test;

namespace {

// A machine with the toolkit bound and a global `calls`: every test handler
// appends "name:action:source id or nil:window id" (or its own text) to it.
class LuaWindowTest : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        kv::gui::RegisterToolkitLuaBindings(machine);
        Run("calls = {}\n"
            "function record(text) calls[#calls + 1] = text end\n"
            "function set(name, value) _G[name] = value end\n"
            "local function handler(name)\n"
            "  return function(window, action, source)\n"
            "    record(name .. ':' .. action .. ':' .. (source and source:GetId() or 'nil') .. ':' ..\n"
            "           window:GetId())\n"
            "  end\n"
            "end\n"
            "on_ok = handler('on_ok')\n"
            "on_other = handler('on_other')\n"
            "generic = handler('generic')\n"
            "h = handler('h')\n"
            "function on_update(window, dt) record('update:' .. window:GetId() .. ':' .. dt) end\n"
            "function on_key(window, key, mods) record('key:' .. window:GetId() .. ':' .. key .. ':' .. mods) end\n"
            "function broken() error('handler broke') end\n");
        CLua::Call(machine, "set", "machine", &machine);
    }

    void Run(const std::string& code) {
        ASSERT_TRUE(machine.DoString(code)) << code;
        ASSERT_TRUE(Boxes().empty());
    }

    std::string Calls() {
        Run("joined = table.concat(calls, ' ') calls = {}");
        return GlobalString(machine, "joined");
    }

    void Load(const std::string& body) {
        mLoader.LoadFile(mDir.Write("windows.xml", "<templates>\n" + body + "\n</templates>\n"));
    }
    const CLoader::CTemplate* Get(const std::string& name) { return mLoader.GetTemplate(name); }

    CLua machine{"window lua test"};
    TempDir mDir;
    CLoader mLoader{false};
};

}  // namespace

TEST_F(LuaWindowTest, TheTemplateHandlersTakeActionsByActionAndWidgetId) {
    Load("<dialog lua=\"window lua test\" generic_handler=\"generic\">\n"
         "  <handler action=\"pressed\" widget_id=\"ok\" function=\"on_ok\"/>\n"
         "  <handler action=\"pressed\" widget_id=\"\" function=\"h\"/>\n"
         "  <handler action=\"checked\" widget_id=\"other\" function=\"on_other\"/>\n"
         "</dialog>\n"
         "<bare lua=\"window lua test\">\n"
         "  <handler action=\"pressed\" widget_id=\"ok\" function=\"on_ok\"/>\n"
         "</bare>\n");
    struct Case {
        const char* window;
        const char* action;
        const char* source;  // null: no source
        const char* expected;
    };
    const Case cases[] = {
        {"dialog", "pressed", "ok", "on_ok:pressed:ok:dlg"},
        {"dialog", "pressed", "cancel", "generic:pressed:cancel:dlg"},
        {"dialog", "pressed", "", "h:pressed::dlg"},
        {"dialog", "pressed", nullptr, "h:pressed:nil:dlg"},
        {"dialog", "checked", "ok", "generic:checked:ok:dlg"},
        {"dialog", "checked", "other", "on_other:checked:other:dlg"},
        {"dialog", "value_changed", "ok", "generic:value_changed:ok:dlg"},
        {"bare", "pressed", "ok", "on_ok:pressed:ok:dlg"},
        {"bare", "pressed", "cancel", ""},
        {"bare", "over", "ok", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.action + " from " + (c.source ? c.source : "nil"));
        auto window = boost::make_shared<CLuaWindow>(Get(c.window), nullptr);
        window->SetId("dlg");
        EXPECT_EQ(&machine, window->GetLua());
        auto source = Probe(c.source ? c.source : "", 2);
        window->AddWidget(source);
        Calls();  // "on_add" and the rest
        window->OnAction(c.action, c.source ? source.get() : nullptr);
        EXPECT_EQ(c.expected, Calls());
    }
}

TEST_F(LuaWindowTest, SettingAHandlerAgainReplacesItsFunctionInPlace) {
    CLuaWindow window(&machine, CImage(), "w", 1);
    window.SetActionHandler("on_ok", "ok", "pressed");
    window.SetActionHandler("on_other", "other", "pressed");
    window.SetActionHandler("h", "ok", "pressed");
    window.SetActionHandler("h", "ok", "over");

    const CLuaWindow::HandlerList& pressed = window.GetActionHandlers().at("pressed");
    ASSERT_EQ(2u, pressed.size());
    EXPECT_EQ("ok", pressed.front().widgetId);
    EXPECT_EQ("h", pressed.front().function);
    EXPECT_EQ("other", pressed.back().widgetId);
    EXPECT_EQ("on_other", pressed.back().function);
    EXPECT_EQ(1u, window.GetActionHandlers().at("over").size());

    auto ok = Probe("ok", 2);
    window.OnAction("pressed", ok.get());
    EXPECT_EQ("h:pressed:ok:w", Calls());
}

TEST_F(LuaWindowTest, TheTemplateConstructorRaisesLoadTemplateThenInit) {
    Load("<dialog lua=\"window lua test\" id=\"dlg\">\n"
         "  <handler action=\"load_template\" function=\"h\"/>\n"
         "  <handler action=\"init\" function=\"h\"/>\n"
         "  <handler action=\"on_add\" function=\"h\"/>\n"
         "</dialog>\n");
    auto window = boost::make_shared<CLuaWindow>(Get("dialog"), nullptr);
    EXPECT_EQ("h:load_template:nil:dlg h:init:nil:dlg", Calls());

    auto root = Composition("root", 1);
    root->AddWidget(window);
    EXPECT_EQ("h:on_add:nil:dlg", Calls()) << "a composition's own actions take the empty id";
}

TEST_F(LuaWindowTest, TheMachineComesFromTheLuaAttributeOrTheConstructor) {
    Load("<known lua=\"window lua test\" generic_handler=\"generic\"/>\n"
         "<unknown lua=\"no such machine\" generic_handler=\"generic\"/>\n"
         "<absent generic_handler=\"generic\"/>\n");
    CLua other("other window machine");
    kv::gui::RegisterToolkitLuaBindings(other);
    ASSERT_TRUE(other.DoString("count = 0 function generic() count = count + 1 end"));
    struct Case {
        const char* name;
        CLua* constructed;
        CLua* expected;
    };
    const Case cases[] = {
        {"known", nullptr, &machine},
        {"known", &other, &machine},
        {"unknown", &machine, nullptr},
        {"absent", &other, &other},
        {"absent", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = GlobalNumber(other, "count");
        CLuaWindow window(Get(c.name), c.constructed);
        EXPECT_EQ(c.expected, window.GetLua());
        Calls();
        window.OnAction("pressed", nullptr);
        EXPECT_EQ(c.expected == &machine ? "generic:pressed:nil:" : "", Calls());
        // "load_template", "init" and "pressed" on the other machine.
        EXPECT_EQ(c.expected == &other ? before + 3 : before, GlobalNumber(other, "count"));
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LuaWindowTest, UpdateAndKeyFunctionsRunAfterTheChildrenWithTheirArguments) {
    Load("<dialog lua=\"window lua test\" id=\"dlg\" update=\"on_update\" on_key_handler=\"on_key\"/>\n");
    auto window = boost::make_shared<CLuaWindow>(Get("dialog"), nullptr);
    auto child = Probe("child", 2);
    child->hook = [this](const std::string& call) {
        if (call.rfind("child:Update(", 0) == 0 || call.rfind("child:KeyDown", 0) == 0)
            machine.DoString("record('child')");
    };
    window->AddWidget(child);
    Calls();

    window->Update(10.0f);
    EXPECT_EQ("child update:dlg:10", Calls());
    window->KeyDown(65, 5);
    EXPECT_EQ("child key:dlg:65:5", Calls());

    // The update handler is also settable from code; an empty one calls nothing.
    window->SetUpdateHandler("");
    window->Update(10.0f);
    EXPECT_EQ("child", Calls());

    // A removal asked for before the update is done before the handler runs.
    window->SetUpdateHandler("on_update");
    window->RemoveWidget(child);
    window->Update(2.5f);
    EXPECT_EQ("update:dlg:2.5", Calls());
    EXPECT_TRUE(window->GetChildren().size() == 1u) << "only the background is left";

    // Without a machine nothing is called.
    window->SetLua(nullptr);
    window->Update(10.0f);
    window->KeyDown(65, 0);
    window->OnAction("pressed", nullptr);
    EXPECT_EQ("", Calls());
}

TEST_F(LuaWindowTest, AFailingHandlerIsReportedAndTheWindowGoesOn) {
    CLuaWindow window(&machine, CImage(), "w", 1);
    window.SetGenericActionHandler("broken");
    window.SetUpdateHandler("missing_function");
    window.OnAction("pressed", nullptr);
    const auto boxes = Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("Luabind Exception!", boxes[0].caption);
    EXPECT_EQ("Lua Error!", boxes[1].caption);
    EXPECT_NE(std::string::npos, boxes[1].text.find("handler broke")) << boxes[1].text;
    platform::ClearMessageBoxLog();

    window.Update(10.0f);
    EXPECT_EQ(2u, Boxes().size()) << "a missing function is reported the same way";
    platform::ClearMessageBoxLog();
    EXPECT_EQ(0, lua_gettop(machine.GetState()));
    window.SetGenericActionHandler("generic");
    window.OnAction("pressed", nullptr);
    EXPECT_EQ("generic:pressed:nil:w", Calls());
}

TEST_F(LuaWindowTest, TheLuaWindowKeywordBuildsAWindowWithoutAMachine) {
    kv::gui::RegisterStandardWidgetCreators();
    Load("<screen>\n"
         "  <lua_window id=\"inner\" moveable=\"0\" generic_handler=\"generic\"/>\n"
         "  <lua_window id=\"scripted\" lua=\"window lua test\" generic_handler=\"generic\"/>\n"
         "</screen>\n");
    kv::gui::CWidgetComposition screen("screen", 1);
    screen.LoadTemplate(*Get("screen"));
    auto inner = boost::dynamic_pointer_cast<CLuaWindow>(screen.GetWidget("inner"));
    auto scripted = boost::dynamic_pointer_cast<CLuaWindow>(screen.GetWidget("scripted"));
    ASSERT_TRUE(inner);
    ASSERT_TRUE(scripted);
    EXPECT_EQ(nullptr, inner->GetLua());
    EXPECT_FALSE(inner->IsMoveable());
    EXPECT_EQ(&machine, scripted->GetLua());
    EXPECT_EQ("CLuaWindow", scripted->GetTypeId());
}

// A child's handler that reloads the templates while a window is built from
// them, or re-applies them, must free nothing the build still walks: the
// window's template, the two it inherits from, the child's own element.
TEST_F(LuaWindowTest, AReloadFromAChildsHandlerFreesNothingTheBuildWalks) {
    kv::gui::RegisterStandardWidgetCreators();
    lua_State* L = machine.GetState();
    luabind::globals(L)["loader"] = &mLoader;
    luabind::globals(L)["path"] = mDir / "windows.xml";
    Run("reloads = 0\n"
        "function reload(window, action, source) reloads = reloads + 1 loader:LoadFile(path) end");
    for (const char* action : {"load_template", "init", "on_add"}) {
        SCOPED_TRACE(action);
        Load(std::string("<grand update=\"on_update\"><lua_window id=\"from_grand\"/></grand>\n"
                         "<base inherite=\"grand\">\n"
                         "  <lua_window id=\"reloader\" lua=\"window lua test\">\n"
                         "    <handler action=\"") +
             action +
             "\" function=\"reload\"/>\n"
             "  </lua_window>\n"
             "  <lua_window id=\"from_base\"/>\n"
             "</base>\n"
             "<dialog inherite=\"base\"><lua_window id=\"own\"/></dialog>");
        Run("reloads = 0");
        auto window = boost::make_shared<CLuaWindow>(Get("dialog"), &machine);
        EXPECT_EQ(1, GlobalNumber(machine, "reloads"));
        window->LoadTemplate(*Get("dialog"));
        EXPECT_EQ(2, GlobalNumber(machine, "reloads"));
        for (const char* id : {"own", "reloader", "from_base", "from_grand"})
            EXPECT_TRUE(window->GetWidget(id)) << id;
        EXPECT_EQ(5u, window->GetChildren().size()) << "the background and the four children";
        EXPECT_EQ("on_update", window->GetUpdateHandler());
    }
}

TEST_F(LuaWindowTest, ScriptsBuildAndDriveWindowsThroughTheBinding) {
    auto picture = gui_test::MakeGradient(30, 20);
    gui_test::Resources resources({{"BACK", picture.get(), ""}});
    Load("<dialog moveable=\"0\"/>\n");
    auto root = Composition("root", 1);
    CLua::Call(machine, "set", "root", static_cast<kv::gui::CWidgetComposition*>(root.get()));
    CLua::Call(machine, "set", "dialog", Get("dialog"));

    Run("local w = CLuaWindow(machine, CImage('BACK'), 'scripted', 3)\n"
        "w:SetActionHandler('on_ok', 'ok', 'pressed')\n"
        "w:SetUpdateHandler('on_update')\n"
        "w:SetGenericActionHandler('generic')\n"
        "root:AddWidget(w)\n"
        "root:AddWidget(CLuaWindow(dialog, machine))\n"
        "root:AddWidget(CBaseWindow(dialog))\n"
        "root:AddWidget(CBaseWindow(CImage('BACK'), 'base', 1))\n"
        "local found = root:GetWidget('scripted')\n"
        "lua_cast = ConvertToCLuaWindow(found) ~= nil\n"
        "base_cast = ConvertToCBaseWindow(found) ~= nil\n"
        "not_lua = ConvertToCLuaWindow(root:GetWidget('base')) == nil\n"
        "nil_cast = ConvertToCBaseWindow(nil) == nil\n"
        "local base = ConvertToCBaseWindow(root:GetWidget('base'))\n"
        "base:ReturnResult(12)\n"
        "waited = base:WaitForResult(false)\n"
        "base:Close()\n");
    Run("assert(lua_cast and base_cast and not_lua and nil_cast)");
    EXPECT_EQ(12, GlobalNumber(machine, "waited")) << "no application: the result as it stands";

    auto scripted = boost::dynamic_pointer_cast<CLuaWindow>(root->GetWidget("scripted"));
    ASSERT_TRUE(scripted);
    EXPECT_EQ(&machine, scripted->GetLua());
    EXPECT_EQ(3, scripted->GetLayer());
    EXPECT_EQ(Sexy::FRect(0, 0, 30, 20), scripted->GetRect());
    EXPECT_EQ("on_update", scripted->GetUpdateHandler());
    EXPECT_EQ("generic", scripted->GetGenericActionHandler());
    EXPECT_EQ("on_ok", scripted->GetActionHandlers().at("pressed").front().function);

    auto base = boost::dynamic_pointer_cast<CBaseWindow>(root->GetWidget("base"));
    ASSERT_TRUE(base);
    EXPECT_TRUE(root->IsRemovalPending(base.get())) << "Close from the script";
    EXPECT_EQ(4u, root->GetChildren().size());
    int fromTemplate = 0;
    for (const auto& child : root->GetChildren())
        if (auto w = boost::dynamic_pointer_cast<CBaseWindow>(child))
            if (!w->IsMoveable())
                ++fromTemplate;
    EXPECT_EQ(2, fromTemplate) << "both template-built windows read moveable 0";

    // Dropping the script's variables leaves the adopted windows alive.
    Run("collectgarbage('collect') collectgarbage('collect')");
    Calls();
    root->Update(10.0f);
    EXPECT_EQ("update:scripted:10", Calls());
}

TEST_F(LuaWindowTest, OnlyATopLevelTemplateListsTheWindowForReapplying) {
    CLoader monitoring(true);
    monitoring.LoadFile(mDir.Write("watched.xml",
                                   "<templates>\n"
                                   "<dialog><lua_window id=\"inner\"/></dialog>\n"
                                   "</templates>\n"));
    const CLoader::CTemplate* top = monitoring.GetTemplate("dialog");
    ASSERT_TRUE(top);
    ASSERT_EQ(1u, top->GetChildren().size());
    {
        CLuaWindow window(top, nullptr);
        CLuaWindow nested(top->GetChildren().front().get(), nullptr);
        EXPECT_EQ(std::list<kv::gui::CBaseWidget*>{&window}, monitoring.GetRegisteredWidgets("dialog"));
        EXPECT_TRUE(monitoring.GetRegisteredWidgets("lua_window").empty());
    }
    EXPECT_TRUE(monitoring.GetRegisteredWidgets("dialog").empty()) << "a destroyed window is forgotten";
}
