// The loader, templates, images, fonts and the resource manager as scripts
// see them, registered the way the application registers the toolkit.

#include <gtest/gtest.h>

#include <luabind/luabind.hpp>

#include <string>

#include "../lua/LuaTestSupport.h"
#include "GuiTestResources.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "platform/Font.h"
#include "support/TempDir.h"

namespace {

using kv::lua::CLua;
using lua_test::GlobalNumber;
using lua_test::GlobalString;
using lua_test::GlobalType;

class ToolkitScriptTest : public lua_test::LuaTest {
protected:
    void SetUp() override {
        lua_test::LuaTest::SetUp();
        kv::gui::RegisterToolkitLuaBindings(mMachine);
        mPath = mDir.Write("templates.xml",
                           "<templates>\n"
                           "  <base font=\"FONT_BIG\"><a/><b/></base>\n"
                           "  <Dialog Inherite=\"base\" Caption=\"Hello\"><own/></Dialog>\n"
                           "</templates>\n");
        luabind::globals(mMachine.GetState())["path"] = mPath;
        luabind::globals(mMachine.GetState())["missing_path"] = mDir / "missing.xml";
    }
    // Runs a chunk that must not fail.
    void Run(const std::string& code) {
        ASSERT_TRUE(mMachine.DoString(code)) << code;
        EXPECT_TRUE(Boxes().empty());
    }
    std::string Bool(const char* name) { return GlobalString(mMachine, name); }

    testing_support::TempDir mDir;
    std::string mPath;
    CLua mMachine{"toolkit script test"};
};

TEST_F(ToolkitScriptTest, TheClassesAreGlobalsOfTheMachine) {
    for (const char* name : {"CTemplate", "CChildIterator", "CLoader", "CImage", "SexyFont", "CFont",
                             "SexyResourceManager"})
        EXPECT_EQ("userdata", GlobalType(mMachine, name)) << name;
    // Templates and iterators come only from loaders.
    Run("t_ok = tostring(pcall(CTemplate))\n"
        "i_ok = tostring(pcall(CChildIterator))");
    EXPECT_EQ("false", Bool("t_ok"));
    EXPECT_EQ("false", Bool("i_ok"));
}

TEST_F(ToolkitScriptTest, ScriptsLoadTemplatesAndReadThemThroughInheritance) {
    Run("loader = CLoader(false)\n"
        "loader:LoadFile(path)\n"
        "t = loader:GetTemplate('dialog')\n"
        "name = t:Name()\n"
        "caption = t:GetAttribute('caption')\n"
        "font = t:GetAttribute('font')\n"          // only the parent has it
        "absent = '[' .. t:GetAttribute('absent') .. ']'\n"
        "is_font = tostring(t:IsAttribute('font'))\n"
        "is_absent = tostring(t:IsAttribute('absent'))\n"
        "unknown = tostring(loader:GetTemplate('nothing'))\n"
        "names = ''\n"
        "local it = t:GetFirstChild()\n"
        "while it:Get() do names = names .. it:Get():Name() .. ','; it:Next() end\n"
        "loader:UpdateFileChanges()\n");
    EXPECT_EQ("dialog", GlobalString(mMachine, "name"));
    EXPECT_EQ("Hello", GlobalString(mMachine, "caption"));
    EXPECT_EQ("FONT_BIG", GlobalString(mMachine, "font"));
    EXPECT_EQ("[]", GlobalString(mMachine, "absent"));
    EXPECT_EQ("true", Bool("is_font"));
    EXPECT_EQ("false", Bool("is_absent"));
    EXPECT_EQ("nil", GlobalString(mMachine, "unknown"));
    EXPECT_EQ("own,a,b,", GlobalString(mMachine, "names"));
}

TEST_F(ToolkitScriptTest, LoadFailuresBecomeLuaErrors) {
    Run("local loader = CLoader(true)\n"
        "ok, message = pcall(function() loader:LoadFile(missing_path) end)\n"
        "ok = tostring(ok)\n"
        "message = tostring(message)");
    EXPECT_EQ("false", Bool("ok"));
    EXPECT_NE(std::string::npos, GlobalString(mMachine, "message").find("Cannot load file: "))
        << GlobalString(mMachine, "message");
}

// A template or iterator a script holds keeps its loader alive.
TEST_F(ToolkitScriptTest, ATemplateOutlivesTheScriptsLastReferenceToItsLoader) {
    Run("do\n"
        "  local loader = CLoader(false)\n"
        "  loader:LoadFile(path)\n"
        "  kept = loader:GetTemplate('dialog')\n"
        "  kept_iterator = CLoader(false)\n"
        "  kept_iterator:LoadFile(path)\n"
        "  kept_iterator = kept_iterator:GetTemplate('base'):GetFirstChild()\n"
        "end\n"
        "collectgarbage() collectgarbage()\n"
        "font = kept:GetAttribute('font')\n"
        "first = kept_iterator:Get():Name()\n"
        "kept = nil kept_iterator = nil\n"
        "collectgarbage() collectgarbage()");
    EXPECT_EQ("FONT_BIG", GlobalString(mMachine, "font"));
    EXPECT_EQ("a", GlobalString(mMachine, "first"));
}

// A reload replaces the loader's templates; what a script holds keeps the
// definition it took: the template itself and the chain an iterator walks.
TEST_F(ToolkitScriptTest, ATemplateAndAnIteratorHeldAcrossAReloadKeepTheirDefinitions) {
    Run("loader = CLoader(false)\n"
        "loader:LoadFile(path)\n"
        "kept = loader:GetTemplate('dialog')\n"
        "kept_child = kept:GetFirstChild():Get()\n"
        "kept_iterator = kept:GetFirstChild()\n"
        "kept_iterator:Next()\n");   // at "a", the first inherited child
    mDir.Write("templates.xml",
               "<templates>\n"
               "  <base font=\"FONT_NEW\"><x/></base>\n"
               "  <Dialog Inherite=\"base\" Caption=\"Bye\"><mine/></Dialog>\n"
               "</templates>\n");
    Run("loader:LoadFile(path)\n"
        "collectgarbage() collectgarbage()\n"
        "caption = kept:GetAttribute('caption')\n"
        "child = kept_child:Name()\n"
        "names = ''\n"
        "while kept_iterator:Get() do names = names .. kept_iterator:Get():Name() .. ','; kept_iterator:Next() end\n"
        "again = ''\n"
        "local it = kept:GetFirstChild()\n"
        "while it:Get() do again = again .. it:Get():Name() .. ','; it:Next() end\n"
        "now = loader:GetTemplate('dialog'):GetAttribute('caption')\n"
        "inherited = kept:GetAttribute('font')\n"
        "kept = nil kept_child = nil kept_iterator = nil\n"
        "collectgarbage() collectgarbage()");
    EXPECT_EQ("Hello", GlobalString(mMachine, "caption"));
    EXPECT_EQ("own", GlobalString(mMachine, "child"));
    EXPECT_EQ("a,b,", GlobalString(mMachine, "names")) << "the old chain, where it stood";
    EXPECT_EQ("Bye", GlobalString(mMachine, "now"));
    // Inheritance is looked up by name, so the held template now finds the
    // new parent, both for its attributes and for a new walk.
    EXPECT_EQ("FONT_NEW", GlobalString(mMachine, "inherited"));
    EXPECT_EQ("own,x,", GlobalString(mMachine, "again"));
}

TEST_F(ToolkitScriptTest, ImagesByIdWithTheirConstantsAndSettings) {
    auto strip = gui_test::MakeStrip(4, 25, 30, {0xFFFF0000});
    gui_test::Resources resources({{"IMAGE_STRIP", strip.get(), "cols=\"4\" anim=\"loop\" delay=\"100\""},
                                   {"IMAGE_PLAIN", strip.get(), ""}});
    Run("constants = CImage.backward_animation .. CImage.mirrored .. CImage.stop_animation ..\n"
        "            CImage.box_image .. CImage.center_pos\n"
        "img = CImage('IMAGE_STRIP')\n"
        "id = img:GetImageId()\n"
        "animated = tostring(img:IsAnimated())\n"
        "frames = img:GetFrameCount()\n"
        "img:SetFlags(CImage.center_pos + CImage.mirrored)\n"
        "img:AddFlags(CImage.box_image)\n"
        "img:RemFlags(CImage.mirrored)\n"
        "flags = img:GetFlags()\n"
        "img:PlayAnimationTimes(2)\n"
        "animating = tostring(img:IsAnimating())\n"
        "img:SetTime(250)\n"
        "time = img:GetTime()\n"
        "frame = img:GetCurrentFrame()\n"
        "img:SetScale(2) scale = img:GetScale()\n"
        "img:SetAngle(0.5) angle = img:GetAngle()\n"
        "img:SetCenterPos(1, 2)\n"
        "img:Resize(10, 20)\n"
        "img:RandomizeTime()\n"
        "img:SetImage('IMAGE_PLAIN')\n"
        "plain = img:GetImageId() .. ' ' .. tostring(img:IsAnimated())");
    EXPECT_EQ("124816", GlobalString(mMachine, "constants"));
    EXPECT_EQ("IMAGE_STRIP", GlobalString(mMachine, "id"));
    EXPECT_EQ("true", Bool("animated"));
    EXPECT_EQ(4, GlobalNumber(mMachine, "frames"));
    EXPECT_EQ(24, GlobalNumber(mMachine, "flags"));
    EXPECT_EQ("true", Bool("animating"));
    EXPECT_EQ(250, GlobalNumber(mMachine, "time"));
    EXPECT_EQ(2, GlobalNumber(mMachine, "frame"));
    EXPECT_EQ(2, GlobalNumber(mMachine, "scale"));
    EXPECT_EQ(0.5, GlobalNumber(mMachine, "angle"));
    EXPECT_EQ("IMAGE_PLAIN false", GlobalString(mMachine, "plain"));
}

TEST_F(ToolkitScriptTest, AnImageOrFontByIdWithoutTheResourceManagerIsALuaError) {
    ASSERT_EQ(nullptr, kv::gui::g_ResourceManager);
    Run("image_ok, image_error = pcall(CImage, 'IMAGE_X')\n"
        "font_ok, font_error = pcall(CFont, 'FONT_X')\n"
        "image_ok = tostring(image_ok) font_ok = tostring(font_ok)\n"
        "image_error = tostring(image_error) font_error = tostring(font_error)");
    EXPECT_EQ("false", Bool("image_ok"));
    EXPECT_EQ("false", Bool("font_ok"));
    EXPECT_NE(std::string::npos, GlobalString(mMachine, "image_error").find("g_ResourceManager"));
    EXPECT_NE(std::string::npos, GlobalString(mMachine, "font_error").find("g_ResourceManager"));
}

TEST_F(ToolkitScriptTest, FontsAndTheResourceManager) {
    gui_test::Resources resources({}, true);
    Sexy::Font* font = resources.Manager().GetFont("FONT_TEST");
    ASSERT_NE(nullptr, font);
    luabind::globals(mMachine.GetState())["rm"] = &resources.Manager();
    Run("local f = CFont('FONT_TEST'):GetFont()\n"
        "height = f:GetHeight()\n"
        "width = f:StringWidth('AVA Wo')\n"
        "char = f:CharWidth(65)\n"
        "kern = f:CharWidthKern(86, 65)\n"
        "no_font = tostring(CFont('FONT_NONE'):GetFont())\n"
        "same = tostring(rm:GetFont('FONT_TEST'):GetHeight() == height)\n"
        "unknown = tostring(rm:GetFont('FONT_NONE'))\n"
        "loaded = tostring(rm:LoadResources('Test'))\n"
        "no_group = tostring(rm:LoadResources('Nope'))\n"
        "parsed = tostring(rm:ParseResourcesFile(missing_path))");
    EXPECT_EQ(font->GetHeight(), GlobalNumber(mMachine, "height"));
    EXPECT_EQ(font->StringWidth("AVA Wo"), GlobalNumber(mMachine, "width"));
    EXPECT_EQ(font->CharWidth('A'), GlobalNumber(mMachine, "char"));
    EXPECT_EQ(font->CharWidthKern('V', 'A'), GlobalNumber(mMachine, "kern"));
    EXPECT_EQ("nil", GlobalString(mMachine, "no_font"));
    EXPECT_EQ("true", Bool("same"));
    EXPECT_EQ("nil", GlobalString(mMachine, "unknown"));
    EXPECT_EQ("true", Bool("loaded"));
    EXPECT_EQ("false", Bool("no_group"));
    EXPECT_EQ("false", Bool("parsed"));
}

}  // namespace
