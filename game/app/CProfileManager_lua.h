#pragma once
#include <luabind/scope.hpp>

namespace tg {

// The class "CProfileManager" and the global function "profile_manager";
// the profiles it hands out need LuaBindProfile registered too.
luabind::scope LuaBindProfileManager();

}  // namespace tg
