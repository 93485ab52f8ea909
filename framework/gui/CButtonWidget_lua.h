#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CButtonWidget" (Lua base CWidgetComposition): constructors (CImage,
// CFont, string text, string id, number layer) and (CTemplate); DisableButton,
// GetState, SetText (text, fit mode); constants normal 0, over 1, pressed 2,
// disabled 3, state_count 4.
luabind::scope LuaBindCButtonWidget();
// The global ConvertToCButtonWidget (CBaseWidget) -> CButtonWidget or nil.
luabind::scope LuaBindConvertToCButtonWidget();

}  // namespace kv::gui
