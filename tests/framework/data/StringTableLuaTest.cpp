#include "framework/data/CStringTable_lua.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <string>

#include "framework/data/CStringTable.h"
#include "framework/lua/CLua.h"
#include "support/TempDir.h"
#include "support/LuaChunk.h"

namespace {

using testing_support::TempDir;

class StringTableLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A real machine: its allocator gives luabind's instance records the
        // alignment they need.
        L = mMachine.GetState();
        luabind::module(L)[kv::gui::LuaBindCStringTable()];
    }

    std::string Run(const std::string& chunk) { return testing_support::RunChunk(L, chunk); }
    std::string Global(const char* name) { return testing_support::GlobalText(L, name); }

    kv::lua::CLua mMachine{"", false};
    lua_State* L = nullptr;
    TempDir mDir;
};

TEST_F(StringTableLuaTest, ScriptsReachTheProcessWideTable) {
    kv::gui::string_table().LoadFile(
        mDir.Write("lua.xml", "<data><string id='9201' text='Hello'/><string id='9202' text='Lua'/></data>"));
    ASSERT_EQ(Run("t = string_table()\n"
                  "a = t:GetString(9201)\n"
                  "b = t:FormatByStringsID('$9201, $9202$$')\n"
                  "c = t:GetString(9299)\n"
                  "t:CheckChanges()\n"),
              "");
    EXPECT_EQ(Global("a"), "Hello");
    EXPECT_EQ(Global("b"), "Hello, Lua$");
    EXPECT_EQ(Global("c"), "String \"$9299\" has not found!");

    lua_getglobal(L, "t");
    luabind::object t(luabind::from_stack(L, -1));
    EXPECT_EQ(luabind::object_cast<kv::gui::CStringTable*>(t), &kv::gui::string_table());
    lua_pop(L, 1);
}

TEST_F(StringTableLuaTest, WrongArgumentsAreLuaErrors) {
    EXPECT_NE(Run("string_table():GetString('not a number')"), "");
    EXPECT_NE(Run("string_table().GetString(nil, 1)"), "");
    EXPECT_NE(Run("string_table():FormatByStringsID()"), "");
    EXPECT_EQ(Run("x = string_table():FormatByStringsID('ok')"), "");
    EXPECT_EQ(Global("x"), "ok");
}

}  // namespace
