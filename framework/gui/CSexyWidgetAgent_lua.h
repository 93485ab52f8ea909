#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CSexyWidgetAgent" (Lua base CWidgetComposition) with the
// constructor (SexyWidgetManager) and Pause, SetWidgetManager (nil is
// refused with a Lua error), ClearWidgetManager.
luabind::scope LuaBindCSexyWidgetAgent();

// The globals SetCursor (number id, boolean force) and ApplyCursor ().
luabind::scope LuaBindSetCursor();
luabind::scope LuaBindApplyCursor();

}  // namespace kv::gui
