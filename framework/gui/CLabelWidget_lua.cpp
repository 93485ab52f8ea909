#include "framework/gui/CLabelWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CLabelWidget.h"

namespace kv::gui {

namespace {

// Copies, so that a script never holds a reference into a label it may outlive.
std::string LuaGetText(const CLabelWidget& label) { return label.GetText(); }
Sexy::Color LuaGetColor(const CLabelWidget& label) { return label.GetColor(); }

}  // namespace

luabind::scope LuaBindCLabelWidget() {
    using luabind::constructor;
    using luabind::value;
    return kv::lua::BindClass<CLabelWidget, CBaseWidget>("CLabelWidget")
        .def(constructor<const CLoader::CTemplate*>())
        .def(constructor<const CFont&, const std::string&, int, const std::string&, int>())
        .enum_("flags")[value("wrap_text", CLabelWidget::wrap_text), value("fit_size", CLabelWidget::fit_size),
                        value("single_line", CLabelWidget::single_line)]
        .def("SetText", &CLabelWidget::SetText)
        .def("GetText", &LuaGetText)
        .def("SetJustification", &CLabelWidget::SetJustification)
        .def("GetJustification", &CLabelWidget::GetJustification)
        .def("SetColor", &CLabelWidget::SetColor)
        .def("GetColor", &LuaGetColor)
        .def("SetFlags", &CLabelWidget::SetFlags)
        .def("GetFlags", &CLabelWidget::GetFlags)
        .def("AddFlags", &CLabelWidget::AddFlags)
        .def("RemFlags", &CLabelWidget::RemFlags);
}

luabind::scope LuaBindConvertToCLabelWidget() {
    return LuaBindWidgetCast<CLabelWidget>("ConvertToCLabelWidget");
}

}  // namespace kv::gui
