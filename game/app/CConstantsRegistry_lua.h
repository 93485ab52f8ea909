#pragma once
#include <luabind/scope.hpp>

namespace tg {

// The global function "load_constants" (path): loads that constants file
// into the registry and runs every group reader again.
luabind::scope LuaBindLoadConstants();

// The global functions "get_number", "get_string" and "get_color" (a CColor,
// so the value types must be bound too). A lookup of an absent group or name
// creates it empty.
luabind::scope LuaBindConstantsGetters();

}  // namespace tg
