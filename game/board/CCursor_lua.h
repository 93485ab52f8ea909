#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CCursor" (Lua base CWidgetComposition), without a constructor: the
// cursor comes from a template. A shape handed to SetShape is shared with
// the script.
luabind::scope LuaBindCCursor();
// The global ConvertToCCursor (CBaseWidget) -> CCursor or nil.
luabind::scope LuaBindConvertToCCursor();

}  // namespace tg
