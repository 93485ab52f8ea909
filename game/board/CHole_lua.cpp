#include "game/board/CHole_lua.h"

#include <luabind/luabind.hpp>

#include <boost/shared_ptr.hpp>

#include <stdexcept>

#include "framework/gui/CWidgetComposition.h"
#include "framework/lua/LuaRef.h"
#include "game/board/CBonus.h"
#include "game/board/CHole.h"
#include "game/board/CShape.h"

namespace tg {

namespace {

// Copies: a reference into the hole would outlive it.
Sexy::Color LuaGetShapeColor(const CHole& hole) { return hole.GetShapeColor(); }

// The bonus belongs to the hole: the script only sees it.
CBonus* LuaGetBonus(const CHole& hole) { return hole.GetBonus(); }

void LuaSetBonus(CHole& hole, const CBonus* bonus) {
    if (!bonus)
        throw std::invalid_argument("SetBonus: no bonus given to the hole.");
    hole.SetBonus(*bonus);
}

void LuaFlash(CHole& hole, float period, const Sexy::Color& colour1, const Sexy::Color& colour2) {
    hole.Flash(period, colour1, colour2);
}

}  // namespace

luabind::scope LuaBindCHole() {
    using luabind::constructor;
    return kv::lua::BindClass<CHole, kv::gui::CWidgetComposition>("CHole")
        .def(constructor<int>())
        .def("InsertShape", &CHole::InsertShape)
        .def("InsertShapeInMarked", &CHole::InsertShapeInMarked)
        .def("Mark", &CHole::Mark)
        .def("IsMarked", &CHole::IsMarked)
        .def("GetBonus", &LuaGetBonus)
        .def("SetBonus", &LuaSetBonus)
        .def("Flash", &LuaFlash)
        .def("StopFlash", &CHole::StopFlash)
        .def("Empty", &CHole::Empty)
        .def("GetShapeID", &CHole::GetShapeID)
        .def("GetShapeColor", &LuaGetShapeColor);
}

}  // namespace tg
