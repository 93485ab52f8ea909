#include "framework/graphics/ScriptCall.h"

namespace kv::graphics {

namespace {

int LookupGlobal(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushvalue(L, 1);
    lua_gettable(L, -2);
    return 1;
}

}  // namespace

namespace detail {

bool PushGlobalFunction(lua_State* L, const std::string& name) {
    lua_pushcfunction(L, &LookupGlobal);
    lua_pushlstring(L, name.data(), name.size());
    return lua_pcall(L, 1, 1, 0) == LUA_OK;
}

void HandleCallFailure(kv::lua::CLua& machine, lua_State* L, int top, const std::exception& e,
                       bool report) {
    // A Lua error leaves its message on top; any other failure (an argument
    // luabind cannot convert) may leave half-pushed values, which are dropped.
    if (dynamic_cast<const luabind::error*>(&e) && lua_gettop(L) > top) {
        if (lua_gettop(L) > top + 1) {
            lua_replace(L, top + 1);
            lua_settop(L, top + 1);
        }
    } else {
        lua_settop(L, top);
        lua_pushnil(L);
    }
    if (report) {
        try {
            machine.OnError(L, &e);
        } catch (...) {
            // A failing report must not end the particle update.
        }
    }
    if (lua_gettop(L) > top)
        lua_settop(L, top);
}

}  // namespace detail

bool RunScriptText(kv::lua::CLua* machine, const std::string& code, bool report) {
    if (!machine)
        return true;
    lua_State* L = machine->GetState();
    if (!L)
        return true;
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, code.c_str()) == LUA_OK && lua_pcall(L, 0, 0, 0) == LUA_OK)
        return true;
    if (report) {
        try {
            machine->OnError(L, nullptr);
        } catch (...) {
        }
    }
    lua_settop(L, top);
    return false;
}

}  // namespace kv::graphics
