#include "game/app/CRecords_lua.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <string>

#include "framework/lua/CLua.h"
#include "game/app/CRecords.h"
#include "support/LuaChunk.h"

namespace {

class RecordsLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = mMachine.GetState();
        luabind::module(L)[tg::LuaBindRecords()];
        tg::records_manager().ClearRecords();
    }
    void TearDown() override { tg::records_manager().ClearRecords(); }

    std::string Run(const std::string& chunk) { return testing_support::RunChunk(L, chunk); }
    std::string Global(const char* name) { return testing_support::GlobalText(L, name); }

    kv::lua::CLua mMachine{"", false};
    lua_State* L = nullptr;
};

TEST_F(RecordsLuaTest, ScriptsAddAndReadScores) {
    ASSERT_EQ(Run("r = records_manager()\n"
                  "sizes = CRecords.max_local .. ' ' .. CRecords.max_daily .. ' ' .. CRecords.max_global\n"
                  "states = CRecords.not_started .. ' ' .. CRecords.not_completed .. ' ' ..\n"
                  "         CRecords.complete_success .. ' ' .. CRecords.complete_failure\n"
                  "place = r:AddRecord('Ann', 120, '2 - 4', 3, 25)\n"
                  "row = r:GetRecord(0, place)\n"
                  "text = row.name .. ' ' .. row.score .. ' ' .. row.level .. ' ' .. row.gems .. ' ' ..\n"
                  "       row.satisfaction .. ' ' .. tostring(row.generated) .. ' ' .. tostring(row.sended)\n"
                  "row.name = 'changed'\n"
                  "again = r:GetRecord(0, 0).name\n"
                  "online = tostring(r:IsOnlineAvailable())\n"
                  "r:SetUrl('http://127.0.0.1:1/')\n"
                  "online2 = tostring(r:IsOnlineAvailable())\n"
                  "key_ok = tostring(r:SetScrambleKey(17)) .. ' ' .. r:GetScrambleKey()\n"
                  "key_bad = tostring(r:SetScrambleKey(300)) .. ' ' .. r:GetScrambleKey()\n"
                  "idle = r:IsUpdateComplete()\n"),
              "");
    EXPECT_EQ(Global("sizes"), "10 100 100");
    EXPECT_EQ(Global("states"), "-1 0 1 2");
    EXPECT_EQ(Global("place"), "0");
    EXPECT_EQ(Global("text"), "Ann 120 2 - 4 3 3 false false");
    EXPECT_EQ(Global("again"), "Ann");  // a script edits its own copy
    EXPECT_EQ(Global("online"), "false");
    EXPECT_EQ(Global("online2"), "true");
    EXPECT_EQ(Global("key_ok"), "true 17");
    EXPECT_EQ(Global("key_bad"), "false 17");
    EXPECT_EQ(Global("idle"), "-1");
    tg::records_manager().SetUrl("");
    tg::records_manager().SetScrambleKey(tg::CRecords::kDefaultScrambleKey);
}

TEST_F(RecordsLuaTest, BadPlaceIsAScriptError) {
    const std::string error = Run("records_manager():GetRecord(0, 10)");
    EXPECT_NE(error.find("Wrong place passed to function CRecords::GetRecord !"), std::string::npos) << error;
    EXPECT_EQ(Run("x = records_manager():GetRecord(5, 99).score"), "");
    EXPECT_EQ(Global("x"), "0");
}

}  // namespace
