#pragma once
#include <luabind/scope.hpp>

namespace kv::lua {

// Class "CLua" without a Lua constructor (scripts receive machines from the
// program), with methods LoadScript (path) and CheckFileChanges ().
luabind::scope LuaBindCLua();

}  // namespace kv::lua
