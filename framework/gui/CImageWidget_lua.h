#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CImageWidget" (Lua base CBaseWidget): constructors (CTemplate),
// (string image id, string id, number layer), (CImage, string id, number
// layer); SetImage (string id or CImage), GetImage (the widget's own image,
// which the script changes through it).
luabind::scope LuaBindCImageWidget();
// The global ConvertToCImageWidget (CBaseWidget) -> CImageWidget or nil.
luabind::scope LuaBindConvertToCImageWidget();

}  // namespace kv::gui
