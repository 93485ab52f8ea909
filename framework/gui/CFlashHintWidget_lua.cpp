#include "framework/gui/CFlashHintWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CFlashHintWidget.h"
#include "framework/lua/CLua.h"

namespace kv::gui {

luabind::scope LuaBindCFlashHintWidget() {
    using luabind::constructor;
    return kv::lua::BindClass<CFlashHintWidget, CLuaWindow>("CFlashHintWidget")
        .def(constructor<const CImage&, const CImage&, const CImage&, const std::string&, kv::lua::CLua*,
                         const std::string&, int>())
        .def(constructor<const CLoader::CTemplate*>())
        .def("PlayFlash", &CFlashHintWidget::PlayFlash)
        .def("SetInsets", &CFlashHintWidget::SetInsets)
        .def("PointHintTo", &CFlashHintWidget::PointHintTo)
        .def("SetArrowOffset", &CFlashHintWidget::SetArrowOffset);
}

luabind::scope LuaBindConvertToCFlashHintWidget() {
    return LuaBindWidgetCast<CFlashHintWidget>("ConvertToCFlashHintWidget");
}

}  // namespace kv::gui
