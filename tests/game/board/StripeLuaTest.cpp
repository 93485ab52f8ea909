// The Lua classes CStripe, CHole and CBonus: constructors, methods, the
// stripe's adoption of holes and checked references to holes and bonuses.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>

#include "StripeTestSupport.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "game/board/CHole.h"
#include "game/board/CStripe.h"
#include "support/LuaChunk.h"

using testing_support::GlobalText;
using testing_support::RunChunk;

namespace {

class StripeLuaTest : public ::testing::Test {
protected:
    void SetUp() override { tg::RegisterLuaBindings(mMachine); }
    lua_State* L() { return mMachine.GetState(); }

    stripe_test::StripeWorld mWorld;
    kv::lua::CLua mMachine{"stripe lua machine"};
};

TEST_F(StripeLuaTest, AScriptBuildsAStripeOfHolesAndAsksAboutThem) {
    ASSERT_EQ("", RunChunk(L(), R"(
        stripe = CStripe(-40)
        for _, id in ipairs({1, 2, 1}) do
            local hole = CHole(id)
            hole:Resize(8, 4)
            stripe:InsertHole(hole)
        end
        stripe:Resize(24, 4)
        stripe:GenerateImage()
        local h = stripe:GetHole(1)
        h:Mark()
        out = stripe:EnumHoles() .. " " .. stripe:GetSpeed() .. " " .. tostring(stripe:GetHole(3)) .. " " ..
              stripe:GetHoleNumber(h) .. " " .. h:GetShapeID() .. " " .. tostring(h:IsMarked()) .. " " ..
              tostring(h:Empty()) .. " " .. tostring(stripe:IsFullStripe()) .. " " ..
              stripe:GetHole(2):GetRect().mX
    )"));
    EXPECT_EQ("3 -40 nil 1 2 true true false 16", GlobalText(L(), "out"));
}

TEST_F(StripeLuaTest, HolesTakeBonusesAndFlash) {
    ASSERT_EQ("", RunChunk(L(), R"(
        hole = CHole(1)
        hole:Resize(30, 20)
        local default = hole:GetBonus()
        out = default:GetBonusID() .. " " .. tostring(default:IsEnabled())
        local bonus = CBonus(100, 100, 1000, "coins")
        hole:SetBonus(bonus)
        local shown = hole:GetBonus()
        out = out .. " " .. shown:GetBonusID() .. " " .. tostring(shown:IsEnabled()) .. " " ..
              shown:GetRect().mX .. " " .. tostring(CBonus():IsEnabled())
        hole:Flash(200, CColor(0, 0, 0, 255), CColor(255, 255, 255, 255))
        hole:StopFlash(true)
        local c = hole:GetShapeColor()
        out = out .. " " .. c.mAlpha
    )"));
    EXPECT_EQ("none false coins true 10 false 255", GlobalText(L(), "out"));
}

TEST_F(StripeLuaTest, AScriptPutsShapesIntoHoles) {
    ASSERT_EQ("", RunChunk(L(), R"(
        stripe = CStripe(10)
        local hole = CHole(1)
        hole:Resize(8, 4)
        stripe:InsertHole(hole)
        stripe:Resize(8, 4)
        stripe:GenerateImage()
        local h = stripe:GetHole(0)
        local shape = CShape(1, CColor(20, 40, 200, 255))
        out = tostring(h:InsertShape(shape)) .. " " .. tostring(h:InsertShape(shape)) .. " " ..
              tostring(h:Empty()) .. " " .. h:GetShapeColor().mBlue .. " " .. tostring(stripe:IsFullStripe())
        local marked = CHole(2)
        marked:Mark()
        out = out .. " " .. tostring(marked:InsertShape(CShape(2, CColor(1, 1, 1, 255)))) .. " " ..
              tostring(marked:InsertShapeInMarked(CShape(2, CColor(1, 1, 1, 255))))
    )"));
    EXPECT_EQ("true false false 200 true false true", GlobalText(L(), "out"));
}

TEST_F(StripeLuaTest, AHoleOfAStripeThatIsGoneIsALuaError) {
    ASSERT_EQ("", RunChunk(L(), R"(
        local stripe = CStripe(10)
        stripe:InsertHole(CHole(2))
        kept = stripe:GetHole(0)
        bonus = kept:GetBonus()
        stripe = nil
        collectgarbage()
        collectgarbage()
    )"));
    const std::string error = RunChunk(L(), "return kept:GetShapeID()");
    EXPECT_NE(std::string::npos, error.find("CHole: the object no longer exists")) << error;
    const std::string bonusError = RunChunk(L(), "return bonus:GetBonusID()");
    EXPECT_NE(std::string::npos, bonusError.find("CBonus: the object no longer exists")) << bonusError;
}

TEST_F(StripeLuaTest, InsertHoleTakesOnlyAHoleTheScriptOwns) {
    ASSERT_EQ("", RunChunk(L(), R"(
        first = CStripe(10)
        second = CStripe(10)
        mine = CHole(1)
        first:InsertHole(mine)
    )"));
    struct Case {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"second:InsertHole(mine)", "InsertHole: the hole already belongs to the program"},
        {"second:InsertHole(first:GetHole(0))", "InsertHole: the hole already belongs to the program"},
        {"second:InsertHole(nil)", "InsertHole: no hole given"},
        {"second:InsertHole(CStripe(3))", "InsertHole: the argument is not a CHole"},
    };
    for (const Case& c : cases) {
        const std::string error = RunChunk(L(), c.chunk);
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.chunk << ": " << error;
    }
    ASSERT_EQ("", RunChunk(L(), R"(
        mine = nil
        collectgarbage()
        out = first:EnumHoles() .. " " .. second:EnumHoles() .. " " .. first:GetHole(0):GetShapeID()
    )"));
    EXPECT_EQ("1 0 1", GlobalText(L(), "out")) << "the stripe keeps the hole the script let go of";
}

TEST_F(StripeLuaTest, AStripeThatCannotTakeAHoleLeavesItToTheScript) {
    auto stripe = boost::make_shared<tg::CStripe>(10);
    auto hole = boost::make_shared<tg::CHole>(1);
    stripe->InsertHole(hole);
    ASSERT_EQ("", RunChunk(L(), "made = CHole(3)"));
    // The script's hole stays the script's when the stripe does not list it.
    ASSERT_EQ("", RunChunk(L(), "other = CStripe(1) other:InsertHole(made) out = other:EnumHoles()"));
    EXPECT_EQ("1", GlobalText(L(), "out"));
}

}  // namespace
