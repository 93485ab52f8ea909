#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CBonus" (Lua base CImageWidget) with the constructors () and
// (fade-in ms, fade-out ms, life ms, bonus id); IsEnabled is the bonus's own
// flag on this class.
luabind::scope LuaBindCBonus();

}  // namespace tg
