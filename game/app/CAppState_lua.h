#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CAppState" (Lua base CLuaWindow), no constructor: SetPause (bool),
// IsPaused () -> bool, GotFocus (), LostFocus () (the state's own overrides).
luabind::scope LuaBindCAppState();

}  // namespace tg
