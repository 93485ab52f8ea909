/*
 * Registers the amulet class with luabind: a script builds an amulet from an int and reads its
 * values through the getters. The loader sits in the class's scope, so a script calls it on the
 * class, without an amulet at hand.
 */
#include "game/meta/CAmulet_lua.h"

#include <luabind/luabind.hpp>

#include <string>

#include "game/meta/CAmulet.h"

namespace tg {

namespace {

void LuaLoadAmulets() { CAmulet::LoadAmulets(); }

// Copies: the texts live inside the amulet.
std::string LuaGetAmuletName(const CAmulet& amulet) { return amulet.GetAmuletName(); }
std::string LuaGetImage(const CAmulet& amulet) { return amulet.GetImage(); }

}  // namespace

luabind::scope LuaBindCAmulet() {
    return luabind::class_<CAmulet>("CAmulet")
        .def(luabind::constructor<int>())
        .def("GetPrice", &CAmulet::GetPrice)
        .def("GetImage", &LuaGetImage)
        .def("GetScoreValue", &CAmulet::GetScoreValue)
        .def("GetCoinsValue", &CAmulet::GetCoinsValue)
        .def("GetAmuletName", &LuaGetAmuletName)
        .scope[luabind::def("LoadAmulets", &LuaLoadAmulets)];
}

}  // namespace tg
