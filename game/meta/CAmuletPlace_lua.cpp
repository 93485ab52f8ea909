/*
 * Registers the amulet bar with luabind, so that scripts add score, set or clear the amulet and
 * read the bar's state through the C++ methods themselves. Of the bound calls, GetAmulet alone
 * goes through a local wrapper, and a second function registers the cast that takes a script from
 * a general widget to this class.
 */
#include "game/meta/CAmuletPlace_lua.h"

#include <luabind/luabind.hpp>

#include <string>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/LuaRef.h"
#include "game/meta/CAmuletPlace.h"

namespace tg {

namespace {

// A copy the script owns: a pointer into the place would outlive it.
luabind::object LuaGetAmulet(const CAmuletPlace& place, lua_State* L) {
    const CAmulet* amulet = place.GetAmulet();
    // A default-made object holds no value and reaches Lua as nil, so a script can test the result
    // before using it.
    if (!amulet)
        return luabind::object();
    return luabind::object(L, *amulet);
}

}  // namespace

luabind::scope LuaBindCAmuletPlace() {
    return kv::lua::BindClass<CAmuletPlace, kv::gui::CWidgetComposition>("CAmuletPlace")
        .def("AddScore", &CAmuletPlace::AddScore)
        .def("IsCompleted", &CAmuletPlace::IsCompleted)
        .def("GetScore", &CAmuletPlace::GetScore)
        .def("ClearScore", &CAmuletPlace::ClearScore)
        .def("SetAmulet", &CAmuletPlace::SetAmulet)
        .def("Flash", &CAmuletPlace::Flash)
        .def("GetAmulet", &LuaGetAmulet)
        .def("ClearAmulet", &CAmuletPlace::ClearAmulet)
        .def("GetAmuletImage", &CAmuletPlace::GetAmuletImage)
        .def("IsValidAmulet", &CAmuletPlace::IsValidAmulet)
        .def("GetAmuletBarRect", &CAmuletPlace::GetAmuletBarRect)
        .def("GetCompletePercent", &CAmuletPlace::GetCompletePercent);
}

luabind::scope LuaBindConvertToCAmuletPlace() {
    return kv::gui::LuaBindWidgetCast<CAmuletPlace>("ConvertToCAmuletPlace");
}

}  // namespace tg
