#include "framework/gui/CSliderWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CSliderWidget.h"

namespace kv::gui {

luabind::scope LuaBindCSliderWidget() {
    using luabind::constructor;
    return kv::lua::BindClass<CSliderWidget, CWidgetComposition>("CSliderWidget")
        .def(constructor<const CLoader::CTemplate*>())
        .def(constructor<const CImage&, const CImage&, const CFont&, const std::string&, const CInsets<float>&,
                         const std::string&, int>())
        .def("SetValue", &CSliderWidget::SetValue)
        .def("GetValue", &CSliderWidget::GetValue)
        .def("SetLabelColor", &CSliderWidget::SetLabelColor)
        .def("SetLabelDistance", &CSliderWidget::SetLabelDistance);
}

luabind::scope LuaBindConvertToCSliderWidget() {
    return LuaBindWidgetCast<CSliderWidget>("ConvertToCSliderWidget");
}

}  // namespace kv::gui
