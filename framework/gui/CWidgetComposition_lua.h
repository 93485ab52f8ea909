#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CWidgetComposition" (Lua base CBaseWidget, no constructor).
// AddWidget adopts: the composition takes over a widget the script made,
// and the script's values go on seeing it without keeping it alive. A widget
// the program owns already is shared with that owner; one with a parent is
// refused by the composition with a Lua error, so no widget is ever in two
// places; AddWidget(nil) is an error too. A refused widget stays the
// script's. GetWidget gives an observing reference to the child, or nil.
luabind::scope LuaBindCWidgetComposition();

// The global ConvertToCWidgetComposition (CBaseWidget) -> the same object as
// a CWidgetComposition, or nil.
luabind::scope LuaBindConvertToCWidgetComposition();

}  // namespace kv::gui
