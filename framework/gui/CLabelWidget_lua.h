#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CLabelWidget" (Lua base CBaseWidget): constructors (CTemplate) and
// (CFont, string text, number flags, string id, number layer); constants
// wrap_text 1, fit_size 2, single_line 4 (underline is 8, without a name).
luabind::scope LuaBindCLabelWidget();
// The global ConvertToCLabelWidget (CBaseWidget) -> CLabelWidget or nil.
luabind::scope LuaBindConvertToCLabelWidget();

}  // namespace kv::gui
