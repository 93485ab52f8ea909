#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>

#include "ControlsTestSupport.h"
#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CCheckboxWidget.h"
#include "framework/gui/CHyperlinkWidget.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/data/CStringTable.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "platform/MessageBox.h"

using namespace kv::gui;
using kv::lua::CLua;

namespace {

class ControlsLuaTest : public controls_test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The first text made creates the string table, which reports its
        // missing default file; that box is not the script's.
        kv::gui::string_table();
        platform::ClearMessageBoxLog();
        RegisterToolkitLuaBindings(machine);
    }
    void TearDown() override {
        platform::ClearMessageBoxLog();
        ControlsTest::TearDown();
    }
    std::string Eval(const std::string& expression) {
        EXPECT_TRUE(machine.DoString("result = tostring(" + expression + ")")) << expression;
        return lua_test::GlobalString(machine, "result");
    }
    CLua machine{"controls lua test"};
};

TEST_F(ControlsLuaTest, TheClassConstantsAreMembersOfTheClassTables) {
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"CButtonWidget.normal", "0"},         {"CButtonWidget.over", "1"},
        {"CButtonWidget.pressed", "2"},        {"CButtonWidget.disabled", "3"},
        {"CButtonWidget.state_count", "4"},    {"CLabelWidget.wrap_text", "1"},
        {"CLabelWidget.fit_size", "2"},        {"CLabelWidget.single_line", "4"},
        {"(pcall(function() return CLabelWidget.underline end))", "false"},     {"CCheckboxWidget.pos_left", "0"},
        {"CCheckboxWidget.pos_right", "1"},    {"CCheckboxWidget.pos_top", "2"},
        {"CCheckboxWidget.pos_bottom", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, Eval(c.expression)) << c.expression;
}

TEST_F(ControlsLuaTest, ScriptsBuildAndDriveEveryControl) {
    ASSERT_TRUE(machine.DoString(
        "font = CFont('FONT_TEST')\n"
        "picture = CImageWidget('WIDE', 'picture', 1)\n"
        "picture2 = CImageWidget(CImage('PIC'), 'picture2', 1)\n"
        "picture:SetImage('PIC')\n"
        "picture2:SetImage(CImage('WIDE'))\n"
        "picture:GetImage():SetAngle(2)\n"
        "label = CLabelWidget(font, 'one\\ntwo', CLabelWidget.single_line, 'label', 1)\n"
        "label:AddFlags(8) label:RemFlags(CLabelWidget.single_line)\n"
        "label:SetJustification(1)\n"
        "button = CButtonWidget(CImage('STRIP'), font, 'Go', 'button', 1)\n"
        "button:DisableButton(true)\n"
        "button:SetText('Go on', 2)\n"
        "link = CHyperlinkWidget(font, 'Visit', 'link', 1)\n"
        "link:SetJustification(0)\n"
        "box = CCheckboxWidget(CImage('BOX'), font, 'Sound', 'box', 1)\n"
        "box:Check(true) box:SetLabelPos(CCheckboxWidget.pos_top) box:SetLabelDistance(3)\n"));
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"picture:GetImage():GetImageId()", "PIC"},
        {"picture:GetImage():GetAngle()", "2"},
        {"picture2:GetImage():GetImageId()", "WIDE"},
        {"label:GetText()", "one"},
        {"label:GetFlags()", "8"},
        {"label:GetJustification()", "1"},
        {"button:GetState()", "3"},
        {"link:GetJustification()", "0"},
        {"box:IsChecked()", "true"},
        {"picture:GetTypeId() .. label:GetTypeId() .. button:GetTypeId()", "CImageWidgetCLabelWidgetCButtonWidget"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, Eval(c.expression)) << c.expression;
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

TEST_F(ControlsLuaTest, TheCastsGiveTheControlOrNil) {
    auto root = boost::make_shared<CWidgetComposition>("root", 1);
    root->AddWidget(boost::make_shared<CImageWidget>("PIC", "picture", 1));
    root->AddWidget(boost::make_shared<CLabelWidget>(CFont("FONT_TEST"), "t", 0, "label", 1));
    root->AddWidget(boost::make_shared<CButtonWidget>(CImage("STRIP"), CFont("FONT_TEST"), "b", "button", 1));
    root->AddWidget(boost::make_shared<CCheckboxWidget>(CImage("BOX"), CFont("FONT_TEST"), "c", "box", 1));
    CLua::Call(machine, "print", "");  // the machine is up
    luabind::globals(machine.GetState())["root"] = root.get();
    struct Case {
        const char* cast;
        const char* id;
        bool found;
    } cases[] = {
        {"ConvertToCImageWidget", "picture", true},  {"ConvertToCImageWidget", "label", false},
        {"ConvertToCLabelWidget", "label", true},    {"ConvertToCLabelWidget", "button", false},
        {"ConvertToCButtonWidget", "button", true},  {"ConvertToCButtonWidget", "label", false},
        {"ConvertToCCheckboxWidget", "box", true},   {"ConvertToCCheckboxWidget", "button", false},
        {"ConvertToCLabelWidget", "nothing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cast) + " " + c.id);
        EXPECT_EQ(c.found ? c.id : "nil",
                  Eval(std::string("(function() local w = ") + c.cast + "(root:GetWidget('" + c.id +
                       "')) return w and w:GetId() or nil end)()"));
    }
    // The check box's caption has no class of its own: it is a label.
    EXPECT_EQ("CLabelWidget", Eval("ConvertToCLabelWidget(root:GetWidget('')):GetTypeId()"));
}

TEST_F(ControlsLuaTest, AddWidgetAdoptsAControlTheScriptMade) {
    auto root = boost::make_shared<CWidgetComposition>("root", 1);
    luabind::globals(machine.GetState())["root"] = root.get();
    ASSERT_TRUE(machine.DoString(
        "root:AddWidget(CCheckboxWidget(CImage('BOX'), CFont('FONT_TEST'), 'Sound', 'box', 2))\n"
        "root:AddWidget(CHyperlinkWidget(CFont('FONT_TEST'), 'Visit', 'link', 2))\n"
        "collectgarbage() collectgarbage()\n"));
    EXPECT_EQ(3u, root->GetChildren().size()) << "the box, its caption and the link";
    auto box = boost::dynamic_pointer_cast<CCheckboxWidget>(root->GetWidget("box"));
    ASSERT_TRUE(box);
    EXPECT_EQ(root.get(), box->GetLabel()->GetParent());
    EXPECT_EQ("true", Eval("ConvertToCCheckboxWidget(root:GetWidget('box')) ~= nil"));
}

}  // namespace
