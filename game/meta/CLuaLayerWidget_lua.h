#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CLuaLayerWidget" (Lua base CBaseWidget) with the constructor
// (string id, number layer); no members of its own.
luabind::scope LuaBindCLuaLayerWidget();

}  // namespace tg
