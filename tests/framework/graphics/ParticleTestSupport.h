#pragma once
// A Lua machine with the toolkit's and the particle system's classes, and
// small helpers shared by the particle tests.

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/ParticleLuaApi.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"
#include "platform/MessageBox.h"

namespace particle_test {

class ScriptedTest : public ::testing::Test {
protected:
    explicit ScriptedTest(const std::string& id = "particle test machine") : mLua(id) {}

    void SetUp() override {
        platform::ClearMessageBoxLog();
        kv::gui::RegisterToolkitLuaBindings(mLua);
        kv::graphics::RegisterParticleLuaBindings(mLua);
    }
    void TearDown() override { platform::ClearMessageBoxLog(); }

    // Runs a chunk and fails the test when it does not run cleanly.
    void Run(const std::string& code) {
        lua_State* L = mLua.GetState();
        ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
    }
    // The Lua error text of a chunk that should fail, empty when it ran.
    std::string RunFailing(const std::string& code) {
        lua_State* L = mLua.GetState();
        if (luaL_dostring(L, code.c_str()) == LUA_OK)
            return std::string();
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return text;
    }
    double Number(const std::string& expression) {
        lua_State* L = mLua.GetState();
        const std::string code = "return " + expression;
        if (luaL_dostring(L, code.c_str()) != LUA_OK) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
            return -12345;
        }
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    std::string String(const std::string& expression) {
        lua_State* L = mLua.GetState();
        const std::string code = "return tostring(" + expression + ")";
        if (luaL_dostring(L, code.c_str()) != LUA_OK) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_pop(L, 1);
            return "<error>";
        }
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }
    static std::vector<platform::MessageBoxRecord> Boxes() { return platform::GetMessageBoxLog(); }
    static std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        for (const auto& box : platform::GetMessageBoxLog())
            captions.push_back(box.caption);
        return captions;
    }

    kv::lua::CLua mLua;
};

}  // namespace particle_test
