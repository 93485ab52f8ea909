/*
 * Registers the glow widget with Lua: a class whose flash call is checked before it reaches the
 * widget, and a cast from the base widget. Each function returns a luabind scope, which takes
 * effect once the caller registers it.
 */
#include "game/meta/CGlowGodWidget_lua.h"

#include <luabind/luabind.hpp>

#include <cmath>
#include <stdexcept>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/LuaRef.h"
#include "game/meta/CGlowGodWidget.h"

namespace tg {

namespace {

// The flash divides by its time and counts it down.
void LuaFlash(CGlowGodWidget& widget, float time, bool eternal) {
    // Only NaN and the infinities stop here; zero and negative times go on to the widget.
    if (!std::isfinite(time))
        throw std::invalid_argument("Flash: the time is not a finite number.");
    widget.Flash(time, eternal);
}

}  // namespace

luabind::scope LuaBindCGlowGodWidget() {
    return kv::lua::BindClass<CGlowGodWidget, kv::gui::CWidgetComposition>("CGlowGodWidget")
        .def("Flash", &LuaFlash)
        .def("RemoveEternalFlash", &CGlowGodWidget::RemoveEternalFlash)
        .def("DisableGlow", &CGlowGodWidget::DisableGlow)
        .def("IsGlowDisabled", &CGlowGodWidget::IsGlowDisabled);
}

luabind::scope LuaBindConvertToCGlowGodWidget() {
    return kv::gui::LuaBindWidgetCast<CGlowGodWidget>("ConvertToCGlowGodWidget");
}

}  // namespace tg
