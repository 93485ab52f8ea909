// The Lua class CStripeArea: reached through its cast, driven by a script,
// adopting the stripes the script made and refusing the ones it did not.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>

#include "StripeAreaTestSupport.h"
#include "StripeTestSupport.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "support/LuaChunk.h"

using testing_support::GlobalText;
using testing_support::RunChunk;
using tg::CStripeArea;

namespace {

class StripeAreaLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::RegisterLuaBindings(mMachine);
        mArea = area_test::MakeArea(100, 100);
        mArea->SetId("stripes");
        mBoard->AddWidget(mArea);
        luabind::globals(L())["board"] = mBoard.get();
        ASSERT_EQ("", RunChunk(L(), "area = ConvertToCStripeArea(board:GetWidget('stripes'))"));
    }
    lua_State* L() { return mMachine.GetState(); }

    stripe_test::StripeWorld mWorld;
    area_test::ScopedSpeeds mSpeeds{100, 50, 300, 200};
    kv::lua::CLua mMachine{"stripe area lua machine"};
    boost::shared_ptr<kv::gui::CWidgetComposition> mBoard =
        boost::make_shared<kv::gui::CWidgetComposition>("board", 0);
    boost::shared_ptr<CStripeArea> mArea;
};

TEST_F(StripeAreaLuaTest, AScriptFillsAndDrivesTheArea) {
    ASSERT_EQ("", RunChunk(L(), R"(
        for _, speed in ipairs({30, -40}) do
            local stripe = CStripe(speed)
            for _, id in ipairs({1, 2, 1}) do
                local hole = CHole(id)
                hole:Resize(8, 4)
                stripe:InsertHole(hole)
            end
            stripe:Resize(100, 4)
            area:InsertStripe(stripe)
        end
        local lowest = area:GetStripe(0)
        out = area:EnumStripes() .. " " .. lowest:GetSpeed() .. " " .. tostring(area:GetStripe(2)) .. " " ..
              tostring(area:GetStripe(-1)) .. " " .. area:GetStripeNum(lowest) .. " " ..
              area:GetStripeNum(CStripe(5)) .. " " .. area:CountFreeHoles(1) .. " " ..
              tostring(area:HasFreeHoles(2, true)) .. " " .. tostring(area:HasFreeHoles(3, false)) .. " " ..
              tostring(area:IsPlaying())
        area:StartPlay()
        area:Pause(100, 200)
        area:FlashHoles(1000, 100, CColor(0, 0, 0, 255), CColor(255, 255, 255, 255))
        area:ChangeFlashID(2)
        flashing = tostring(lowest:GetHole(1):GetShapeID())
    )"));
    EXPECT_EQ("2 -40 nil nil 0 -1 4 true false false", GlobalText(L(), "out"));
    EXPECT_EQ(CStripeArea::arriving, mArea->GetState());
    EXPECT_EQ(200.0f, mArea->GetPauseTime());
    EXPECT_EQ(2, mArea->GetFlashId());
    EXPECT_TRUE(mArea->GetStripe(1)->GetHole(1)->IsFlashing());
    for (int i = 0; i < 100; ++i)
        mBoard->UpdateF(10);
    ASSERT_EQ("", RunChunk(L(), R"(
        out = tostring(area:IsPlaying()) .. " " .. tostring(area:IsPaused())
        area:Pause(0, 1000)
        out = out .. " " .. tostring(area:IsPaused())
        area:Unpause()
        area:PlayGrayscaleEffect(300)
        area:StopFlash(true)
        area:EndPlay()
        area:RemoveStripe(area:GetStripe(0))
        area:RemoveStripe(CStripe(1))
        out = out .. " " .. tostring(area:IsPlaying()) .. " " .. area:EnumStripes()
        area:Clear()
        out = out .. " " .. area:EnumStripes()
    )"));
    EXPECT_EQ("true false true false 1 0", GlobalText(L(), "out"));
    EXPECT_EQ(CStripeArea::leaving, mArea->GetState());
    EXPECT_EQ(-1, mArea->GetFlashId());
    EXPECT_TRUE(stripe_test::BoxTexts().empty());
}

TEST_F(StripeAreaLuaTest, InsertStripeTakesOnlyAStripeTheScriptOwns) {
    ASSERT_EQ("", RunChunk(L(), R"(
        mine = CStripe(10)
        area:InsertStripe(mine)
        other = CStripe(20)
    )"));
    struct Case {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"area:InsertStripe(mine)", "InsertStripe: the stripe already belongs to the program"},
        {"area:InsertStripe(area:GetStripe(0))", "InsertStripe: the stripe already belongs to the program"},
        {"area:InsertStripe(nil)", "InsertStripe: no stripe given"},
        {"area:InsertStripe(CHole(1))", "InsertStripe: the argument is not a CStripe"},
        {"area:FlashHoles(0/0, 100, CColor(0, 0, 0, 255), CColor(0, 0, 0, 255))", "FlashHoles: the time"},
        {"area:FlashHoles(100, 1/0, CColor(0, 0, 0, 255), CColor(0, 0, 0, 255))", "FlashHoles: the time"},
        {"area:Pause(0/0, 100)", "Pause: the time"},
        {"area:PlayGrayscaleEffect(-1/0)", "PlayGrayscaleEffect: the time"},
    };
    for (const Case& c : cases) {
        const std::string error = RunChunk(L(), c.chunk);
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.chunk << ": " << error;
    }
    EXPECT_EQ(1, mArea->EnumStripes());
    EXPECT_FALSE(mArea->IsFlashOn());
    EXPECT_EQ(CStripeArea::idle, mArea->GetState());
    ASSERT_EQ("", RunChunk(L(), R"(
        mine = nil
        collectgarbage()
        collectgarbage()
        out = area:EnumStripes() .. " " .. area:GetStripe(0):GetSpeed()
    )"));
    EXPECT_EQ("1 10", GlobalText(L(), "out")) << "the area keeps the stripe the script let go of";

    // A stripe the area cannot take (it holds the area itself) is refused
    // by the area: a box, and the script keeps its own stripe.
    mBoard->ClearWidgets();
    luabind::object_cast<tg::CStripe*>(luabind::globals(L())["other"])->AddWidget(mArea);
    ASSERT_EQ("",
              RunChunk(L(), "area:InsertStripe(other) out = area:EnumStripes() .. ' ' .. other:GetSpeed()"));
    EXPECT_EQ("1 20", GlobalText(L(), "out"));
    ASSERT_EQ(1u, stripe_test::BoxTexts().size());
    EXPECT_EQ(0u, stripe_test::BoxTexts()[0].rfind("Message: Error in InsertStripe: ", 0))
        << stripe_test::BoxTexts()[0];
}

TEST_F(StripeAreaLuaTest, AnAreaThatIsGoneIsALuaErrorAndOtherWidgetsCastToNil) {
    ASSERT_EQ("", RunChunk(L(), R"(
        stripe = CStripe(10)
        area:InsertStripe(stripe)
        kept = area:GetStripe(0)
        notarea = ConvertToCStripeArea(CStripe(3))
    )"));
    EXPECT_EQ("<nil>", GlobalText(L(), "notarea"));
    mBoard->ClearWidgets();
    mArea.reset();
    for (const char* chunk :
         {"return area:EnumStripes()", "area:StartPlay()", "area:InsertStripe(CStripe(1))"}) {
        const std::string error = RunChunk(L(), chunk);
        EXPECT_NE(std::string::npos, error.find("CStripeArea: the object no longer exists"))
            << chunk << ": " << error;
    }
    const std::string error = RunChunk(L(), "return kept:GetSpeed()");
    EXPECT_NE(std::string::npos, error.find("CStripe: the object no longer exists")) << error;
}

}  // namespace
