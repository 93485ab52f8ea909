#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <string>

#include "framework/lua/CLua.h"
#include "game/app/CPlayer.h"
#include "game/app/CPlayer_lua.h"
#include "game/app/CProfileManager.h"
#include "game/app/CProfileManager_lua.h"
#include "game/app/CProfile_lua.h"
#include "game/app/SaveFolder.h"
#include "tests/game/app/SaveTestSupport.h"
#include "support/LuaChunk.h"

namespace {

class ProfilesLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::SetSaveDataFolderForTests(mData.Path());
        tg::profile_manager().Clear();
        L = mMachine.GetState();
        luabind::module(L)[tg::LuaBindProfile(), tg::LuaBindProfileManager(), tg::LuaBindProfileManagerFunction(), tg::LuaBindPlayer()];
        luabind::globals(L)["player"] = &mPlayer;
    }
    void TearDown() override {
        tg::profile_manager().Clear();
        tg::ResetSaveDataFolderForTests();
    }

    std::string Run(const std::string& chunk) { return testing_support::RunChunk(L, chunk); }
    std::string Global(const char* name) { return testing_support::GlobalText(L, name); }

    save_fixtures::TempDataFolder mData;
    tg::CPlayer mPlayer;
    kv::lua::CLua mMachine{"", false};
    lua_State* L = nullptr;
};

TEST_F(ProfilesLuaTest, ScriptsManageProfiles) {
    ASSERT_EQ(Run("pm = profile_manager()\n"
                  "pm:CreateProfile('Ann')\n"
                  "pm:CreateProfile('Bob')\n"
                  "count = pm:EnumProfiles()\n"
                  "none = tostring(pm:GetCurrentProfile())\n"
                  "pm:SetCurrentProfile(1)\n"
                  "current = pm:GetCurrentProfile():GetName()\n"
                  "pm:SetCurrentProfile('Ann')\n"
                  "pm:SetCurrentProfile('nobody')\n"
                  "pm:SetCurrentProfile(7)\n"
                  "current2 = pm:GetCurrentProfile():GetName()\n"
                  "missing = tostring(pm:GetProfile(2)) .. ' ' .. tostring(pm:GetProfile('ann'))\n"
                  "p = pm:GetProfile('Bob')\n"
                  "saved = tostring(p:IsSaved())\n"
                  "p:PrepareSave()\n"
                  "slot = p:GetSaveFileNum() .. ' ' .. tostring(p:IsSaved())\n"
                  "p:EnableHints(false)\n"
                  "p:SetGodImage(3, 'ra')\n"
                  "p:SetName('Bo')\n"
                  "fields = p:GetName() .. ' ' .. tostring(p:IsHintsEnabled()) .. ' ' .. p:GetGodImage(3)\n"
                  "p:ClearSave()\n"
                  "cleared = p:GetSaveFileNum()\n"),
              "");
    EXPECT_EQ(Global("count"), "2");
    EXPECT_EQ(Global("none"), "nil");
    EXPECT_EQ(Global("current"), "Bob");
    EXPECT_EQ(Global("current2"), "Ann");
    EXPECT_EQ(Global("missing"), "nil nil");
    EXPECT_EQ(Global("saved"), "false");
    EXPECT_EQ(Global("slot"), "1 true");
    EXPECT_EQ(Global("fields"), "Bo false ra");
    EXPECT_EQ(Global("cleared"), "0");
    EXPECT_EQ(tg::profile_manager().GetProfile(1)->GetName(), "Bo");
}

TEST_F(ProfilesLuaTest, BadGodImageIndexIsAScriptError) {
    tg::profile_manager().CreateProfile("Ann");
    for (const char* chunk : {"profile_manager():GetProfile(0):GetGodImage(4)",
                              "profile_manager():GetProfile(0):SetGodImage(-1, 'x')"}) {
        const std::string error = Run(chunk);
        EXPECT_NE(error.find("god image index"), std::string::npos) << chunk << ": " << error;
    }
}

TEST_F(ProfilesLuaTest, ProfileHeldByAScriptOutlivesItsDeletion) {
    ASSERT_EQ(Run("pm = profile_manager()\n"
                  "pm:CreateProfile('Ann')\n"
                  "pm:SetCurrentProfile('Ann')\n"
                  "held = pm:GetCurrentProfile()\n"
                  "pm:DeleteProfile('Ann')\n"
                  "collectgarbage()\n"
                  "pm:CreateProfile('filler')\n"
                  "name = held:GetName()\n"
                  "held:SetGodImage(0, 'still here')\n"
                  "held:PrepareSave()\n"
                  "slot = held:GetSaveFileNum()\n"
                  "current = tostring(pm:GetCurrentProfile())\n"),
              "");
    EXPECT_EQ(Global("name"), "Ann");
    EXPECT_EQ(Global("slot"), "0");
    EXPECT_EQ(Global("current"), "nil");
}

TEST_F(ProfilesLuaTest, ScriptsPlayAndSaveThePlayer) {
    ASSERT_EQ(Run("kinds = CPlayer.gift_lotus .. CPlayer.gift_food .. CPlayer.gift_aroma\n"
                  "player:SetLives(4) player:SetLevel(7) player:SetGlobalScore(900) player:SetCoins(10)\n"
                  "player:AddCoins(-5) player:AddCoins(3)\n"
                  "player:SetGiftCount(CPlayer.gift_aroma, 6) player:SetGiftCount(3, 9) player:SetGiftCount(-1, 9)\n"
                  "gifts = player:GetGiftCount(0) .. player:GetGiftCount(1) .. player:GetGiftCount(2) ..\n"
                  "        player:GetGiftCount(3) .. player:GetGiftCount(-1)\n"
                  "player:AddAmulet(8) player:AddAmulet(-1)\n"
                  "amulets = player:EnumAmulets() .. ' ' .. player:GetAmulet(3) .. ' ' .. player:GetAmulet(4) ..\n"
                  "          ' ' .. player:LastAddedAmulet() .. ' ' .. tostring(player:IsBoughtAmulet(8))\n"
                  "player:AddLevelSatisfaction(1.5)\n"
                  "progress = player:GetLives() .. ' ' .. player:GetLevel() .. ' ' .. player:GetGlobalScore() ..\n"
                  "           ' ' .. player:GetCoins() .. ' ' .. player:GetOverallCoins() .. ' ' ..\n"
                  "           player:GetOverallSatisfaction()\n"
                  "player:Save('saves\\\\player')\n"
                  "player:SetLives(0)\n"
                  "player:Load('saves\\\\player')\n"
                  "player:Load('saves\\\\nobody')\n"
                  "lives = player:GetLives()\n"),
              "");
    EXPECT_EQ(Global("kinds"), "012");
    EXPECT_EQ(Global("gifts"), "21600");
    EXPECT_EQ(Global("amulets"), "4 8 -1 -1 true");
    EXPECT_EQ(Global("progress"), "4 7 900 8 3 1.5");
    EXPECT_EQ(Global("lives"), "4");
}

TEST_F(ProfilesLuaTest, RefusedOrDamagedPlayerFilesAreScriptErrors) {
    EXPECT_NE(Run("player:Save('..\\\\outside')").find("refused"), std::string::npos);
    mData.Touch("saves/junk");
    const std::string error = Run("player:Load('saves\\\\junk')");
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    EXPECT_EQ(mPlayer.GetLives(), 3);
}

}  // namespace
