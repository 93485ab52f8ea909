#include "game/app/CSceneLoader_lua.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <string>

#include "framework/lua/CLua.h"
#include "game/app/CSceneLoader.h"
#include "platform/MessageBox.h"
#include "support/TempDir.h"
#include "support/LuaChunk.h"

namespace {

const std::string kFixture = testing_support::SourceDir() + "/tests/data/gameplaycfg/image_settings.xml";

// A loader of the test's own, handed to the script as the global "loader",
// so that these tests leave the process-wide one alone.
class SceneLoaderLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = mMachine.GetState();
        luabind::module(L)[tg::LuaBindCSceneLoader()];
        luabind::globals(L)["loader"] = &mLoader;
        lua_pushstring(L, kFixture.c_str());
        lua_setglobal(L, "fixture");
    }
    void TearDown() override { platform::ClearMessageBoxLog(); }

    std::string Run(const std::string& chunk) { return testing_support::RunChunk(L, chunk); }
    std::string Global(const char* name) { return testing_support::GlobalText(L, name); }

    tg::CSceneLoader mLoader{kFixture};
    kv::lua::CLua mMachine{"", false};
    lua_State* L = nullptr;
};

TEST_F(SceneLoaderLuaTest, ScriptsFindScenesAndSetTheirGodImage) {
    ASSERT_EQ(Run("local s = loader:GetScene('cave')\n"
                  "god = s.god_image\n"
                  "s.god_image = 'god_changed'\n"
                  "again = loader:GetScene('cave').god_image\n"
                  "unknown = tostring(loader:GetScene('unknown'))\n"
                  "odd = tostring(loader:GetScene('odd'))\n"),
              "");
    EXPECT_EQ(Global("god"), "god_new");
    EXPECT_EQ(Global("again"), "god_changed");
    EXPECT_EQ(Global("unknown"), "nil");
    EXPECT_EQ(Global("odd"), "nil");
    EXPECT_EQ(mLoader.GetScene("cave")->mGodImage, "god_changed");
}

TEST_F(SceneLoaderLuaTest, LoadScenesFromAScriptAndItsErrors) {
    platform::ClearMessageBoxLog();
    ASSERT_EQ(Run("loader:LoadScenes(fixture)"), "");
    EXPECT_EQ(platform::GetMessageBoxLog().size(), 2u);
    const std::string error = Run("loader:LoadScenes('missing.xml')");
    EXPECT_NE(error.find("Unable to load XML document into the parser"), std::string::npos) << error;
    EXPECT_NE(Run("loader:LoadScenes()"), "");
    EXPECT_NE(Run("CSceneLoader()"), "");  // no Lua constructor
    EXPECT_NE(Run("CSceneDefinition()"), "");
}

}  // namespace
