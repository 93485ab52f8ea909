#include "game/app/CGameplayConfig_lua.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <ostream>
#include <string>

#include "framework/lua/CLua.h"
#include "support/TempDir.h"
#include "support/LuaChunk.h"

namespace {

const std::string kFixtures = testing_support::SourceDir() + "/tests/data/gameplaycfg/";

class GameplayConfigLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = mMachine.GetState();
        luabind::module(L)[tg::LuaBindCGameplayConfig()];
        lua_pushstring(L, kFixtures.c_str());
        lua_setglobal(L, "fixtures");
    }

    std::string Run(const std::string& chunk) { return testing_support::RunChunk(L, chunk); }
    std::string Global(const char* name) { return testing_support::GlobalText(L, name); }

    kv::lua::CLua mMachine{"", false};
    lua_State* L = nullptr;
};

TEST_F(GameplayConfigLuaTest, ScriptsLoadASheetAndReadItsCells) {
    ASSERT_EQ(Run("local c = CGameplayConfig(4)\n"
                  "c:LoadConfig(fixtures .. 'office.xml')\n"
                  "count = c:EnumConfigs()\n"
                  "speed = c:GetConfig(1):GetParameter(1)\n"
                  "note = c:GetConfig(2):GetParameter(3)\n"
                  "grown = c:GetConfig(4):GetParameter(0)\n"
                  "after = c:EnumConfigs()\n"),
              "");
    EXPECT_EQ(Global("count"), "3");
    EXPECT_EQ(Global("speed"), "1.5");
    EXPECT_EQ(Global("note"), "wet");
    EXPECT_EQ(Global("grown"), "");
    EXPECT_EQ(Global("after"), "5");
}

TEST_F(GameplayConfigLuaTest, ARowHeldByAScriptOutlivesReloadGrowthAndCollection) {
    ASSERT_EQ(Run("local c = CGameplayConfig(4)\n"
                  "c:LoadConfig(fixtures .. 'office.xml')\n"
                  "row = c:GetConfig(0)\n"
                  "c:GetConfig(5000)\n"
                  "c:LoadConfig(fixtures .. 'prefixed.xml')\n"
                  "c = nil\n"
                  "collectgarbage('collect')\n"
                  "name = row:GetParameter(0)\n"),
              "");
    EXPECT_EQ(Global("name"), "fire");
}

struct ErrorCase {
    const char* name;
    const char* chunk;
    const char* text;  // part of the Lua error
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class GameplayConfigLuaErrorsTest : public GameplayConfigLuaTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(GameplayConfigLuaErrorsTest, FailuresAreLuaErrorsWithTheirText) {
    const std::string error = Run(GetParam().chunk);
    EXPECT_NE(error.find(GetParam().text), std::string::npos) << error;
    // The machine goes on working.
    EXPECT_EQ(Run("ok = CGameplayConfig(1):EnumConfigs()"), "");
    EXPECT_EQ(Global("ok"), "0");
}

const ErrorCase kErrorCases[] = {
    {"NegativeRowIndex", "local c = CGameplayConfig(2) c:GetConfig(-1)", "no row -1"},
    {"HugeRowIndex", "local c = CGameplayConfig(2) c:GetConfig(2147483647)", "too far beyond the sheet"},
    {"ColumnEqualToTheColumnCount", "CGameplayConfig(2):GetConfig(0):GetParameter(2)",
     "invalid vector<T> subscript"},
    {"NegativeColumn", "CGameplayConfig(2):GetConfig(0):GetParameter(-1)", "invalid vector<T> subscript"},
    {"NegativeColumnCount", "CGameplayConfig(-1)", "columns"},
    {"MissingFile", "CGameplayConfig(2):LoadConfig('none.xml')", "Unable to load XML document into the parser"},
    {"NoWorkbook", "CGameplayConfig(2):LoadConfig(fixtures .. 'image_settings.xml')",
     "Unable to locate 'Workbook' XML node"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GameplayConfigLuaErrorsTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(GameplayConfigLuaTest, ANegativeRowIndexAddsNoRows) {
    ASSERT_EQ(Run("c = CGameplayConfig(2)"), "");
    EXPECT_NE(Run("c:GetConfig(-1)"), "");
    ASSERT_EQ(Run("count = c:EnumConfigs()"), "");
    EXPECT_EQ(Global("count"), "0");
}

}  // namespace
