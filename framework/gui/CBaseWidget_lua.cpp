#include "framework/gui/CBaseWidget_lua.h"

#include <luabind/luabind.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CWidgetComposition.h"

namespace kv::gui {

namespace {

// A copy: the script must not hold a reference into a widget it may outlive.
Sexy::FRect GetRectCopy(const CBaseWidget& widget) { return widget.GetRect(); }

void LuaMoveTo(CBaseWidget& widget, float x, float y) {
    CheckScriptPixels("MoveTo", x, y);
    widget.MoveTo(x, y);
}

void LuaResize(CBaseWidget& widget, float width, float height) {
    CheckScriptPixels("Resize", width, height);
    widget.Resize(width, height);
}

}  // namespace

void CheckScriptPixels(const char* operation, float a, float b) {
    constexpr float kFarthestPixel = 1.0e6f;
    if (!(std::fabs(a) <= kFarthestPixel) || !(std::fabs(b) <= kFarthestPixel))
        throw std::invalid_argument(std::string(operation) + ": (" + std::to_string(a) + ", " +
                                    std::to_string(b) + ") is not a usable number of pixels.");
}

CBaseWidget* WidgetOfValue(const luabind::object& value, bool& ownClass) {
    ownClass = false;
    if (!value.is_valid() || luabind::type(value) == LUA_TNIL)
        return nullptr;
    lua_State* L = value.interpreter();
    value.push(L);
    luabind::detail::object_rep* instance = luabind::detail::get_instance(L, -1);
    lua_pop(L, 1);
    CBaseWidget* object = nullptr;
    if (instance && !instance->is_const())
        object = static_cast<CBaseWidget*>(
            instance->get_instance(luabind::detail::registered_class<CBaseWidget>::id).first);
    if (!object)
        throw std::invalid_argument("the value to convert is not a widget");
    ownClass = instance->crep()->type() == luabind::type_id(typeid(*object));
    return object;
}

luabind::scope LuaBindCBaseWidget() {
    using luabind::constructor;
    using MutableParent = CWidgetComposition* (CBaseWidget::*)();
    using ConstParent = const CWidgetComposition* (CBaseWidget::*)() const;
    return kv::lua::BindClass<CBaseWidget>("CBaseWidget")
        .def(constructor<const std::string&, int>())
        .def("GetParent", static_cast<MutableParent>(&CBaseWidget::GetParent))
        .def("GetParent", static_cast<ConstParent>(&CBaseWidget::GetParent))
        .def("SetId", &CBaseWidget::SetId)
        .def("GetId", &CBaseWidget::GetId)
        .def("GetTypeId", &CBaseWidget::GetTypeId)
        .def("MoveTo", &LuaMoveTo)
        .def("Resize", &LuaResize)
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
