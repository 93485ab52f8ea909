#include "framework/gui/CImageWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CImageWidget.h"

namespace kv::gui {

// luabind turns a C++ exception (an id looked up before the resource manager
// is set) into a Lua error.
luabind::scope LuaBindCImageWidget() {
    using luabind::constructor;
    using SetById = void (CImageWidget::*)(const std::string&);
    using SetByImage = void (CImageWidget::*)(const CImage&);
    using MutableImage = CImage& (CImageWidget::*)();
    using ConstImage = const CImage& (CImageWidget::*)() const;
    return luabind::class_<CImageWidget, CBaseWidget>("CImageWidget")
        .def(constructor<const CLoader::CTemplate*>())
        .def(constructor<const std::string&, const std::string&, int>())
        .def(constructor<const CImage&, const std::string&, int>())
        .def("SetImage", static_cast<SetById>(&CImageWidget::SetImage))
        .def("SetImage", static_cast<SetByImage>(&CImageWidget::SetImage))
        .def("GetImage", static_cast<MutableImage>(&CImageWidget::GetImage))
        .def("GetImage", static_cast<ConstImage>(&CImageWidget::GetImage));
}

luabind::scope LuaBindConvertToCImageWidget() {
    return LuaBindWidgetCast<CImageWidget>("ConvertToCImageWidget");
}

}  // namespace kv::gui
