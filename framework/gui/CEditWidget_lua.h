#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CEditWidget" (Lua base CWidgetComposition): constructors (string
// text, CImage back, CFont, insets, string id, number layer) and (CTemplate);
// SetColor (index, CColor), Activate, SetText, GetText, SelectText (a, b),
// SetJustification; constants color_text 0, color_selected_text 1,
// color_selection 2. Scripts have no class for float insets, so in practice
// they build edit fields from templates.
luabind::scope LuaBindCEditWidget();
// The global ConvertToCEditWidget (CBaseWidget) -> CEditWidget or nil.
luabind::scope LuaBindConvertToCEditWidget();

}  // namespace kv::gui
