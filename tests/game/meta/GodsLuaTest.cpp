// The Lua classes CGodPlace and CGlowGodWidget: reached through their
// casts, driven by a script, refusing numbers they cannot use and objects
// that are gone.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>

#include "GodTestSupport.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "game/meta/CAmulet.h"
#include "game/meta/CGlowGodWidget.h"
#include "game/meta/CGodPlace.h"
#include "support/LuaChunk.h"

using testing_support::GlobalText;
using testing_support::RunChunk;

namespace {

// Fixture that puts one god place and one glow widget on a board and hands them to a Lua machine.
// Scripts act through the globals god and glow, while the tests read the result from the C++
// pointers to the same widgets.
class GodsLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::RegisterLuaBindings(mMachine);
        // The amulet table is emptied first so that "big" is its only row and CAmulet(0) in a
        // script means that one.
        tg::CAmulet::ResetAmulets();
        tg::CAmulet::LoadAmulets(mWorld.Dir().Write(
            "amulets.xml", "<data><amulet name='big' image='IMAGE_T_BIG_AMULET'/></data>"));
        mPlace =
            boost::make_shared<god_test::CCountingGodPlace>(mTemplates.Get(god_test::kTemplate, "god_place"));
        // The god place template carries no id, so it is set here for GetWidget('god') to find;
        // the glow template brings its own.
        mPlace->SetId("god");
        mGlow = boost::make_shared<tg::CGlowGodWidget>(
            mTemplates.Get("<god_glow id='glow' image='IMAGE_T_BUBBLE'/>", "god_glow"));
        mBoard->AddWidget(mPlace);
        mBoard->AddWidget(mGlow);
        // Lua gets a raw pointer and no ownership, so mBoard has to stay alive while chunks use
        // it.
        luabind::globals(L())["board"] = mBoard.get();
        // Both globals stay in the machine, so later chunks of a test can use them without casting
        // again.
        ASSERT_EQ("", RunChunk(L(),
                               "god = ConvertToCGodPlace(board:GetWidget('god')) "
                               "glow = ConvertToCGlowGodWidget(board:GetWidget('glow'))"));
    }
    // GodWorld resets the gods but not the amulets, which would otherwise stay loaded for later
    // tests.
    void TearDown() override { tg::CAmulet::ResetAmulets(); }
    lua_State* L() { return mMachine.GetState(); }

    // Declared first, so it is destroyed last and its pictures outlive the widgets that draw them.
    god_test::GodWorld mWorld;
    board_test::Templates mTemplates;
    kv::lua::CLua mMachine{"gods lua machine"};
    boost::shared_ptr<kv::gui::CWidgetComposition> mBoard =
        boost::make_shared<kv::gui::CWidgetComposition>("board", 0);
    boost::shared_ptr<god_test::CCountingGodPlace> mPlace;
    boost::shared_ptr<tg::CGlowGodWidget> mGlow;
};

// Each cast is tried on its own class, then on the other's, and the first also on the plain board.
TEST_F(GodsLuaTest, TheCastsGiveTheirOwnClassOrNil) {
    ASSERT_EQ("", RunChunk(L(),
                           "out = tostring(god ~= nil) .. ' ' .. tostring(glow ~= nil) .. ' ' .. "
                           "tostring(ConvertToCGodPlace(board:GetWidget('glow'))) .. ' ' .. "
                           "tostring(ConvertToCGlowGodWidget(board:GetWidget('god'))) .. ' ' .. "
                           "tostring(ConvertToCGodPlace(board))"));
    EXPECT_EQ("true true nil nil nil", GlobalText(L(), "out"));
}

TEST_F(GodsLuaTest, AScriptDrivesTheGodPlace) {
    ASSERT_EQ("", RunChunk(L(), R"(
        god:ShowGod(0)
        god:SetSatisfaction(150)
        god:Highlight(2)
        god:SetAmulet(CAmulet(0))
        god:EndLevel()
    )"));
    // No Update has run, so even a show time of 0 still leaves the place appearing.
    EXPECT_EQ(tg::CGodPlace::appearing, mPlace->GetMode());
    // 150 is cut to the top of the range, as -5 is cut to 0 below.
    EXPECT_EQ(100.0f, mPlace->GetSatisfaction());
    EXPECT_EQ(2.0f, mPlace->GetHighlightTime());
    // The template starts with IMAGE_T_AMULET, so this name proves that the script's amulet
    // replaced it.
    EXPECT_EQ("IMAGE_T_BIG_AMULET", mPlace->GetAmulet()->GetImage().GetImageId());
    EXPECT_TRUE(mPlace->IsLevelEnded());
    const std::string first = mPlace->GetGodName();
    // HideGod comes last, so the mode checked below is the one it sets.
    ASSERT_EQ("", RunChunk(L(), "god:ChangeGod() god:StartLevel() god:SetSatisfaction(-5) god:HideGod(100)"));
    EXPECT_NE(first, mPlace->GetGodName());
    EXPECT_FALSE(mPlace->IsLevelEnded());
    EXPECT_EQ(0.0f, mPlace->GetSatisfaction());
    EXPECT_EQ(tg::CGodPlace::disappearing, mPlace->GetMode());
    // The widget's own methods come from its Lua base.
    ASSERT_EQ("", RunChunk(L(), "god:MoveTo(3, 4)"));
    EXPECT_EQ(3.0f, mPlace->GetRect().mX);
    EXPECT_TRUE(god_test::BoxTexts().empty());
}

TEST_F(GodsLuaTest, AScriptDrivesTheGlowWidget) {
    ASSERT_EQ("", RunChunk(L(), "glow:Flash(1000, false) out = tostring(glow:IsGlowDisabled())"));
    EXPECT_EQ("false", GlobalText(L(), "out"));
    EXPECT_EQ(1000.0f, mGlow->GetFlashTime());
    EXPECT_FALSE(mGlow->IsEternalFlash());
    ASSERT_EQ("", RunChunk(L(), "glow:Flash(500, true)"));
    EXPECT_TRUE(mGlow->IsEternalFlash());
    EXPECT_EQ(500.0f, mGlow->GetFlashTime());
    ASSERT_EQ("", RunChunk(L(), "glow:RemoveEternalFlash()"));
    EXPECT_FALSE(mGlow->IsEternalFlash());
    ASSERT_EQ("", RunChunk(L(), "glow:DisableGlow(true) out = tostring(glow:IsGlowDisabled())"));
    EXPECT_EQ("true", GlobalText(L(), "out"));
    EXPECT_EQ(0.0f, mGlow->GetFlashTime());
}

TEST_F(GodsLuaTest, NumbersTheWidgetsCannotUseAreLuaErrors) {
    // Gives the place a known state, appearing with a show time of 100, which the refused calls
    // must leave alone.
    mPlace->ShowGod(100);
    mPlace->Update(10);
    // An empty error text is found in any message, so those rows only require that the call fails.
    struct Case {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"god:ShowGod(0/0)", "ShowGod: the time is not a finite number"},
        {"god:ShowGod(1/0)", "ShowGod: the time is not a finite number"},
        {"god:HideGod(-1/0)", "HideGod: the time is not a finite number"},
        {"god:Highlight(0/0)", "Highlight: the time is not a finite number"},
        {"god:SetSatisfaction(0/0)", "SetSatisfaction: the value is not a number"},
        {"glow:Flash(0/0, false)", "Flash: the time is not a finite number"},
        {"glow:Flash(1/0, true)", "Flash: the time is not a finite number"},
        {"god:SetAmulet(nil)", ""},
        {"god:SetAmulet(glow)", ""},
    };
    for (const Case& c : cases) {
        const std::string error = RunChunk(L(), c.chunk);
        EXPECT_NE("", error) << c.chunk;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.chunk << ": " << error;
    }
    EXPECT_EQ(tg::CGodPlace::appearing, mPlace->GetMode());
    EXPECT_EQ(100.0f, mPlace->GetShowTime());
    EXPECT_EQ(0.0f, mPlace->GetHighlightTime());
    EXPECT_EQ(0.0f, mGlow->GetFlashTime());
    // Infinite satisfactions are only kept to the range.
    ASSERT_EQ("", RunChunk(L(), "god:SetSatisfaction(1/0)"));
    // Infinity still compares with the limits and ends at 100, whereas NaN has no place in the
    // range and is refused above.
    EXPECT_EQ(100.0f, mPlace->GetSatisfaction());
}

TEST_F(GodsLuaTest, WidgetsThatAreGoneGiveLuaErrors) {
    // The board and the fixture both share ownership, so all of them must let go before the
    // widgets die; the Lua globals remain.
    mBoard->ClearWidgets();
    mPlace.reset();
    mGlow.reset();
    for (const char* chunk :
         {"god:ShowGod(10)", "god:ChangeGod()", "glow:Flash(10, false)", "glow:IsGlowDisabled()"}) {
        const std::string error = RunChunk(L(), chunk);
        EXPECT_NE(std::string::npos, error.find("the object no longer exists")) << chunk << ": " << error;
    }
}

}  // namespace
