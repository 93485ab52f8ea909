#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CGlowGodWidget" (Lua base CWidgetComposition), without a
// constructor: the widget comes from a template. A flash time that is no
// finite number is refused with a Lua error.
luabind::scope LuaBindCGlowGodWidget();
// The global ConvertToCGlowGodWidget (CBaseWidget) -> CGlowGodWidget or nil.
luabind::scope LuaBindConvertToCGlowGodWidget();

}  // namespace tg
