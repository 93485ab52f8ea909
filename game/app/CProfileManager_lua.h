#pragma once
#include <luabind/scope.hpp>

namespace tg {

// The class "CProfileManager"; the profiles it hands out need LuaBindProfile
// registered too.
luabind::scope LuaBindProfileManager();

// The global function "profile_manager" () -> the process-wide manager.
luabind::scope LuaBindProfileManagerFunction();

}  // namespace tg
