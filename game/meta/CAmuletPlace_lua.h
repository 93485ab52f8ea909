#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CAmuletPlace" (Lua base CWidgetComposition), without a constructor:
// the place comes from a template. GetAmulet gives the script a copy of the
// amulet shown (nil while none is), never the place's own.
luabind::scope LuaBindCAmuletPlace();
// The global ConvertToCAmuletPlace (CBaseWidget) -> CAmuletPlace or nil.
luabind::scope LuaBindConvertToCAmuletPlace();

}  // namespace tg
