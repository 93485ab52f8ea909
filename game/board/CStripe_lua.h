#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CStripe" (Lua base CWidgetComposition) with the constructor
// (speed). InsertHole takes over a hole the script made; a hole the program
// holds already is refused with a Lua error.
luabind::scope LuaBindCStripe();

}  // namespace tg
