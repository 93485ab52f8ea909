// The Lua bindings of the pipeline, the cursor and the discard bin.
#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <boost/make_shared.hpp>

#include <string>

#include "BoardTestSupport.h"
#include "framework/gui/CBaseWidget.h"
#include "framework/gui/GuiTestResources.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CPipeline.h"
#include "platform/MessageBox.h"
#include "support/LuaChunk.h"

namespace {

using board_test::MakeShape;

class BoardLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ClearMessageBoxLog();
        tg::constants_registry().GetGroup("pipeline") = {{"speed", "100"}, {"offset", "10"}};
        tg::RegisterLuaBindings(mLua);
        L = mLua.GetState();
        pipeline = boost::make_shared<tg::CPipeline>(mTemplates.Get("<p width='400'/>", "p"));
        cursor = boost::make_shared<tg::CCursor>(mTemplates.Get("<c/>", "c"));
        discard = boost::make_shared<tg::CDiscard>();
        Expose("pipeline_widget", pipeline.get());
        Expose("cursor_widget", cursor.get());
        Expose("discard_widget", discard.get());
        luabind::globals(L)["machine"] = &mLua;
    }
    void TearDown() override {
        tg::constants_registry().GetGroup("pipeline").clear();
        platform::ClearMessageBoxLog();
    }

    // As a script gets a widget from the tree: typed as the base class.
    void Expose(const char* name, kv::gui::CBaseWidget* widget) { luabind::globals(L)[name] = widget; }
    std::string Run(const std::string& chunk) { return testing_support::RunChunk(L, chunk); }
    std::string Global(const char* name) { return testing_support::GlobalText(L, name); }

    kv::lua::CLua mLua{"board lua test", false};
    lua_State* L = nullptr;
    board_test::Templates mTemplates;
    boost::shared_ptr<tg::CPipeline> pipeline;
    boost::shared_ptr<tg::CCursor> cursor;
    boost::shared_ptr<tg::CDiscard> discard;
};

TEST_F(BoardLuaTest, TheCastsGiveTheWidgetOfTheirClassOrNil) {
    ASSERT_EQ(Run("r = tostring(ConvertToCPipeline(pipeline_widget) ~= nil) .. ' ' ..\n"
                  "    tostring(ConvertToCPipeline(cursor_widget) == nil) .. ' ' ..\n"
                  "    tostring(ConvertToCCursor(cursor_widget) ~= nil) .. ' ' ..\n"
                  "    tostring(ConvertToCCursor(discard_widget) == nil) .. ' ' ..\n"
                  "    tostring(ConvertToCDiscard(discard_widget) ~= nil) .. ' ' ..\n"
                  "    tostring(ConvertToCDiscard(pipeline_widget) == nil)\n"
                  "n = ConvertToCPipeline(pipeline_widget):EnumShapes()"),
              "");
    EXPECT_EQ(Global("r"), "true true true true true true");
    EXPECT_EQ(Global("n"), "0");
    // No constructors: the widgets come from templates.
    EXPECT_NE(Run("x = CPipeline()"), "");
    EXPECT_NE(Run("x = CDiscard()"), "");
    EXPECT_NE(Run("x = CCursor()"), "");
}

TEST_F(BoardLuaTest, ThePipelineSharesTheScriptsShapesAndRemovesTheFirst) {
    ASSERT_EQ(Run("p = ConvertToCPipeline(pipeline_widget)\n"
                  "keep = CShape(-1, CColor(0, 0, 0, 255))\n"
                  "p:AddShape(CShape(-1, CColor(0, 0, 0, 255)))\n"
                  "p:AddShape(keep)\n"
                  "p:AddShape(nil)\n"
                  "collectgarbage() collectgarbage()\n"
                  "n = p:EnumShapes()\n"
                  "first = tostring(p:GetShape(0) ~= nil) .. ' ' .. tostring(p:GetShape(-1) == nil) .. ' ' ..\n"
                  "    tostring(p:GetShape(2) == nil)\n"
                  "index = p:GetShapeNumber(keep)\n"
                  "p:HideShapes(100)\n"
                  "p:SetLua(machine)\n"
                  "p:RemoveFirstShape()\n"
                  "after = p:EnumShapes() .. ' ' .. p:GetShapeNumber(keep)\n"
                  "p:RemoveShape(keep)\n"
                  "p:RemoveFirstShape()\n"
                  "p:AddShape(keep)\n"
                  "p:Clear()\n"
                  "alive = keep:GetShapeID()\n"),
              "");
    EXPECT_EQ(Global("n"), "2");
    EXPECT_EQ(Global("first"), "true true true");
    EXPECT_EQ(Global("index"), "1");
    EXPECT_EQ(Global("after"), "1 0");
    // The script's own shape outlives the pipeline's hold.
    EXPECT_EQ(Global("alive"), "-1");
    EXPECT_EQ(pipeline->GetLua(), &mLua);
    EXPECT_FLOAT_EQ(pipeline->GetFadeTime(), 0);  // Clear stopped the fade
    EXPECT_EQ(pipeline->EnumShapes(), 0);

    // A shape the script made and dropped lives on in the pipeline.
    ASSERT_EQ(Run("p:AddShape(CShape(-1, CColor(0, 0, 0, 255))) collectgarbage() collectgarbage()"), "");
    ASSERT_EQ(pipeline->EnumShapes(), 1);
    EXPECT_EQ(pipeline->GetShape(0)->GetShapeID(), -1);
    // Something other than a shape is refused with a Lua error.
    EXPECT_NE(Run("p:AddShape(p)"), "");
    EXPECT_NE(Run("p:AddShape(3)"), "");
    EXPECT_EQ(pipeline->EnumShapes(), 1);
}

TEST_F(BoardLuaTest, TheCursorAndTheDiscardWorkFromScripts) {
    ASSERT_EQ(Run("c = ConvertToCCursor(cursor_widget)\n"
                  "s = CShape(-1, CColor(0, 0, 0, 255))\n"
                  "empty = tostring(c:GetShape() == nil)\n"
                  "c:SetShape(s)\n"),
              "");
    ASSERT_EQ(Run("carried = c:GetShape():GetShapeID()\n"
                  "c:HideShape(100)\n"
                  "c:UpdateCoords()\n"
                  "c:ClearShape()\n"
                  "cleared = tostring(c:GetShape() == nil)\n"
                  "c:Hide(true)\n"
                  "visible = tostring(c:IsVisible())\n"
                  "d = ConvertToCDiscard(discard_widget)\n"
                  "d:SetLua(machine)\n"
                  "d:Pause()\n"
                  "ready = tostring(d:IsReady())\n"
                  "d:DiscardShape(s)\n"
                  "d:DiscardShape(nil)\n"),
              "");
    EXPECT_EQ(Global("empty"), "true");
    EXPECT_EQ(Global("carried"), "-1");
    EXPECT_EQ(Global("cleared"), "true");
    EXPECT_EQ(Global("visible"), "false");
    EXPECT_EQ(Global("ready"), "false");
    EXPECT_FALSE(cursor->IsVisible());
    EXPECT_EQ(discard->GetLua(), &mLua);
    // A discard without a door keeps nothing.
    EXPECT_FALSE(discard->GetDiscardedShape());
    EXPECT_NE(Run("c:SetShape(d)"), "");
    EXPECT_NE(Run("d:DiscardShape(c)"), "");
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

// A script may take a shape off a widget's children itself; the widget's own
// removal later must not fail (nor throw from inside an update).
TEST_F(BoardLuaTest, AShapeTheScriptAlreadyTookOffIsNotRemovedTwice) {
    const auto door = gui_test::MakeGradient(30, 20);
    gui_test::Resources resources({{"IMAGE_DOOR", door.get(), ""}});
    tg::constants_registry().GetGroup("discard")["door_time"] = "100";
    discard = boost::make_shared<tg::CDiscard>(mTemplates.Get("<d image='IMAGE_DOOR'/>", "d"));
    Expose("discard_widget", discard.get());
    ASSERT_EQ(Run("p = ConvertToCPipeline(pipeline_widget)\n"
                  "c = ConvertToCCursor(cursor_widget)\n"
                  "d = ConvertToCDiscard(discard_widget)\n"
                  "a = CShape(-1, CColor(0, 0, 0, 255))\n"
                  "b = CShape(-1, CColor(0, 0, 0, 255))\n"
                  "p:AddShape(a) p:AddShape(b)\n"
                  "p:RemoveWidget(a) p:RemoveFirstShape()\n"
                  "p:RemoveWidget(b) p:Clear()\n"
                  "s = CShape(-1, CColor(0, 0, 0, 255))\n"
                  "c:SetShape(s) c:RemoveWidget(s) c:ClearShape()\n"
                  "d:DiscardShape(s) d:RemoveWidget(s)\n"),
              "");
    EXPECT_EQ(pipeline->EnumShapes(), 0);
    EXPECT_FALSE(cursor->GetShape());
    for (int tick = 0; tick < 10; ++tick)
        discard->Update(10);
    EXPECT_FALSE(discard->GetDiscardedShape());
    // Discarding it again after the script took it off puts it back.
    ASSERT_EQ(Run("d:DiscardShape(s)"), "");
    EXPECT_EQ(discard->GetDiscardedShape()->GetParent(), discard.get());
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
    tg::constants_registry().GetGroup("discard").erase("door_time");
}

TEST_F(BoardLuaTest, AWidgetThatIsGoneIsALuaErrorNotACrash) {
    ASSERT_EQ(Run("p = ConvertToCPipeline(pipeline_widget)\n"
                  "c = ConvertToCCursor(cursor_widget)\n"
                  "d = ConvertToCDiscard(discard_widget)\n"),
              "");
    pipeline->AddShape(MakeShape(50, 50));
    ASSERT_EQ(Run("s = p:GetShape(0)"), "");
    pipeline.reset();
    cursor.reset();
    discard.reset();
    EXPECT_NE(Run("p:EnumShapes()").find("CPipeline: the object no longer exists"), std::string::npos)
        << Run("p:EnumShapes()");
    EXPECT_NE(Run("c:ClearShape()").find("CCursor: the object no longer exists"), std::string::npos);
    EXPECT_NE(Run("d:Pause()").find("CDiscard: the object no longer exists"), std::string::npos);
    // The shape the pipeline held went with it.
    EXPECT_NE(Run("s:GetShapeID()").find("no longer exists"), std::string::npos);
}

}  // namespace
