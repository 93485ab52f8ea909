#include "framework/gui/CBaseWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget.h"

namespace kv::gui {

namespace {

// A copy: the script must not hold a reference into a widget it may outlive.
Sexy::FRect GetRectCopy(const CBaseWidget& widget) { return widget.GetRect(); }

}  // namespace

luabind::scope LuaBindCBaseWidget() {
    using luabind::class_;
    using luabind::constructor;
    using MutableParent = CWidgetComposition* (CBaseWidget::*)();
    using ConstParent = const CWidgetComposition* (CBaseWidget::*)() const;
    return class_<CBaseWidget>("CBaseWidget")
        .def(constructor<const std::string&, int>())
        .def("GetParent", static_cast<MutableParent>(&CBaseWidget::GetParent))
        .def("GetParent", static_cast<ConstParent>(&CBaseWidget::GetParent))
        .def("SetId", &CBaseWidget::SetId)
        .def("GetId", &CBaseWidget::GetId)
        .def("GetTypeId", &CBaseWidget::GetTypeId)
        .def("MoveTo", &CBaseWidget::MoveTo)
        .def("Resize", &CBaseWidget::Resize)
        .def("GetRect", &GetRectCopy)
        .def("Inside", &CBaseWidget::Inside)
        .def("SetLayer", &CBaseWidget::SetLayer)
        .def("GetLayer", &CBaseWidget::GetLayer)
        .def("Hide", &CBaseWidget::Hide)
        .def("IsVisible", &CBaseWidget::IsVisible)
        .def("Disable", &CBaseWidget::Disable)
        .def("IsEnabled", &CBaseWidget::IsEnabled)
        .def("SetModal", &CBaseWidget::SetModal)
        .def("IsModal", &CBaseWidget::IsModal)
        .def("GetAbsPos", &CBaseWidget::GetAbsPos);
}

}  // namespace kv::gui
