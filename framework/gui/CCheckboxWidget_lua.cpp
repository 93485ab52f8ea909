#include "framework/gui/CCheckboxWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CCheckboxWidget.h"

namespace kv::gui {

namespace {

void LuaSetLabelDistance(CCheckboxWidget& box, int distance) {
    CheckScriptPixels("SetLabelDistance", static_cast<float>(distance));
    box.SetLabelDistance(distance);
}

}  // namespace

luabind::scope LuaBindCCheckboxWidget() {
    using luabind::constructor;
    using luabind::value;
    return kv::lua::BindClass<CCheckboxWidget, CWidgetComposition>("CCheckboxWidget")
        .def(constructor<const CImage&, const CFont&, const std::string&, const std::string&, int>())
        .def(constructor<const CLoader::CTemplate*>())
        .enum_("positions")[value("pos_left", CCheckboxWidget::pos_left),
                            value("pos_right", CCheckboxWidget::pos_right),
                            value("pos_top", CCheckboxWidget::pos_top),
                            value("pos_bottom", CCheckboxWidget::pos_bottom)]
        .def("SetLabelColor", &CCheckboxWidget::SetLabelColor)
        .def("SetLabelDistance", &LuaSetLabelDistance)
        .def("SetLabelPos", &CCheckboxWidget::SetLabelPos)
        .def("Check", &CCheckboxWidget::Check)
        .def("IsChecked", &CCheckboxWidget::IsChecked);
}

luabind::scope LuaBindConvertToCCheckboxWidget() {
    return LuaBindWidgetCast<CCheckboxWidget>("ConvertToCCheckboxWidget");
}

}  // namespace kv::gui
