#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CDiscard" (Lua base CWidgetComposition), without a constructor: the
// discard comes from a template. A shape handed to DiscardShape is shared
// with the script.
luabind::scope LuaBindCDiscard();
// The global ConvertToCDiscard (CBaseWidget) -> CDiscard or nil.
luabind::scope LuaBindConvertToCDiscard();

}  // namespace tg
