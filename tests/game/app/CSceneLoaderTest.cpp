#include "game/app/CSceneLoader.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <string>
#include <vector>

#include "framework/lua/CLua.h"
#include "game/app/CSceneLoader_lua.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/ScopedWorkingFolder.h"
#include "support/TempDir.h"

namespace {

using Names = std::vector<std::string>;

const std::string kFixture = testing_support::SourceDir() + "/tests/data/gameplaycfg/image_settings.xml";

class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ClearMessageBoxLog(); }
    void TearDown() override { platform::ClearMessageBoxLog(); }

    ScopedWorkingFolder mFolder;
};

struct SceneCase {
    const char* id;
    const char* god;
    Names floors;
};

TEST_F(SceneLoaderTest, RowsWithAnEvenFloorCountAreStoredInOrder) {
    tg::CSceneLoader loader(kFixture);
    const SceneCase cases[] = {
        {"meadow", "god_sun", {"grass", "rock", "grass_melt", "rock_melt"}},
        {"gap", "god_gap", {"a", "", "b", "c"}},                          // two blanks give an empty name
        {"cave", "god_new", {"ice", "fire", "ice_melt", "fire_melt"}},  // the later row of the id
    };
    for (const SceneCase& c : cases) {
        const tg::CSceneDefinition* scene = loader.GetScene(c.id);
        ASSERT_NE(scene, nullptr) << c.id;
        EXPECT_EQ(scene->mId, c.id);
        EXPECT_EQ(scene->mGodImage, c.god) << c.id;
        EXPECT_EQ(scene->mFloors, c.floors) << c.id;
    }
    for (const char* id : {"empty", "odd", "unknown", ""}) EXPECT_EQ(loader.GetScene(id), nullptr) << id;
}

TEST_F(SceneLoaderTest, EachRowWithAnOddFloorCountShowsTheBox) {
    tg::CSceneLoader loader(kFixture);
    const auto log = platform::GetMessageBoxLog();
    ASSERT_EQ(log.size(), 2u);  // "empty" (one empty name) and "odd"
    for (const auto& box : log) {
        EXPECT_EQ(box.caption, "image_setting error");
        EXPECT_EQ(platform::CodePage::ToUtf8(box.text), "Кол-во изображений для этажей не делится на 2!");
    }
}

TEST_F(SceneLoaderTest, LoadingAgainAddsAndReplacesInPlace) {
    tg::CSceneLoader loader(kFixture);
    tg::CSceneDefinition* cave = loader.GetScene("cave");
    ASSERT_NE(cave, nullptr);
    mFolder.Dir().Write("properties/more.xml",
                        "<data><image_setting id='cave' floors='x x_melt' god='god_x'/>"
                        "<image_setting id='hill' floors='h h_melt'/></data>");
    loader.LoadScenes("PROPERTIES\\more.xml");
    EXPECT_EQ(loader.GetScene("cave"), cave);
    EXPECT_EQ(cave->mFloors, (Names{"x", "x_melt"}));
    EXPECT_EQ(cave->mGodImage, "god_x");
    ASSERT_NE(loader.GetScene("hill"), nullptr);
    EXPECT_EQ(loader.GetScene("hill")->mGodImage, "");  // the column's default
    EXPECT_NE(loader.GetScene("meadow"), nullptr);
}

TEST_F(SceneLoaderTest, AnUnreadableFileThrowsAndAddsNothing) {
    tg::CSceneLoader loader(kFixture);
    mFolder.Dir().Write("broken.xml", "<data><image_setting id='new' floors='a b'");
    mFolder.Dir().Write("nodata.xml", "<table><image_setting id='new' floors='a b'/></table>");
    const std::pair<const char*, const char*> cases[] = {
        {"missing.xml", "Unable to load XML document into the parser"},
        {"broken.xml", "Unable to load XML document into the parser"},
        {"nodata.xml", "Unable to locate 'data' XML node"},
    };
    for (const auto& [file, text] : cases) {
        try {
            loader.LoadScenes(file);
            ADD_FAILURE() << file << " loaded";
        } catch (const char* error) {
            EXPECT_STREQ(error, text) << file;
        }
    }
    EXPECT_EQ(loader.GetScene("new"), nullptr);
    EXPECT_NE(loader.GetScene("meadow"), nullptr);
}

// One test for the process-wide loader, since its first use happens once.
TEST_F(SceneLoaderTest, TheSingletonLoadsItsFileOnFirstUseAndARetryAfterAFailureWorks) {
    try {
        tg::scene_loader();
        FAIL() << "made without its file";
    } catch (const char* error) {
        EXPECT_STREQ(error, "Unable to load XML document into the parser");
    }
    mFolder.Dir().Write("properties/image_settings.xml", testing_support::ReadWholeFile(kFixture));
    tg::CSceneLoader& loader = tg::scene_loader();
    EXPECT_EQ(&tg::scene_loader(), &loader);
    ASSERT_NE(loader.GetScene("meadow"), nullptr);

    kv::lua::CLua machine{"", false};
    lua_State* L = machine.GetState();
    luabind::module(L)[tg::LuaBindCSceneLoader(), tg::LuaBindSceneLoaderFunction()];
    ASSERT_EQ(luaL_dostring(L, "local s = scene_loader():GetScene('meadow')\n"
                               "god = s.god_image\n"
                               "s.god_image = 'god_moon'\n"
                               "unknown = scene_loader():GetScene('unknown') == nil\n"),
              LUA_OK)
        << lua_tostring(L, -1);
    lua_getglobal(L, "god");
    EXPECT_STREQ(lua_tostring(L, -1), "god_sun");
    lua_getglobal(L, "unknown");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 2);
    EXPECT_EQ(loader.GetScene("meadow")->mGodImage, "god_moon");
}

}  // namespace
