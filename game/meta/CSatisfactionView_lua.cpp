/*
 * Lets Lua drive the satisfaction gauge through small wrappers that test their float arguments
 * before the view is touched. A refused call throws std::invalid_argument and leaves the gauge in
 * the state it had. Finite values outside 0..100 pass these tests, since the view itself keeps the
 * value in range.
 */
#include "game/meta/CSatisfactionView_lua.h"

#include <luabind/luabind.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/LuaRef.h"
#include "game/meta/CSatisfactionView.h"

namespace tg {

namespace {

// The gauge's arithmetic needs numbers: a script's NaN or infinity is
// refused with an error the script sees.
void CheckFinite(const char* operation, const char* what, float value) {
    if (!std::isfinite(value))
        throw std::invalid_argument(std::string(operation) + ": the " + what + " is not a finite number.");
}

void LuaShowSatisfaction(CSatisfactionView& view, float time, float value) {
    CheckFinite("ShowSatisfaction", "time", time);
    // Both tests come before the call, so a good time with a bad value does not start a roll.
    CheckFinite("ShowSatisfaction", "value", value);
    view.ShowSatisfaction(time, value);
}

void LuaHideSatisfaction(CSatisfactionView& view, float time) {
    CheckFinite("HideSatisfaction", "time", time);
    view.HideSatisfaction(time);
}

void LuaSetSatisfaction(CSatisfactionView& view, float value, bool immediate) {
    // Stops NaN here, though the view would count it as 0, so that a script's mistake shows up as
    // an error.
    CheckFinite("SetSatisfaction", "value", value);
    view.SetSatisfaction(value, immediate);
}

}  // namespace

luabind::scope LuaBindCSatisfactionView() {
    return kv::lua::BindClass<CSatisfactionView, kv::gui::CWidgetComposition>("CSatisfactionView")
        .def("ShowSatisfaction", &LuaShowSatisfaction)
        .def("HideSatisfaction", &LuaHideSatisfaction)
        .def("SetSatisfaction", &LuaSetSatisfaction);
}

luabind::scope LuaBindConvertToCSatisfactionView() {
    return kv::gui::LuaBindWidgetCast<CSatisfactionView>("ConvertToCSatisfactionView");
}

}  // namespace tg
