#include "framework/gui/CButtonWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CButtonWidget.h"

namespace kv::gui {

luabind::scope LuaBindCButtonWidget() {
    using luabind::constructor;
    using luabind::value;
    return kv::lua::BindClass<CButtonWidget, CWidgetComposition>("CButtonWidget")
        .def(constructor<const CImage&, const CFont&, const std::string&, const std::string&, int>())
        .def(constructor<const CLoader::CTemplate*>())
        .enum_("states")[value("normal", CButtonWidget::normal), value("over", CButtonWidget::over),
                         value("pressed", CButtonWidget::pressed), value("disabled", CButtonWidget::disabled),
                         value("state_count", CButtonWidget::state_count)]
        .def("DisableButton", &CButtonWidget::DisableButton)
        .def("GetState", &CButtonWidget::GetState)
        .def("SetText", &CButtonWidget::SetText);
}

luabind::scope LuaBindConvertToCButtonWidget() {
    return LuaBindWidgetCast<CButtonWidget>("ConvertToCButtonWidget");
}

}  // namespace kv::gui
