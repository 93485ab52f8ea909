#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CHole" (Lua base CWidgetComposition) with the constructor (id). A
// hole a script made belongs to it until a stripe's InsertHole takes it; a
// hole reached through its stripe is only seen, and using it once the
// stripe is gone is a Lua error.
luabind::scope LuaBindCHole();

}  // namespace tg
