#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CLuaWindow" (Lua base CBaseWindow) with the constructors
// (CTemplate, CLua) and (CLua, CImage background, string id, number layer),
// and SetActionHandler (function, widget id, action), SetUpdateHandler
// (function), SetGenericActionHandler (function).
luabind::scope LuaBindCLuaWindow();

// The global ConvertToCLuaWindow (CBaseWidget) -> the same object as a
// CLuaWindow, or nil.
luabind::scope LuaBindConvertToCLuaWindow();

}  // namespace kv::gui
