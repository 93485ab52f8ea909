#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CMainMenu" (Lua base CAppState) with the constructor (CTemplate, CLua).
luabind::scope LuaBindCMainMenu();

}  // namespace tg
