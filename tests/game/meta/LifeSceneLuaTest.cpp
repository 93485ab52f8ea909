// The Lua class CLifeScene: reached through its cast, driven by a script,
// and an error, not a crash, once the scene is gone.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <luabind/luabind.hpp>

#include <string>

#include "LifeSceneTestSupport.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "game/meta/CLifeScene.h"
#include "support/LuaChunk.h"

using testing_support::GlobalText;
using testing_support::RunChunk;
using tg::CLifeScene;

namespace {

// Drives a life scene through Lua scripts and compares the strings they build with values worked
// out from the test pictures. SetUp registers the bindings, puts the scene on a board under an id
// and hands the board and the town to Lua as raw pointers, so the members' order matters: the
// world comes first and outlives the machine that points into it. Scripts run one after another in
// the same machine, so globals such as scene carry over between chunks. Time passes only when a
// test updates the board.
class LifeSceneLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::RegisterLuaBindings(mMachine);
        mBoard->MoveTo(100, 50);
        mScene = life_test::MakeScene(mTemplates, 5, 7);
        mScene->SetId("life");
        mBoard->AddWidget(mScene);
        luabind::globals(L())["board"] = mBoard.get();
        luabind::globals(L())["town"] = &world.town;
        ASSERT_EQ("", RunChunk(L(), "scene = ConvertToCLifeScene(board:GetWidget('life'))"));
    }
    lua_State* L() { return mMachine.GetState(); }

    life_test::World world;
    board_test::Templates mTemplates;
    kv::lua::CLua mMachine{"life scene lua machine"};
    boost::shared_ptr<kv::gui::CWidgetComposition> mBoard =
        boost::make_shared<kv::gui::CWidgetComposition>("board", 0);
    boost::shared_ptr<life_test::CRecordingScene> mScene;
};

// The expected rectangles are absolute: the board at (100, 50) plus the scene at (5, 7) gives
// 105,57. The first floor is 10 high, so after InstantMelt the next one, 6 high, starts at 57 + 10
// = 67. A scene not yet shown counts as all melted.
TEST_F(LifeSceneLuaTest, AScriptShowsMeltsAndDarkensTheScene) {
    ASSERT_EQ("", RunChunk(L(), R"(
        local function rect(r) return r.mX .. "," .. r.mY .. "," .. r.mWidth .. "," .. r.mHeight end
        out = tostring(ConvertToCLifeScene(board)) .. " " .. tostring(scene:IsAllMelted()) .. " " ..
              rect(scene:GetMeltRect())
        scene:ShowScene(town, false)
        out = out .. " " .. tostring(scene:IsAllMelted()) .. " " .. rect(scene:GetMeltRect()) .. " " ..
              scene:GetMeltDirection()
        scene:InstantMelt()
        out = out .. " " .. scene:GetMeltCount() .. " " .. scene:GetMeltDirection() .. " " ..
              rect(scene:GetMeltRect())
        scene:Melt()
        out = out .. " " .. scene:GetState()
        scene:ChangeDark()
        out = out .. " " .. scene:GetState() .. " " .. tostring(scene:IsDark())
    )"));
    EXPECT_EQ("nil true 0,0,1,1 false 105,57,40,10 1 1 -1 105,67,40,6 3 4 false", GlobalText(L(), "out"));
    // 30 updates of 10 ms make 300 ms, the whole darken_time. Fewer would leave the scene in state
    // 4 and not yet dark.
    for (int i = 0; i < 30; ++i)
        mBoard->Update(10);
    // The melt count is still 1 because ChangeDark came right after Melt, before any update could
    // finish that floor. Showing nil then resets the count to 0 but leaves the scene dark.
    ASSERT_EQ("", RunChunk(L(), R"(
        out = scene:GetState() .. " " .. tostring(scene:IsDark()) .. " " .. scene:GetMeltCount()
        scene:CacheImage(true)
        scene:ShowScene(nil, false)
        out = out .. " " .. tostring(scene:IsAllMelted()) .. " " .. scene:GetMeltCount()
    )"));
    EXPECT_EQ("0 true 1 true 0", GlobalText(L(), "out"));
    EXPECT_TRUE(mScene->IsCached());
    EXPECT_TRUE(mScene->IsDark());
    EXPECT_EQ(nullptr, mScene->GetScene());
    EXPECT_EQ(3, mScene->Count(CLifeScene::kMoveSound) + mScene->Count(CLifeScene::kMeltSound));
}

TEST_F(LifeSceneLuaTest, ASceneThatIsGoneIsALuaError) {
    // The scene's own class is used here in place of the recording one, so the cast is tried on
    // both.
    auto plain = life_test::MakeScene<CLifeScene>(mTemplates);
    plain->SetId("plain");
    mBoard->AddWidget(plain);
    ASSERT_EQ(
        "",
        RunChunk(L(), "plain = ConvertToCLifeScene(board:GetWidget('plain')) plain:ShowScene(town, true)"));
    // The definition lists six pictures: three floors, then their melted versions, so half of them
    // become floors.
    EXPECT_EQ(3u, plain->GetFloors().size());
    mBoard->ClearWidgets();
    plain.reset();
    // The board and the test each hold the scenes, so both must let go before the Lua globals
    // outlive their objects.
    mScene.reset();
    for (const char* call : {"plain:Melt()", "plain:GetMeltRect()", "scene:IsAllMelted()"}) {
        const std::string error = RunChunk(L(), call);
        EXPECT_NE(std::string::npos, error.find("the object no longer exists")) << call << ": " << error;
    }
    EXPECT_NE(std::string::npos,
              RunChunk(L(), "plain:Melt()").find("CLifeScene: the object no longer exists"));
    // The board itself is still alive, so a lookup of the removed id is no error: it gives nil,
    // and the cast passes nil on.
    EXPECT_EQ("", RunChunk(L(), "gone = tostring(ConvertToCLifeScene(board:GetWidget('life')))"));
    EXPECT_EQ("nil", GlobalText(L(), "gone"));
}

}  // namespace
