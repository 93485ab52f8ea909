#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CFlashHintWidget" (Lua base CLuaWindow): constructors (CImage
// background, CImage up arrow, CImage down arrow, string movie, CLua, string
// id, number layer) and (CTemplate); PlayFlash (string movie), SetInsets
// (CIntInsets), PointHintTo (number x, number y), SetArrowOffset (number).
luabind::scope LuaBindCFlashHintWidget();
// The global ConvertToCFlashHintWidget (CBaseWidget) -> CFlashHintWidget or nil.
luabind::scope LuaBindConvertToCFlashHintWidget();

}  // namespace kv::gui
