#include "framework/gui/CImageWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CImageWidget.h"

namespace kv::gui {

namespace {

// The image lives inside its widget: the script's reference ends with it.
kv::lua::LuaRef<CImage> LuaGetImage(CImageWidget& widget) {
    return kv::lua::LuaRef<CImage>::Part(widget, widget.GetImage());
}

}  // namespace

// luabind turns a C++ exception (an id looked up before the resource manager
// is set) into a Lua error.
luabind::scope LuaBindCImageWidget() {
    using luabind::constructor;
    using SetById = void (CImageWidget::*)(const std::string&);
    using SetByImage = void (CImageWidget::*)(const CImage&);
    return kv::lua::BindClass<CImageWidget, CBaseWidget>("CImageWidget")
        .def(constructor<const CLoader::CTemplate*>())
        .def(constructor<const std::string&, const std::string&, int>())
        .def(constructor<const CImage&, const std::string&, int>())
        .def("SetImage", static_cast<SetById>(&CImageWidget::SetImage))
        .def("SetImage", static_cast<SetByImage>(&CImageWidget::SetImage))
        .def("GetImage", &LuaGetImage);
}

luabind::scope LuaBindConvertToCImageWidget() {
    return LuaBindWidgetCast<CImageWidget>("ConvertToCImageWidget");
}

}  // namespace kv::gui
