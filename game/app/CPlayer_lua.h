#pragma once
#include <luabind/scope.hpp>

namespace tg {

// The class "CPlayer" with its gift kinds as constants; scripts get the
// player of the game state (no constructor).
luabind::scope LuaBindPlayer();

}  // namespace tg
