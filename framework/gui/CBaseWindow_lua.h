#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CBaseWindow" (Lua base CWidgetComposition) with the constructors
// (CTemplate) and (CImage background, string id, number layer), and Close,
// ReturnResult (number), WaitForResult (boolean remove) -> number.
luabind::scope LuaBindCBaseWindow();

// The global ConvertToCBaseWindow (CBaseWidget) -> the same object as a
// CBaseWindow, or nil.
luabind::scope LuaBindConvertToCBaseWindow();

}  // namespace kv::gui
