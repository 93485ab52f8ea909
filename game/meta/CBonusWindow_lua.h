#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CBonusWindow" (Lua base CBaseWindow): constructor (player),
// AssembleCurrent (delay in ms), LoadTemplate (template), and
// CBonusWindow.IsBonusLevel (player) -> boolean in the class's scope. The
// picture widget is not bound.
luabind::scope LuaBindCBonusWindow();

}  // namespace tg
