// A shape picked up from the pipeline and thrown into the discard bin by
// clicks through the widget manager, with the rules in a script.
#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include <boost/make_shared.hpp>

#include <string>

#include "framework/gui/AgentInputHarness.h"
#include "framework/lua/CLua.h"
#include "game/app/CConstantsRegistry.h"
#include "game/app/GameLuaApi.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CPipeline.h"
#include "game/meta/GameWidgets.h"
#include "platform/MessageBox.h"
#include "support/LuaChunk.h"

namespace {

class BoardScenarioTest : public agent_test::AgentInputHarness {
protected:
    void SetUp() override {
        AgentInputHarness::SetUp();
        platform::ClearMessageBoxLog();
        tg::RegisterGameWidgetCreators();
        tg::constants_registry().GetGroup("pipeline") = {{"speed", "1000"}, {"offset", "0"}};
        tg::constants_registry().GetGroup("discard")["door_time"] = "100";
        screen = boost::make_shared<kv::gui::CWidgetComposition>("screen", 1);
        screen->LoadTemplate(*Template("<screen>"
                                       "<pipeline id='conveyor' y='500' width='400' height='60' layer='1'/>"
                                       "<discard id='bin' x='600' y='500' image='SLTHUMB' image_glow='TALLTHUMB' "
                                       "timeout='0' layer='2'/>"
                                       "<cursor id='hand' width='800' height='600' layer='5'/>"
                                       "</screen>",
                                       "screen"));
        root->AddWidget(screen);
        pipeline = boost::dynamic_pointer_cast<tg::CPipeline>(screen->GetWidget("conveyor"));
        cursor = boost::dynamic_pointer_cast<tg::CCursor>(screen->GetWidget("hand"));
        discard = boost::dynamic_pointer_cast<tg::CDiscard>(screen->GetWidget("bin"));
        ASSERT_TRUE(pipeline && cursor && discard);

        tg::RegisterLuaBindings(mLua);
        L = mLua.GetState();
        luabind::globals(L)["screen"] = static_cast<kv::gui::CBaseWidget*>(screen.get());
        luabind::globals(L)["machine"] = &mLua;
        ASSERT_EQ(testing_support::RunChunk(
                      L,
                      "pipeline = ConvertToCPipeline(screen:GetWidget('conveyor'))\n"
                      "cursor = ConvertToCCursor(screen:GetWidget('hand'))\n"
                      "discard = ConvertToCDiscard(screen:GetWidget('bin'))\n"
                      "pipeline:SetLua(machine) discard:SetLua(machine)\n"
                      "for i = 1, 2 do\n"
                      "  local s = CShape(-1, CColor(0, 0, 0, 255)) s:Resize(40, 40) pipeline:AddShape(s)\n"
                      "end\n"
                      "log = ''\n"
                      "function on_pickup_shape(p, s)\n"
                      "  log = log .. 'pickup' .. p:GetShapeNumber(s) .. ' '\n"
                      "  if cursor:GetShape() == nil then p:RemoveShape(s) cursor:SetShape(s) end\n"
                      "end\n"
                      "function on_discard_mouse_down()\n"
                      "  log = log .. 'down '\n"
                      "  local s = cursor:GetShape()\n"
                      "  if s ~= nil and discard:IsReady() then cursor:ClearShape() discard:DiscardShape(s) end\n"
                      "end\n"
                      "function on_discard_mouse_up() log = log .. 'up ' end\n"),
                  "");
    }
    void TearDown() override {
        tg::constants_registry().GetGroup("pipeline").clear();
        tg::constants_registry().GetGroup("discard").erase("door_time");
        screen.reset();
        pipeline.reset();
        cursor.reset();
        discard.reset();
        AgentInputHarness::TearDown();
        platform::ClearMessageBoxLog();
    }

    void Tick(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            agent->Update(10);
            agent->UpdateF(10);
        }
    }
    std::string TakeLog() {
        const std::string log = testing_support::GlobalText(L, "log");
        EXPECT_EQ(testing_support::RunChunk(L, "log = ''"), "");
        return log;
    }

    kv::lua::CLua mLua{"board scenario lua", false};
    lua_State* L = nullptr;
    boost::shared_ptr<kv::gui::CWidgetComposition> screen;
    boost::shared_ptr<tg::CPipeline> pipeline;
    boost::shared_ptr<tg::CCursor> cursor;
    boost::shared_ptr<tg::CDiscard> discard;
};

TEST_F(BoardScenarioTest, AShapeGoesFromThePipelineOverTheCursorIntoTheDiscard) {
    Tick(60);  // 1000 px/s: both shapes reach their slots
    ASSERT_EQ(pipeline->EnumShapes(), 2);
    const tg::CShapePtr first = pipeline->GetShape(0), second = pipeline->GetShape(1);
    EXPECT_FLOAT_EQ(first->GetRect().mX, 0);
    EXPECT_FLOAT_EQ(second->GetRect().mX, 40);

    // A click on the front shape: the script moves it to the cursor.
    Click(20, 520);
    EXPECT_EQ(TakeLog(), "pickup0 ");
    EXPECT_EQ(cursor->GetShape(), first);
    EXPECT_EQ(first->GetParent(), cursor.get());
    EXPECT_FLOAT_EQ(first->GetRect().mX, 0);  // centred on the pointer
    EXPECT_FLOAT_EQ(first->GetRect().mY, 500);
    Tick(5);  // the queue closes up at the conveyor speed
    EXPECT_FLOAT_EQ(second->GetRect().mX, 0);
    ASSERT_EQ(pipeline->EnumShapes(), 1);

    // The shape follows the pointer to the bin.
    Manager().MouseMove(610, 510);
    EXPECT_FLOAT_EQ(first->GetRect().mX, 590);
    EXPECT_FLOAT_EQ(first->GetRect().mY, 490);
    EXPECT_TRUE(discard->IsHover());
    // A click on the bin throws it away behind the door.
    Click(610, 510);
    EXPECT_EQ(TakeLog(), "down up ");
    EXPECT_FALSE(cursor->GetShape());
    EXPECT_EQ(discard->GetDiscardedShape(), first);
    EXPECT_EQ(first->GetParent(), discard.get());
    Tick(4);
    EXPECT_EQ(discard->GetDiscardedShape(), first);
    Tick(1);  // half the door time
    EXPECT_FALSE(discard->GetDiscardedShape());
    Tick(6);
    EXPECT_FLOAT_EQ(discard->GetDoor()->GetRect().mY, -20);  // parked again
    EXPECT_EQ(first->GetParent(), nullptr);

    // A middle click on the pipeline asks nothing; with the cursor empty
    // again the next shape can be picked up.
    Click(20, 520, 2);
    EXPECT_EQ(TakeLog(), "");
    Click(20, 520);
    EXPECT_EQ(TakeLog(), "pickup0 ");
    EXPECT_EQ(cursor->GetShape(), second);
    EXPECT_EQ(pipeline->EnumShapes(), 0);
    EXPECT_TRUE(platform::GetMessageBoxLog().empty());
}

}  // namespace
