#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CListWidget" (Lua base CWidgetComposition): constructor (CTemplate);
// AddLine, EnumLines, GetLine, SelectLine, FindLine, SetLine, SelectedLine,
// SetJustification, SetColor (index, CColor), ClearLines, RemoveLine;
// constants text_normal 0, text_selected 1, text_over 2, selection 3. Line
// indexes count from 0; a negative one is out of range like any other.
luabind::scope LuaBindCListWidget();
// The global ConvertToCListWidget (CBaseWidget) -> CListWidget or nil.
luabind::scope LuaBindConvertToCListWidget();

}  // namespace kv::gui
