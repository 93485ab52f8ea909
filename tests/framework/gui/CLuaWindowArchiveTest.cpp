#include <gtest/gtest.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "WidgetTestSupport.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CLuaWindow.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "support/TempDir.h"

using kv::gui::CBaseWidget;
using kv::gui::CBaseWindow;
using kv::gui::CImage;
using kv::gui::CLoader;
using kv::gui::CLuaWindow;
using kv::gui::CSexyWidgetAgent;
using kv::lua::CLua;
using testing_support::TempDir;

namespace {

// The trees under test have an agent at the root.
const auto Save = widget_test::Save<CSexyWidgetAgent>;
const auto Load = widget_test::Load<CSexyWidgetAgent>;

class LuaWindowArchiveTest : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        kv::gui::RegisterToolkitLuaBindings(machine);
        ASSERT_TRUE(machine.DoString(
            "calls = {}\n"
            "local function handler(name)\n"
            "  return function(window, action, source)\n"
            "    calls[#calls + 1] = name .. ':' .. action .. ':' .. (source and source:GetId() or 'nil')\n"
            "  end\n"
            "end\n"
            "on_ok = handler('on_ok') on_other = handler('on_other') gen = handler('gen')\n"
            "function upd(window, dt) calls[#calls + 1] = 'upd:' .. dt end\n"
            "function key(window, k, mods) calls[#calls + 1] = 'key:' .. k end\n"));
        mLoader.LoadFile(mDir.Write(
            "dialog.xml",
            "<templates>\n"
            "<dialog id=\"dlg\" lua=\"archive machine\" update=\"upd\" generic_handler=\"gen\"\n"
            "        on_key_handler=\"key\" moveable=\"0\" width=\"50\" height=\"40\">\n"
            "  <handler action=\"pressed\" widget_id=\"ok\" function=\"on_ok\"/>\n"
            "  <handler action=\"pressed\" widget_id=\"other\" function=\"on_other\"/>\n"
            "</dialog>\n"
            "</templates>\n"));
    }

    std::string Calls() {
        EXPECT_TRUE(machine.DoString("joined = table.concat(calls, ' ') calls = {}"));
        return lua_test::GlobalString(machine, "joined");
    }

    // The agent with the dialog (and its child "ok") and a plain window
    // "drag" caught in the middle of a drag.
    boost::shared_ptr<CSexyWidgetAgent> MakeTree(CLua* lua) {
        auto root = boost::make_shared<CSexyWidgetAgent>(nullptr);
        auto dialog = boost::make_shared<CLuaWindow>(mLoader.GetTemplate("dialog"), lua);
        dialog->SetLua(lua);
        dialog->AddWidget(boost::make_shared<CBaseWidget>("ok", 3));
        dialog->ReturnResult(5);
        root->AddWidget(dialog);
        auto drag = boost::make_shared<CBaseWindow>(CImage(), "drag", 2);
        drag->Resize(100, 100);
        drag->MoveTo(10, 10);
        root->AddWidget(drag);
        EXPECT_TRUE(drag->MouseDown(20, 30, 0, 0));
        return root;
    }

    CLua machine{"archive machine"};
    TempDir mDir;
    CLoader mLoader{false};
};

}  // namespace

TEST_F(LuaWindowArchiveTest, ALuaWindowReadsBackWithItsHandlersAndMachine) {
    const boost::shared_ptr<CSexyWidgetAgent> loaded = Load(Save(MakeTree(&machine)));
    Calls();

    auto dialog = boost::dynamic_pointer_cast<CLuaWindow>(loaded->GetWidget("dlg"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(&machine, dialog->GetLua()) << "found again by its id";
    EXPECT_EQ("upd", dialog->GetUpdateHandler());
    EXPECT_EQ("gen", dialog->GetGenericActionHandler());
    EXPECT_EQ("key", dialog->GetKeyHandler());
    const CLuaWindow::HandlerList& pressed = dialog->GetActionHandlers().at("pressed");
    ASSERT_EQ(2u, pressed.size());
    EXPECT_EQ("ok", pressed.front().widgetId);
    EXPECT_EQ("on_ok", pressed.front().function);
    EXPECT_EQ("other", pressed.back().widgetId);
    EXPECT_FALSE(dialog->IsMoveable());
    EXPECT_TRUE(dialog->IsModal());
    EXPECT_EQ(5, dialog->GetResult());
    EXPECT_EQ(Sexy::FRect(0, 0, 50, 40), dialog->GetRect());

    // The background is one object, both child and background.
    const auto& children = dialog->GetChildren();
    ASSERT_TRUE(dialog->GetBackground());
    EXPECT_NE(children.end(), std::find(children.begin(), children.end(),
                                        boost::shared_ptr<CBaseWidget>(dialog->GetBackground())));
    EXPECT_EQ(2u, children.size());
    EXPECT_EQ(dialog.get(), dialog->GetBackground()->GetParent());

    // The restored handlers reach Lua as before.
    dialog->OnAction("pressed", dialog->GetWidget("ok").get());
    dialog->OnAction("over", nullptr);
    dialog->Update(10.0f);
    dialog->KeyDown(32, 0);
    EXPECT_EQ("on_ok:pressed:ok gen:over:nil upd:10 key:32", Calls());

    // The drag goes on from where it began.
    auto drag = boost::dynamic_pointer_cast<CBaseWindow>(loaded->GetWidget("drag"));
    ASSERT_TRUE(drag);
    EXPECT_TRUE(drag->IsDragging());
    EXPECT_TRUE(drag->IsMoveable());
    drag->MouseDrag(110, 120);
    EXPECT_EQ(Sexy::FRect(100, 100, 100, 100), drag->GetRect());
}

TEST_F(LuaWindowArchiveTest, TheMachineIsSavedByIdAndFoundAgainWhenLoading) {
    struct Case {
        const char* name;
        bool ownMachine;      // save with a machine of its own...
        bool destroyBefore;   // ...destroyed before loading
        bool expectMachine;   // the loaded window has that machine again
    };
    const Case cases[] = {
        {"alive", true, false, true},
        {"destroyed", true, true, false},
        {"none", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto own = std::make_unique<CLua>("archive second machine");
        CLua* saved = c.ownMachine ? own.get() : nullptr;
        const std::string bytes = Save(MakeTree(saved));
        if (c.destroyBefore)
            own.reset();
        auto dialog = boost::dynamic_pointer_cast<CLuaWindow>(Load(bytes)->GetWidget("dlg"));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(c.expectMachine ? own.get() : nullptr, dialog->GetLua());
    }
}
