#pragma once
#include <luabind/scope.hpp>

namespace tg {

// The global functions over the constants registry: "get_number",
// "get_string", "get_color" (a CColor, so the value types must be bound too)
// and "load_constants". A lookup of an absent group or name creates it empty.
luabind::scope LuaBindConstantsRegistry();

}  // namespace tg
