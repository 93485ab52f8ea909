#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CGame" (Lua base CAppState) with the constructor (CTemplate, CLua)
// and SetNeedSaving (boolean).
luabind::scope LuaBindCGame();

// ConvertToCGame (widget): the game, or nil for any other widget.
luabind::scope LuaBindConvertToCGame();

}  // namespace tg
