#include "game/board/CBonus_lua.h"

#include <luabind/luabind.hpp>

#include <string>

#include "framework/gui/CImageWidget.h"
#include "framework/lua/LuaRef.h"
#include "game/board/CBonus.h"

namespace tg {

namespace {

// A copy: the id lives inside the bonus.
std::string LuaGetBonusID(const CBonus& bonus) { return bonus.GetBonusID(); }

bool LuaIsEnabled(const CBonus& bonus) { return bonus.IsEnabled(); }

}  // namespace

luabind::scope LuaBindCBonus() {
    using luabind::constructor;
    return kv::lua::BindClass<CBonus, kv::gui::CImageWidget>("CBonus")
        .def(constructor<>())
        .def(constructor<float, float, float, const std::string&>())
        .def("IsEnabled", &LuaIsEnabled)
        .def("GetBonusID", &LuaGetBonusID);
}

}  // namespace tg
