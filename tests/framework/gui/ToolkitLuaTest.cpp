// The value types, the widget manager handle and the movie widgets as
// scripts see them.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>

#include "ControlsTestSupport.h"
#include "FlashTestSupport.h"
#include "WidgetTestSupport.h"
#include "framework/gui/CFlashHintWidget.h"
#include "framework/gui/CFlashWidget.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaTestSupport.h"
#include "platform/FlashWidget.h"
#include "platform/MessageBox.h"
#include "platform/WidgetManager.h"

using kv::gui::CFlashHintWidget;
using kv::gui::CFlashWidget;
using kv::lua::CLua;
using lua_test::GlobalString;

namespace {

class ToolkitLuaTest : public controls_test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        platform::ClearMessageBoxLog();
        kv::gui::RegisterToolkitLuaBindings(machine);
        ASSERT_TRUE(machine.DoString("function set(name, value) _G[name] = value end"));
        CLua::Call(machine, "set", "root", static_cast<kv::gui::CWidgetComposition*>(root.get()));
        CLua::Call(machine, "set", "machine", &machine);
        CLua::Call(machine, "set", "hint_movie", movies.Movie("hint"));
        CLua::Call(machine, "set", "empty_movie", movies.Movie("empty"));
    }
    void TearDown() override {
        platform::ClearMessageBoxLog();
        ControlsTest::TearDown();
    }

    void Run(const std::string& code) {
        ASSERT_TRUE(machine.DoString(code)) << code;
        ASSERT_TRUE(platform::GetMessageBoxLog().empty()) << platform::GetMessageBoxLog().front().text;
    }
    std::string Global(const char* name) { return GlobalString(machine, name); }

    flash_test::Movies movies;
    CLua machine{"toolkit lua test"};
    boost::shared_ptr<widget_test::CProbeComposition> root = widget_test::Composition("root", 1);
};

TEST_F(ToolkitLuaTest, ValueTypesAsScriptsMakeAndCompareThem) {
    Run("local function s(...) local t = {} for i, v in ipairs({...}) do t[i] = tostring(v) end "
        "return table.concat(t, ' ') end\n"
        "local c = CColor(1, 2, 3)\n"
        "color_default_alpha = s(c.mRed, c.mGreen, c.mBlue, c.mAlpha)\n"
        "color_equal = s(c == CColor(1, 2, 3, 255), c == CColor(1, 2, 3, 254), c ~= CColor(0, 2, 3),\n"
        "  CColor(9, 8, 7, 6) == CColor(9, 8, 7, 6))\n"
        "c.mAlpha = 254 c.mRed = -5\n"
        "color_written = s(c.mRed, c.mAlpha, c == CColor(-5, 2, 3, 254))\n"
        "color_no_default = s(pcall(CColor))\n"
        "local r, f = CRect(), CFRect()\n"
        "rect_zero = s(r.mX, r.mY, r.mWidth, r.mHeight, f.mX, f.mY, f.mWidth, f.mHeight)\n"
        "r = CRect(1, 2, 3, 4) f = CFRect(0.5, -1.25, 3, 4.75)\n"
        "rect_args = s(r.mX, r.mY, r.mWidth, r.mHeight, f.mX, f.mY, f.mWidth, f.mHeight)\n"
        "r.mWidth = 30 f.mHeight = 0.125\n"
        "rect_written = s(r.mWidth, f.mHeight)\n"
        "local i = CIntInsets(1, 2, 3, 4)\n"
        "insets = s(i.left, i.top, i.right, i.bottom)\n"
        "i.top = 20\n"
        "insets_written = s(i.left, i.top, i.right, i.bottom)\n"
        "insets_no_default = s(pcall(CIntInsets))\n");
    EXPECT_EQ("1 2 3 255", Global("color_default_alpha"));
    EXPECT_EQ("true false true true", Global("color_equal"));
    EXPECT_EQ("-5 254 true", Global("color_written"));
    EXPECT_EQ("false", Global("color_no_default").substr(0, 5));
    EXPECT_EQ("0 0 0 0 0 0 0 0", Global("rect_zero"));
    EXPECT_EQ("1 2 3 4 0.5 -1.25 3 4.75", Global("rect_args"));
    EXPECT_EQ("30 0.125", Global("rect_written"));
    EXPECT_EQ("1 2 3 4", Global("insets"));
    EXPECT_EQ("1 20 3 4", Global("insets_written"));
    EXPECT_EQ("false", Global("insets_no_default").substr(0, 5));
}

TEST_F(ToolkitLuaTest, ValueTypesCrossByCopy) {
    auto w = widget_test::Probe("w", 1);
    w->MoveTo(10, 20);
    w->Resize(30, 40);
    root->AddWidget(w);
    Run("local r = root:GetWidget('w'):GetRect()\n"
        "r.mX = 99\n"
        "again = root:GetWidget('w'):GetRect().mX\n"
        "local img = CImage('PIC')\n"
        "local c = img:GetColor() c.mRed = 1\n"
        "image_color = img:GetColor().mRed\n"
        "img:SetColor(c)\n"
        "image_set = img:GetColor().mRed\n"
        "local src = CRect(1, 2, 3, 4) img:SetSourceRect(src) src.mX = 50\n"
        "source = img:GetSourceRect().mX\n");
    EXPECT_EQ(10, w->GetRect().mX);
    EXPECT_EQ("10", Global("again"));
    EXPECT_EQ("255", Global("image_color"));
    EXPECT_EQ("1", Global("image_set"));
    EXPECT_EQ("1", Global("source"));
}

TEST_F(ToolkitLuaTest, TheWidgetManagerIsAnOpaqueHandle) {
    Sexy::WidgetManager manager;
    CLua::Call(machine, "set", "manager", &manager);
    Run("kind = type(SexyWidgetManager)\n"
        "made = tostring(pcall(SexyWidgetManager))\n"
        "local agent = CSexyWidgetAgent(manager)\n"
        "attached = tostring(agent ~= nil)\n");
    EXPECT_EQ("userdata", Global("kind"));
    EXPECT_EQ("false", Global("made")) << "scripts only receive managers";
    EXPECT_EQ("true", Global("attached"));
}

TEST_F(ToolkitLuaTest, MovieWidgetsFromAScript) {
    Run("local f = CFlashWidget(hint_movie, 'movie', 2)\n"
        "before = f:GetRect().mWidth .. 'x' .. f:GetRect().mHeight\n"
        "f:PlayFlash(hint_movie, true)\n"
        "after = f:GetRect().mWidth .. 'x' .. f:GetRect().mHeight\n"
        "f:PlayFlash(empty_movie, false)\n"
        "kept = f:GetRect().mWidth .. 'x' .. f:GetRect().mHeight\n"
        "root:AddWidget(f)\n"
        "local h = CFlashHintWidget(CImage('WIDE'), CImage('PIC'), CImage('BOX'), hint_movie, machine, 'hint', 3)\n"
        "h:SetInsets(CIntInsets(1, 2, 3, 4))\n"
        "h:SetArrowOffset(5)\n"
        "h:PointHintTo(300, 400)\n"
        "h:SetActionHandler('on_pic', 'pic', 'pressed')\n"
        "root:AddWidget(h)\n"
        "h:PlayFlash(hint_movie)\n"
        "hint_type = h:GetTypeId() .. ' ' .. h:GetRect().mWidth .. 'x' .. h:GetRect().mHeight\n"
        "f = nil h = nil collectgarbage('collect')\n"
        "local w = root:GetWidget('movie')\n"
        "casts = table.concat({tostring(ConvertToCFlashWidget(w) ~= nil),\n"
        "  tostring(ConvertToCFlashHintWidget(w)), tostring(ConvertToCFlashWidget(nil)),\n"
        "  tostring(ConvertToCFlashHintWidget(root:GetWidget('hint')) ~= nil),\n"
        "  tostring(ConvertToCLuaWindow(root:GetWidget('hint')) ~= nil),\n"
        "  tostring(ConvertToCFlashWidget(root:GetWidget('hint')))}, ' ')\n"
        "ConvertToCFlashWidget(w):PlayFlash(hint_movie, true)\n");
    EXPECT_EQ("0x0", Global("before"));
    EXPECT_EQ("240x96", Global("after"));
    EXPECT_EQ("240x96", Global("kept"));
    EXPECT_EQ("CFlashHintWidget 244x102", Global("hint_type"));
    EXPECT_EQ("true nil nil true true nil", Global("casts"));

    auto flash = boost::dynamic_pointer_cast<CFlashWidget>(root->GetWidget("movie"));
    ASSERT_TRUE(flash) << "adopted: it survived the collection";
    EXPECT_EQ(movies.Movie("hint"), flash->GetMovie());
    auto hint = boost::dynamic_pointer_cast<CFlashHintWidget>(root->GetWidget("hint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(kv::gui::CInsets<int>(1, 2, 3, 4), hint->GetInsets()) << "left, top, right, bottom";
    EXPECT_EQ(5, hint->GetArrowOffset());
    EXPECT_EQ(Sexy::SexyVector2(300, 400), hint->GetPoint());
    EXPECT_EQ(&machine, hint->GetLua());
    EXPECT_EQ(1u, hint->GetActionHandlers().count("pressed"));
}

TEST_F(ToolkitLuaTest, AHintFromATemplateInAScript) {
    Template("<flash_hint_widget id=\"tip\" back=\"WIDE\" up_arrow=\"PIC\" insets=\"2 2 2 2\" flash=\"" +
                 movies.Movie("hint") + "\"/>",
             "flash_hint_widget");
    CLua::Call(machine, "set", "loader", &mLoader);
    Run("local h = CFlashHintWidget(loader:GetTemplate('flash_hint_widget'))\n"
        "tip = h:GetId() .. ' ' .. h:GetRect().mWidth .. 'x' .. h:GetRect().mHeight\n"
        "local f = CFlashWidget(loader:GetTemplate('flash_hint_widget'))\n"
        "flash = f:GetRect().mWidth .. 'x' .. f:GetRect().mHeight\n");
    EXPECT_EQ("tip 244x100", Global("tip"));
    EXPECT_EQ("240x96", Global("flash")) << "a movie widget reads the same \"flash\" attribute";
}

}  // namespace
