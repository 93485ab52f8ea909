#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "ShapeTestSupport.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaRef.h"
#include "game/app/GameLuaApi.h"
#include "game/board/CShape.h"
#include "game/board/CSwitchShape.h"
#include "game/board/ShapeImageCache.h"
#include "support/LuaChunk.h"

namespace {

// What an operation that keeps a shape (the pipeline's, a hole's) does with
// the one it is given.
std::vector<tg::CShapePtr>& Kept() {
    static std::vector<tg::CShapePtr> kept;
    return kept;
}
void KeepShape(const tg::CShapePtr& shape) { Kept().push_back(shape); }
tg::CShapePtr KeptShape(int i) {
    return i >= 0 && i < static_cast<int>(Kept().size()) ? Kept()[static_cast<size_t>(i)] : tg::CShapePtr();
}

class ShapeLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = mMachine.GetState();
        tg::RegisterGameLuaBindings(mMachine);
        luabind::module(L)[luabind::def("keep_shape", &KeepShape), luabind::def("kept_shape", &KeptShape)];
        kv::lua::GuardScriptReferences(L);
    }
    void TearDown() override {
        Kept().clear();
        Run("collectgarbage('collect')");
    }

    std::string Run(const std::string& chunk) { return testing_support::RunChunk(L, chunk); }
    std::string Global(const char* name) { return testing_support::GlobalText(L, name); }

    shape_test::ShapeWorld mWorld;
    kv::lua::CLua mMachine{"", false};
    lua_State* L = nullptr;
};

TEST_F(ShapeLuaTest, TheShapeClassesAndFunctionsAreRegistered) {
    ASSERT_EQ("",
              Run("kinds = type(CShape) .. ' ' .. type(CSwitchShape) .. ' ' .. type(CFillShape) .. ' ' .. "
                  "type(PurgeShapes) .. ' ' .. type(CShapeParticleNode) .. ' ' .. type(CMaskMoveAction)"));
    EXPECT_EQ("userdata userdata userdata function function userdata", Global("kinds"));
}

TEST_F(ShapeLuaTest, AScriptMakesShapesAndReachesEveryMethod) {
    ASSERT_EQ("", Run("s = CShape(1, CColor(255, 0, 0, 255))\n"
                      "s:SetBonusScore(2.5)\n"
                      "s:MoveTo(3, 4)\n"
                      "seen = table.concat({s:GetShapeID(), s:GetType(), tostring(s:IsEqualID(1)), "
                      "  tostring(s:IsEqualID(2)), s:GetBonusScore(), s:GetShapeColor().mRed, "
                      "  s:GetImage():GetImageSize().x, s:GetRect().mWidth, s:GetRect().mX}, ' ')\n"
                      "s:OnPickupShape() s:OnInsertShape()\n"));
    EXPECT_EQ("1 CShape true false 2.5 255 4 4 3", Global("seen"));
}

TEST_F(ShapeLuaTest, TheVariantsAnswerThroughTheBaseClassesMethods) {
    ASSERT_EQ("", Run("sw = CSwitchShape(100, CColor(0, 255, 0, 255))\n"
                      "sw:AddID(2) sw:AddID(1)\n"
                      "fill = CFillShape(50)\n"
                      "fill:AddColor(CColor(0, 0, 255, 255))\n"
                      "seen = table.concat({sw:GetShapeID(), sw:GetType(), tostring(sw:IsEqualID(1)),"
                      "  fill:GetShapeID(), fill:GetType(), tostring(fill:IsEqualID(77)),"
                      "  tostring(fill:IsEqualID(-1)), fill:GetShapeColor().mBlue}, ' ')\n"
                      "sw:OnPickupShape() after = sw:GetShapeID()\n"
                      "fill:OnPickupShape() fill:OnInsertShape()\n"));
    EXPECT_EQ("2 CSwitchShape false 1000 CFillShape true false 255", Global("seen"));
    EXPECT_EQ("2", Global("after"));
    EXPECT_FALSE(
        dynamic_cast<tg::CSwitchShape&>(*luabind::object_cast<tg::CShape*>(luabind::globals(L)["sw"]))
            .IsSwitching());
}

TEST_F(ShapeLuaTest, AShapeHandedToTheProgramOutlivesTheScriptsVariable) {
    ASSERT_EQ("", Run("local s = CSwitchShape(100, CColor(255, 0, 0, 255))\n"
                      "s:AddID(1)\n"
                      "s:SetId('handed')\n"
                      "keep_shape(s)\n"
                      "s = nil\n"
                      "collectgarbage('collect') collectgarbage('collect')\n"));
    ASSERT_EQ(1u, Kept().size());
    ASSERT_TRUE(Kept()[0]);
    EXPECT_EQ(1, Kept()[0].use_count()) << "the program alone holds it now";
    EXPECT_EQ("handed", Kept()[0]->GetId());
    EXPECT_EQ("CSwitchShape", Kept()[0]->GetType());
    // Given back, it is one object shared by both sides.
    ASSERT_EQ("", Run("again = kept_shape(0)\n"
                      "again:AddID(2)\n"
                      "id = again:GetId()\n"));
    EXPECT_EQ("handed", Global("id"));
    EXPECT_EQ((std::vector<int>{1, 2}), dynamic_cast<tg::CSwitchShape&>(*Kept()[0]).GetIDs());
    Kept().clear();
    ASSERT_EQ("", Run("collectgarbage('collect') type_after = again:GetType()"));
    EXPECT_EQ("CSwitchShape", Global("type_after")) << "the script still holds its share";
}

TEST_F(ShapeLuaTest, AShapeTheProgramOwnsIsSeenAndGoneIsALuaError) {
    auto holder = boost::make_shared<kv::gui::CWidgetComposition>("holder", 0);
    auto piece = boost::make_shared<tg::CFillShape>(10);
    piece->SetId("piece");
    holder->AddWidget(piece);
    luabind::globals(L)["holder"] = holder.get();
    ASSERT_EQ("", Run("piece = holder:GetWidget('piece')\n"
                      "seen = piece:GetType() .. ' ' .. piece:GetShapeID()\n"));
    EXPECT_EQ("CFillShape 1000", Global("seen"));
    // A shape the script shares cannot be given away whole; the refusal is
    // an error of the call, and the holder is left as it was.
    EXPECT_NE("", Run("holder:AddWidget(CShape(1, CColor(1, 2, 3, 255)))"));
    EXPECT_EQ(1u, holder->GetChildren().size());
    holder->ClearWidgets();
    piece.reset();
    const std::string error = Run("piece:GetShapeID()");
    EXPECT_NE(std::string::npos, error.find("the object no longer exists")) << error;
    EXPECT_EQ("", Run("shown = tostring(piece)"));
    EXPECT_NE(std::string::npos, Global("shown").find("(gone)")) << Global("shown");
}

TEST_F(ShapeLuaTest, PurgeShapesEmptiesTheCacheAndWrongArgumentsAreErrors) {
    ASSERT_EQ("", Run("a = CShape(1, CColor(1, 2, 3, 255)) b = CShape(2, CColor(1, 2, 3, 255))"));
    EXPECT_EQ(2u, tg::CountShapeImages());
    ASSERT_EQ("", Run("PurgeShapes()"));
    EXPECT_EQ(0u, tg::CountShapeImages());
    ASSERT_EQ("", Run("width = a:GetImage():GetImageSize().x"));
    EXPECT_EQ("4", Global("width")) << "a shape keeps its picture";
    for (const char* chunk :
         {"CShape('x', 1)", "CSwitchShape(1)", "CFillShape(CColor(1, 2, 3, 4))",
          "CShape(1, CColor(1, 2, 3, 4)):AddID(1)", "CSwitchShape(1, CColor(1,2,3,4)):AddID('q')",
          "CShape(1, CColor(1, 2, 3, 4)):IsEqualID()"})
        EXPECT_NE("", Run(chunk)) << chunk;
}

TEST_F(ShapeLuaTest, TheShapeParticleFactoriesAndTheMaskMoveAction) {
    ASSERT_EQ(
        "",
        Run("plain = CShapeParticleNode()\n"
            "shaped = CShapeParticleNode(1, CColor(255, 0, 0, 255))\n"
            "emitting = CShapeParticleNode(CLuaEmitter(nil, 'none', 10), 1, CColor(0, 0, 255, 255), true)\n"
            "node = CParticleNode()\n"
            "move = CMaskMoveAction(1)\n"
            "move:Do(node, 10)\n"
            "node:AddAction(move)\n"
            "seen = table.concat({plain:GetImage():GetImageSize().x, shaped:GetImage():GetImageSize().x,"
            "  tostring(emitting:IsEternal()), emitting:GetImage():GetImageSize().y,"
            "  node:GetPosition().x, node:GetPosition().y}, ' ')\n"));
    EXPECT_EQ("0 4 true 2 5 2", Global("seen"));
}

}  // namespace
