#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CSatisfactionView" (Lua base CWidgetComposition), without a
// constructor: the gauge comes from a template.
luabind::scope LuaBindCSatisfactionView();
// The global ConvertToCSatisfactionView (CBaseWidget) -> CSatisfactionView
// or nil.
luabind::scope LuaBindConvertToCSatisfactionView();

}  // namespace tg
