#include "game/meta/CGodPlace_lua.h"

#include <luabind/luabind.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/LuaRef.h"
#include "game/meta/CAmulet.h"
#include "game/meta/CGodPlace.h"

namespace tg {

namespace {

// Fades and highlights divide by their times and count them down: a
// script's NaN or infinity would leave the god fading for ever.
void CheckTime(const char* operation, float value) {
    if (!std::isfinite(value))
        throw std::invalid_argument(std::string(operation) + ": the time is not a finite number.");
}

void LuaShowGod(CGodPlace& place, float time) {
    CheckTime("ShowGod", time);
    place.ShowGod(time);
}

void LuaHideGod(CGodPlace& place, float time) {
    CheckTime("HideGod", time);
    place.HideGod(time);
}

void LuaHighlight(CGodPlace& place, float time) {
    CheckTime("Highlight", time);
    place.Highlight(time);
}

// Infinities are kept to 0..100 like any other number; NaN has no place in
// that range.
void LuaSetSatisfaction(CGodPlace& place, float value) {
    if (std::isnan(value))
        throw std::invalid_argument("SetSatisfaction: the value is not a number.");
    place.SetSatisfaction(value);
}

}  // namespace

luabind::scope LuaBindCGodPlace() {
    return kv::lua::BindClass<CGodPlace, kv::gui::CWidgetComposition>("CGodPlace")
        .def("ShowGod", &LuaShowGod)
        .def("HideGod", &LuaHideGod)
        .def("StartLevel", &CGodPlace::StartLevel)
        .def("EndLevel", &CGodPlace::EndLevel)
        .def("Highlight", &LuaHighlight)
        .def("SetSatisfaction", &LuaSetSatisfaction)
        .def("ChangeGod", &CGodPlace::ChangeGod)
        .def("SetAmulet", &CGodPlace::SetAmulet);
}

luabind::scope LuaBindConvertToCGodPlace() {
    return kv::gui::LuaBindWidgetCast<CGodPlace>("ConvertToCGodPlace");
}

}  // namespace tg
