#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CGodPlace" (Lua base CWidgetComposition), without a constructor:
// the god place comes from a template. Times that are no finite number and
// a satisfaction of NaN are refused with a Lua error.
luabind::scope LuaBindCGodPlace();
// The global ConvertToCGodPlace (CBaseWidget) -> CGodPlace or nil.
luabind::scope LuaBindConvertToCGodPlace();

}  // namespace tg
