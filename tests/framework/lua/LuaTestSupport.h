#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "framework/lua/CLua.h"
#include "platform/MessageBox.h"

namespace lua_test {

// Reads a global of the machine's state without leaving anything behind.
inline std::string GlobalString(kv::lua::CLua& machine, const char* name) {
    lua_State* L = machine.GetState();
    lua_getglobal(L, name);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string result = text ? std::string(text, length) : std::string("<not a string>");
    lua_pop(L, 1);
    return result;
}

inline double GlobalNumber(kv::lua::CLua& machine, const char* name) {
    lua_State* L = machine.GetState();
    lua_getglobal(L, name);
    const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1.0;
    lua_pop(L, 1);
    return value;
}

inline std::string GlobalType(kv::lua::CLua& machine, const char* name) {
    lua_State* L = machine.GetState();
    lua_getglobal(L, name);
    std::string result = luaL_typename(L, -1);
    lua_pop(L, 1);
    return result;
}

// Every test starts with an empty box log.
class LuaTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ClearMessageBoxLog(); }
    void TearDown() override { platform::ClearMessageBoxLog(); }

    static std::vector<platform::MessageBoxRecord> Boxes() { return platform::GetMessageBoxLog(); }
};

}  // namespace lua_test
