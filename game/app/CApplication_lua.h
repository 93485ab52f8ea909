#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CApplication" (Lua base SexySexyAppBase), no constructor:
// ChangeState (state or nil; the application takes the script's state
// over), PauseState (bool), Shutdown (), Minimize (), Save (string),
// Load (string), IsCheatsEnabled () -> bool.
luabind::scope LuaBindCApplication();

}  // namespace tg
