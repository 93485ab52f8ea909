#include "framework/gui/CScrollWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CScrollWidget.h"

namespace kv::gui {

luabind::scope LuaBindCScrollWidget() {
    using luabind::constructor;
    return kv::lua::BindClass<CScrollWidget, CWidgetComposition>("CScrollWidget")
        .def(constructor<const CLoader::CTemplate*>())
        .def(constructor<const CImage&, const CImage&, const CImage&, const CImage&, const std::string&, int>())
        .def("SetValue", &CScrollWidget::SetValue)
        .def("GetValue", &CScrollWidget::GetValue)
        .def("SetMaxValue", &CScrollWidget::SetMaxValue)
        .def("GetMaxValue", &CScrollWidget::GetMaxValue)
        .def("SetPageSize", &CScrollWidget::SetPageSize)
        .def("GetPageSize", &CScrollWidget::GetPageSize);
}

luabind::scope LuaBindConvertToCScrollWidget() {
    return LuaBindWidgetCast<CScrollWidget>("ConvertToCScrollWidget");
}

}  // namespace kv::gui
