#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CWidgetComposition" (Lua base CBaseWidget, no constructor).
// AddWidget adopts: it takes a widget the script made away from the script
// and hands it to the composition in a new shared pointer. A widget the
// script does not own (already adopted, or obtained from GetWidget or another
// getter) is refused with a Lua error, so no widget ever has two owners;
// AddWidget(nil) is an error too. GetWidget gives the child without
// ownership, or nil.
luabind::scope LuaBindCWidgetComposition();

// The global ConvertToCWidgetComposition (CBaseWidget) -> the same object as
// a CWidgetComposition, or nil.
luabind::scope LuaBindConvertToCWidgetComposition();

}  // namespace kv::gui
