#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CIntVector" (kv::gui::CIntVector) with read-write properties x and
// y, and the global CIntVector () and (x, y) making one: numbers truncated
// toward zero, clamped to the int range.
luabind::scope LuaBindCIntVector();

}  // namespace tg
