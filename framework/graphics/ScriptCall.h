#pragma once
// Calls from particles into Lua that tell the caller whether they failed, so
// that a failing script function is reported once instead of on every tick.

#include <lua.hpp>

#include <luabind/detail/call_function.hpp>
#include <luabind/object.hpp>
#include <luabind/shared_ptr_converter.hpp>

#include <exception>
#include <string>

#include "framework/lua/CLua.h"

namespace kv::graphics {

namespace detail {

// Pushes the global `name`, looked up in protected mode (the globals table
// may have metamethods); on failure the error message is pushed instead.
bool PushGlobalFunction(lua_State* L, const std::string& name);
// Leaves one error value above `top`, hands it to the machine's OnError when
// `report` is set, and restores the stack height.
void HandleCallFailure(kv::lua::CLua& machine, lua_State* L, int top, const std::exception& e,
                       bool report);

}  // namespace detail

// Calls the global Lua function `function` with the arguments; no result is
// read. True when the call ran (or there was nothing to call: no machine or
// no state), false when it failed. A failure shows the machine's error boxes
// only when `report` is set. No exception leaves this function.
template <typename... Args>
bool CallScriptFunction(kv::lua::CLua* machine, const std::string& function, bool report,
                        const Args&... args) {
    if (!machine)
        return true;
    lua_State* L = machine->GetState();
    if (!L)
        return true;
    const int top = lua_gettop(L);
    try {
        if (!detail::PushGlobalFunction(L, function))
            throw luabind::error(L);
        luabind::object callee(luabind::from_stack(L, -1));
        lua_pop(L, 1);
        luabind::call_function<void>(callee, args...);
        return true;
    } catch (const std::exception& e) {
        detail::HandleCallFailure(*machine, L, top, e, report);
        return false;
    }
}

// Compiles (luaL_loadstring) and runs a chunk of Lua text; the same contract.
bool RunScriptText(kv::lua::CLua* machine, const std::string& code, bool report);

}  // namespace kv::graphics
