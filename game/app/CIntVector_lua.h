#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CIntVector" (kv::gui::CIntVector) with read-write properties x and
// y and the constructors () and (x, y): numbers truncated toward zero,
// clamped to the int range.
luabind::scope LuaBindCIntVector();

}  // namespace tg
