#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CScrollWidget" (Lua base CWidgetComposition): constructors
// (CTemplate) and (CImage back, CImage thumb, CImage top, CImage bottom,
// string id, number layer); SetValue, GetValue, SetMaxValue, GetMaxValue,
// SetPageSize, GetPageSize.
luabind::scope LuaBindCScrollWidget();
// The global ConvertToCScrollWidget (CBaseWidget) -> CScrollWidget or nil.
luabind::scope LuaBindConvertToCScrollWidget();

}  // namespace kv::gui
