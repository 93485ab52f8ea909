#pragma once
#include <luabind/scope.hpp>

namespace tg {

// The class "CProfile", held by shared pointer: a script may keep a profile
// past its deletion without reaching freed memory.
luabind::scope LuaBindProfile();

}  // namespace tg
