#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CSliderWidget" (Lua base CWidgetComposition): constructors
// (CTemplate) and (CImage track, CImage thumb, CFont, string label text,
// float insets, string id, number layer); SetValue, GetValue, SetLabelColor,
// SetLabelDistance. The thumb and track pictures have no Lua class.
luabind::scope LuaBindCSliderWidget();
// The global ConvertToCSliderWidget (CBaseWidget) -> CSliderWidget or nil.
luabind::scope LuaBindConvertToCSliderWidget();

}  // namespace kv::gui
