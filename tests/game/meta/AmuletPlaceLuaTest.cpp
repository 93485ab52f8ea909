// The Lua classes CAmuletPlace and CShapeAmuletMoveAction and the cast to
// the place: scores, amulets as the script's own copies, places that are
// gone.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <boost/make_shared.hpp>

#include <string>

#include "AmuletPlaceTestSupport.h"
#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "game/meta/CAmulet.h"
#include "support/LuaChunk.h"
#include "support/TempDir.h"

namespace {

const char kAmulets[] =
    "<?xml version=\"1.0\"?>\n<data>\n"
    "  <amulet name=\"ankh\" price=\"30\" score_value=\"100\" coins_value=\"5\" image=\"IMAGE_T_AMULET\"/>\n"
    "  <amulet name=\"scarab\" price=\"60\" score_value=\"200\" coins_value=\"9\" "
    "image=\"IMAGE_T_AMULET\"/>\n"
    "</data>\n";

class AmuletPlaceLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::CAmulet::ResetAmulets();
        tg::CAmulet::LoadAmulets(mDir.Write("amulets.xml", kAmulets));
        tg::RegisterLuaBindings(mLua);
        L = mLua.GetState();
        place = mWorld.Make();
        Expose("place_widget", place.get());
        Expose("other_widget", other.get());
    }
    void TearDown() override { tg::CAmulet::ResetAmulets(); }

    // As a script gets a widget from the tree: typed as the base class.
    void Expose(const char* name, kv::gui::CBaseWidget* widget) { luabind::globals(L)[name] = widget; }
    std::string Run(const std::string& chunk) { return testing_support::RunChunk(L, chunk); }
    std::string Global(const char* name) { return testing_support::GlobalText(L, name); }

    testing_support::TempDir mDir;
    amulet_test::AmuletWorld mWorld;
    kv::lua::CLua mLua{"amulet lua test", false};
    lua_State* L = nullptr;
    boost::shared_ptr<tg::CAmuletPlace> place;
    boost::shared_ptr<kv::gui::CWidgetComposition> other =
        boost::make_shared<kv::gui::CWidgetComposition>("o", 0);
};

TEST_F(AmuletPlaceLuaTest, TheCastGivesThePlaceOrNil) {
    ASSERT_EQ("",
              Run("p = ConvertToCAmuletPlace(place_widget)\n"
                  "r = tostring(p ~= nil) .. ' ' .. tostring(ConvertToCAmuletPlace(other_widget)) .. ' ' ..\n"
                  "    tostring(p:IsValidAmulet())"));
    EXPECT_EQ("true nil false", Global("r"));
}

TEST_F(AmuletPlaceLuaTest, AScriptAddsScoreAndReadsTheBar) {
    ASSERT_EQ("",
              Run("p = ConvertToCAmuletPlace(place_widget)\n"
                  "p:SetAmulet(CAmulet(0))\n"
                  "p:AddScore(10)\n"
                  "r = p:GetScore() .. ' ' .. p:GetCompletePercent() .. ' ' .. tostring(p:IsCompleted()) ..\n"
                  "    ' ' .. p:GetAmuletImage()"));
    EXPECT_EQ("0 0.10000000149012 false IMAGE_T_AMULET", Global("r"));
    amulet_test::Tick(*place, 200);
    ASSERT_EQ("", Run("local bar = p:GetAmuletBarRect()\n"
                      "r = string.format('%g %g %.2f %g %.2f', p:GetScore(), bar.mX, bar.mY, bar.mWidth,\n"
                      "                  bar.mHeight)\n"
                      "p:Flash(100)\n"
                      "p:ClearScore(true)\n"
                      "r = r .. ' ' .. p:GetScore()"));
    EXPECT_EQ("10 2 10.20 4 0.80 0", Global("r"));
    EXPECT_TRUE(place->IsFlashing());
    EXPECT_FLOAT_EQ(0, place->GetScore());
}

// The amulet a script gets is a copy of its own: the place may change it or
// go, the copy stays; without an amulet there is none.
TEST_F(AmuletPlaceLuaTest, GetAmuletGivesACopyOrNil) {
    ASSERT_EQ("", Run("p = ConvertToCAmuletPlace(place_widget)\n"
                      "r = tostring(p:GetAmulet())\n"
                      "p:SetAmulet(CAmulet(0))\n"
                      "a = p:GetAmulet()\n"
                      "p:SetAmulet(CAmulet(1))\n"
                      "r = r .. ' ' .. a:GetAmuletName() .. ' ' .. p:GetAmulet():GetAmuletName()\n"
                      "p:ClearAmulet()\n"
                      "r = r .. ' ' .. tostring(p:GetAmulet())"));
    EXPECT_EQ("nil ankh scarab nil", Global("r"));
    place->SetAmulet(tg::CAmulet(1));
    ASSERT_EQ("", Run("b = p:GetAmulet()"));
    place.reset();
    ASSERT_EQ("", Run("r = a:GetPrice() .. ' ' .. b:GetScoreValue() .. ' ' .. b:GetAmuletName()"));
    EXPECT_EQ("30 200 scarab", Global("r"));
    const std::string error = Run("p:AddScore(1)");
    EXPECT_NE(std::string::npos, error.find("no longer exists")) << error;
}

TEST_F(AmuletPlaceLuaTest, AScriptFliesANodeToTheBar) {
    ASSERT_EQ(
        "", Run("p = ConvertToCAmuletPlace(place_widget)\n"
                "p:SetAmulet(CAmulet(0))\n"
                "node = CParticleNode()\n"
                "move = CShapeAmuletMoveAction(CFloatVector(0, 0), CFloatVector(1, 1), CFloatVector(2, 2),\n"
                "                              CFloatVector(50, 0))\n"
                "move:StartActionTime(0)\n"
                "move:EndActionTime(100)\n"
                "move:Do(node, 100)\n"
                "r = node:GetPosition().x .. ' ' .. node:GetPosition().y"));
    // The place at (10, 20), its empty bar's bottom at 3 + 8 inside it.
    EXPECT_EQ("50 31", Global("r"));
}

}  // namespace
