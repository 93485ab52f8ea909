#include "game/app/CConstantsRegistry_lua.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <string>

#include "framework/gui/ValueTypes_lua.h"
#include "framework/lua/CLua.h"
#include "game/app/CConstantsRegistry.h"
#include "platform/ScopedWorkingFolder.h"
#include "support/LuaChunk.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class ConstantsRegistryLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = mMachine.GetState();
        luabind::module(L)[kv::gui::LuaBindCColor(), tg::LuaBindLoadConstants(), tg::LuaBindConstantsGetters()];
    }

    std::string Run(const std::string& chunk) { return testing_support::RunChunk(L, chunk); }
    std::string Global(const char* name) { return testing_support::GlobalText(L, name); }

    ScopedWorkingFolder mFolder;
    kv::lua::CLua mMachine{"", false};
    lua_State* L = nullptr;
};

TEST_F(ConstantsRegistryLuaTest, ScriptsLoadAndReadConstants) {
    mFolder.Dir().Write("properties/lua_constants.xml",
                        "<data>"
                        "<constant group='lua_test' name='colour' value='128 255 0 0'/>"
                        "<constant group='lua_test' name='speed' value='2.5'/>"
                        "<constant group='lua_test' name='word' value='abc'/>"
                        "<constant group='lua_test' name='huge' value='1e300'/>"
                        "</data>");
    ASSERT_EQ(Run("load_constants('properties\\\\lua_constants.xml')\n"
                  "c = get_color('lua_test', 'colour')\n"
                  "a, r, g, b = c.mAlpha, c.mRed, c.mGreen, c.mBlue\n"
                  "speed = get_number('lua_test', 'speed')\n"
                  "word = get_number('lua_test', 'word')\n"
                  "word_text = get_string('lua_test', 'word')\n"
                  "huge = tostring(get_number('lua_test', 'huge') == math.huge)\n"),
              "");
    EXPECT_EQ(Global("a"), "128");
    EXPECT_EQ(Global("r"), "255");
    EXPECT_EQ(Global("g"), "0");
    EXPECT_EQ(Global("b"), "0");
    EXPECT_EQ(Global("speed"), "2.5");
    EXPECT_EQ(Global("word"), "0");
    EXPECT_EQ(Global("word_text"), "abc");
    EXPECT_EQ(Global("huge"), "true");
}

TEST_F(ConstantsRegistryLuaTest, AbsentConstantsReadAsZeroEmptyAndOpaqueBlackAndAreCreated) {
    ASSERT_EQ(Run("n = get_number('lua_absent', 'n')\n"
                  "s = '[' .. get_string('lua_absent', 'n') .. ']'\n"
                  "c = get_color('lua_absent_colour', 'c')\n"
                  "a, r, g, b = c.mAlpha, c.mRed, c.mGreen, c.mBlue\n"),
              "");
    EXPECT_EQ(Global("n"), "0");
    EXPECT_EQ(Global("s"), "[]");
    EXPECT_EQ(Global("a"), "255");
    EXPECT_EQ(Global("r"), "0");
    EXPECT_EQ(Global("g"), "0");
    EXPECT_EQ(Global("b"), "0");
    EXPECT_EQ(tg::constants_registry().GetGroup("lua_absent"), (tg::CConstantsRegistry::Group{{"n", ""}}));
    EXPECT_EQ(tg::constants_registry().GetGroup("lua_absent_colour"), (tg::CConstantsRegistry::Group{{"c", ""}}));
}

TEST_F(ConstantsRegistryLuaTest, AnUnloadableFilePrintsOneLineAndIsNoLuaError) {
    CaptureStdout();
    EXPECT_EQ(Run("load_constants('properties\\\\none.xml')"), "");
    EXPECT_EQ(GetCapturedStdout(),
              "constants: file \"properties\\none.xml\" not loaded: Unable to load XML document into the parser\n");
}

TEST_F(ConstantsRegistryLuaTest, WrongArgumentsAreLuaErrors) {
    EXPECT_NE(Run("get_number('only_group')"), "");
    EXPECT_NE(Run("get_string({}, 'x')"), "");
    EXPECT_NE(Run("load_constants()"), "");
    EXPECT_EQ(Run("x = get_string('lua_args', 'x')"), "");
}

}  // namespace
