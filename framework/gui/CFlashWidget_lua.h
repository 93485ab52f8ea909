#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CFlashWidget" (Lua base CBaseWidget): constructors (string movie,
// string id, number layer) and (CTemplate); PlayFlash (string movie,
// boolean resize).
luabind::scope LuaBindCFlashWidget();
// The global ConvertToCFlashWidget (CBaseWidget) -> CFlashWidget or nil.
luabind::scope LuaBindConvertToCFlashWidget();

}  // namespace kv::gui
