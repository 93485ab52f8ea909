#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CHyperlinkWidget" (Lua base CWidgetComposition): constructors
// (CTemplate) and (CFont, string text, string id, number layer);
// SetJustification, GetJustification, SetColor (number index, CColor).
luabind::scope LuaBindCHyperlinkWidget();

}  // namespace kv::gui
