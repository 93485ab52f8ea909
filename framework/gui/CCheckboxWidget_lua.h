#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CCheckboxWidget" (Lua base CWidgetComposition): constructors
// (CImage, CFont, string text, string id, number layer) and (CTemplate);
// SetLabelColor, SetLabelDistance, SetLabelPos, Check, IsChecked; constants
// pos_left 0, pos_right 1, pos_top 2, pos_bottom 3. The caption has no Lua
// class of its own.
luabind::scope LuaBindCCheckboxWidget();
// The global ConvertToCCheckboxWidget (CBaseWidget) -> CCheckboxWidget or nil.
luabind::scope LuaBindConvertToCCheckboxWidget();

}  // namespace kv::gui
