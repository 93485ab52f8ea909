#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CAmulet" (no Lua base) with the constructor (row number), its
// getters and CAmulet.LoadAmulets(). Scripts hold amulets by value: every
// amulet a script gets is its own copy.
luabind::scope LuaBindCAmulet();

}  // namespace tg
