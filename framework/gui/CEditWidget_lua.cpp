#include "framework/gui/CEditWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/gui/CEditWidget.h"

namespace kv::gui {

namespace {

// A copy, so that a script never holds a reference into a field it may outlive.
std::string LuaGetText(const CEditWidget& edit) { return edit.GetText(); }

}  // namespace

luabind::scope LuaBindCEditWidget() {
    using luabind::constructor;
    using luabind::value;
    return kv::lua::BindClass<CEditWidget, CWidgetComposition>("CEditWidget")
        .def(constructor<const std::string&, const CImage&, const CFont&, const CInsets<float>&, const std::string&,
                         int>())
        .def(constructor<const CLoader::CTemplate*>())
        .enum_("colors")[value("color_text", CEditWidget::color_text),
                         value("color_selected_text", CEditWidget::color_selected_text),
                         value("color_selection", CEditWidget::color_selection)]
        .def("SetColor", &CEditWidget::SetColor)
        .def("Activate", &CEditWidget::Activate)
        .def("SetText", &CEditWidget::SetText)
        .def("GetText", &LuaGetText)
        .def("SelectText", &CEditWidget::SelectText)
        .def("SetJustification", &CEditWidget::SetJustification);
}

luabind::scope LuaBindConvertToCEditWidget() { return LuaBindWidgetCast<CEditWidget>("ConvertToCEditWidget"); }

}  // namespace kv::gui
