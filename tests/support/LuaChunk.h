#pragma once
// The two calls every binding test makes on a machine of its own.
#include <lua.hpp>

#include <string>

namespace testing_support {

// Runs a chunk in protected mode; "" on success, else the error text (an
// error without text reads "<empty error>", never as success). The stack is
// left as it was.
inline std::string RunChunk(lua_State* L, const std::string& chunk) {
    const int top = lua_gettop(L);
    std::string error;
    if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
        error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        if (error.empty())
            error = "<empty error>";
    }
    lua_settop(L, top);
    return error;
}

// A global as text: "<nil>" when it is nil or not convertible.
inline std::string GlobalText(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "<nil>";
    lua_pop(L, 1);
    return value;
}

}  // namespace testing_support
