// What a script holds of a program object: a reference that knows whether
// the object still exists. Every kind of reference a script can come by is
// used after its object is gone, and each use is a Lua error naming the
// class, never a read of freed memory.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <luabind/luabind.hpp>

#include <string>

#include "GuiTestResources.h"
#include "framework/graphics/ParticleLuaApi.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "support/TempDir.h"

using kv::lua::CLua;

namespace {

class ScriptReferences : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        kv::gui::RegisterToolkitLuaBindings(machine);
        kv::graphics::RegisterParticleLuaBindings(machine);
        lua_State* L = machine.GetState();
        luabind::globals(L)["root"] = static_cast<kv::gui::CWidgetComposition*>(root.get());
        luabind::globals(L)["lua"] = &machine;
        ASSERT_TRUE(machine.DoString("function gone(expression)\n"
                                     "  local ok, e = pcall(load('return ' .. expression))\n"
                                     "  return ok and 'still there' or tostring(e)\n"
                                     "end"));
    }

    // Boxes are the toolkit's own business here (a first string-table
    // lookup without a table shows one); the chunk itself must run.
    void Run(const std::string& code) {
        ASSERT_TRUE(machine.DoString(code)) << code;
        platform::ClearMessageBoxLog();
    }

    // Lets the root finish its removals and the collector run.
    void Settle() {
        root->Update(10);
        root->Update(10);
        Run("collectgarbage('collect') collectgarbage('collect')");
    }

    std::string Gone(const std::string& expression) {
        Run("result = gone([[" + expression + "]])");
        return lua_test::GlobalString(machine, "result");
    }

    Sexy::MemoryImage picture{8, 8};
    gui_test::Resources resources{{{"PIC", &picture, ""}}, true};
    CLua machine{"script reference test"};
    boost::shared_ptr<kv::gui::CWidgetComposition> root =
        boost::make_shared<kv::gui::CWidgetComposition>("root", 0);
};

struct Case {
    const char* name;
    const char* obtain;  // makes the reference
    const char* drop;    // makes the program let go of its object
    const char* use;     // an expression using the reference
    const char* className;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReferenceUsedAfterItsObjectIsGone : public ScriptReferences,
                                          public ::testing::WithParamInterface<Case> {};

TEST_P(ReferenceUsedAfterItsObjectIsGone, IsALuaErrorNamingTheClass) {
    const Case& c = GetParam();
    Run(c.obtain);
    Settle();
    EXPECT_EQ("still there", Gone(c.use)) << "the program still owns it";
    Run(c.drop);
    Settle();
    EXPECT_NE(Gone(c.use).find(std::string(c.className) + ": the object no longer exists"), std::string::npos)
        << Gone(c.use);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ReferenceUsedAfterItsObjectIsGone,
    ::testing::Values(
        Case{"adopted_widget", "w = CImageWidget('PIC', 'w', 1) root:AddWidget(w)", "root:RemoveWidget('w')",
             "w:GetId()", "CImageWidget"},
        Case{"get_widget_result", "root:AddWidget(CBaseWidget('x', 1)) x = root:GetWidget('x')",
             "root:ClearWidgets()", "x:GetLayer()", "CBaseWidget"},
        Case{"cast_result",
             "root:AddWidget(CButtonWidget(CImage('PIC'), CFont('FONT_TEST'), 'Go', 'b', 1)) "
             "b = ConvertToCButtonWidget(root:GetWidget('b'))",
             "root:RemoveWidget('b')", "b:GetState()", "CButtonWidget"},
        Case{"parent", "w = CBaseWidget('kid', 1) root:AddWidget(CBaseWindow(CImage('PIC'), 'win', 2)) "
                       "root:GetWidget('win'):AddWidget(w) parent = w:GetParent()",
             "root:RemoveWidget('win')", "parent:GetId()", "CBaseWindow"},
        Case{"closed_window", "win = CBaseWindow(CImage('PIC'), 'win', 2) root:AddWidget(win)", "win:Close()",
             "win:GetId()", "CBaseWindow"},
        Case{"window_after_wait", "lw = CLuaWindow(lua, CImage('PIC'), 'lw', 2) root:AddWidget(lw)",
             "lw:ReturnResult(1) r = lw:WaitForResult(true)", "lw:SetUpdateHandler('f')", "CLuaWindow"},
        Case{"image_of_a_widget", "w = CImageWidget('PIC', 'w', 1) root:AddWidget(w) img = w:GetImage()",
             "root:RemoveWidget('w')", "img:GetAngle()", "CImage"},
        Case{"particle_node", "n = CParticleNode() n:SetLifetime(50) pw = CParticleWidget('fx', 1) "
                              "pw:AddParticleNode(n) root:AddWidget(pw)",
             "root:RemoveWidget('fx')", "n:GetLifetime()", "CParticleNode"},
        Case{"text_node_child", "p = CParticleNode() t = CTextParticleNode('Hi', 'FONT_TEST') p:InsertParticle(t) "
                                "pw = CParticleWidget('fx', 1) pw:AddParticleNode(p) root:AddWidget(pw)",
             "root:RemoveWidget('fx')", "t:GetAngle()", "CTextParticleNode"},
        Case{"image_of_a_node", "n = CParticleNode() ni = n:GetImage() pw = CParticleWidget('fx', 1) "
                                "pw:AddParticleNode(n) root:AddWidget(pw)",
             "root:RemoveWidget('fx')", "ni:GetAngle()", "CImage"},
        Case{"particle_action", "a = CRotateAction(1) n = CParticleNode() n:AddAction(a) "
                                "pw = CParticleWidget('fx', 1) pw:AddParticleNode(n) root:AddWidget(pw)",
             "root:RemoveWidget('fx')", "a:OnceActionTime(5)", "CRotateAction"},
        Case{"particle_emitter", "e = CLuaEmitter(nil, 'f', 10) n = CParticleNode(e, true) "
                                 "pw = CParticleWidget('fx', 1) pw:AddParticleNode(n) root:AddWidget(pw)",
             "root:RemoveWidget('fx')", "e:Start()", "CLuaEmitter"},
        Case{"node_given_to_a_lua_action",
             "function keep(node, dt) kept = node end "
             "k = CParticleNode() k:SetLifetime(1000) k:AddAction(CLuaAction(lua, 'keep')) "
             "pw = CParticleWidget('fx', 1) pw:AddParticleNode(k) root:AddWidget(pw) pw:Start() pw:Update(10)",
             "root:RemoveWidget('fx')", "kept:GetLifetime()", "CParticleNode"},
        Case{"particle_widget",
             "pw = CParticleWidget('fx', 1) pw:AddParticleNode(CParticleNode(nil, true)) root:AddWidget(pw)",
             "root:RemoveWidget('fx')",
             "pw:Start()", "CParticleWidget"}),
    [](const ::testing::TestParamInfo<Case>& tested) { return std::string(tested.param.name); });

// A reload re-applies a template, and a composite widget replaces its parts:
// the script's reference to an old part must not reach freed memory.
TEST_F(ScriptReferences, APartRebuiltByATemplateIsGone) {
    testing_support::TempDir dir;
    kv::gui::CLoader loader(false);
    loader.LoadFile(dir.Write("push.xml", "<templates><push id='b' image='PIC' label_font='FONT_TEST' "
                                          "label_text='One'/></templates>"));
    ASSERT_TRUE(loader.GetTemplate("push"));
    luabind::globals(machine.GetState())["push"] = loader.GetTemplate("push");
    // The button's first unnamed part is its caption.
    Run("root:AddWidget(CButtonWidget(push)) part = ConvertToCButtonWidget(root:GetWidget('b')):GetWidget('')");
    Settle();
    EXPECT_EQ("still there", Gone("part:GetId()"));
    root->GetWidget("b")->LoadTemplate(*loader.GetTemplate("push"));  // what a reload does
    Settle();
    EXPECT_NE(Gone("part:GetId()").find("CLabelWidget: the object no longer exists"), std::string::npos)
        << Gone("part:GetId()");
    EXPECT_EQ("still there", Gone("root:GetWidget('b'):GetId()"));
}

// ---- adoption: one owner, shared or refused, never lost ----

TEST_F(ScriptReferences, AnActionOrEmitterAdoptedTwiceIsSharedByItsOwners) {
    Run("a = CRotateAction(1) e = CLuaEmitter(nil, 'f', 10)\n"
        "n1 = CParticleNode(e, true) n2 = CParticleNode(e, true) n1:AddAction(a) n2:AddAction(a)\n"
        "n1 = nil");
    Settle();
    EXPECT_EQ("still there", Gone("a:OnceActionTime(1)"));
    EXPECT_EQ("still there", Gone("e:Start()"));
    Run("n2 = nil");
    Settle();
    EXPECT_NE(Gone("a:OnceActionTime(1)").find("CRotateAction: the object no longer exists"), std::string::npos);
    EXPECT_NE(Gone("e:Start()").find("CLuaEmitter: the object no longer exists"), std::string::npos);
}

TEST_F(ScriptReferences, ARefusedObjectStaysTheScripts) {
    Run("p = CParticleNode() c = CParticleNode() p:InsertParticle(c)\n"
        "c:InsertParticle(p) p:InsertParticle(p)\n"  // a loop: both refused
        "agent = CSexyWidgetAgent(nil) refused = tostring((pcall(root.AddWidget, root, agent)))\n"
        "w = CBaseWidget('w', 1) root:AddWidget(w) twice = tostring((pcall(root.AddWidget, root, w)))");
    Settle();
    EXPECT_EQ("false", lua_test::GlobalString(machine, "refused"));
    EXPECT_EQ("false", lua_test::GlobalString(machine, "twice"));
    EXPECT_EQ("still there", Gone("p:GetParticleNumber() + c:GetParticleNumber()"));
    EXPECT_EQ("still there", Gone("agent:GetId()"));
    EXPECT_EQ("still there", Gone("w:GetId()"));
    Run("n = p:GetParticleNumber() + c:GetParticleNumber()");
    EXPECT_EQ(1, lua_test::GlobalNumber(machine, "n"));
    EXPECT_EQ(1u, root->GetChildren().size());
}

TEST_F(ScriptReferences, AdoptedObjectsSurviveAFullCollection) {
    Run("do local pw = CParticleWidget('fx', 1) local n = CParticleNode() n:SetLifetime(70)\n"
        "  n:AddAction(CRotateAction(1)) pw:AddParticleNode(n) root:AddWidget(pw) end");
    Settle();
    Run("n = ConvertToCParticleWidget(root:GetWidget('fx')):GetParticleNode(0):GetLifetime()");
    EXPECT_EQ(70, lua_test::GlobalNumber(machine, "n"));
}

// A call keeps its arguments alive: a window closing itself from its own
// method, its last owner the parent, is not freed under the call.
TEST_F(ScriptReferences, AWindowThatClosesItselfLivesUntilTheCallReturns) {
    Run("do local win = CBaseWindow(CImage('PIC'), 'win', 2) root:AddWidget(win) end");
    Settle();
    Run("w = root:GetWidget('win') ConvertToCBaseWindow(w):Close()");
    Settle();
    EXPECT_NE(Gone("w:GetId()").find("CBaseWindow: the object no longer exists"), std::string::npos);
}

}  // namespace
