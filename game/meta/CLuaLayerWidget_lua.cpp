/*
 * Registers the layer widget as a Lua class that scripts construct themselves, giving the id first
 * and then the layer.
 */
#include "game/meta/CLuaLayerWidget_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWidget_lua.h"
#include "framework/lua/LuaRef.h"
#include "game/meta/CLuaLayerWidget.h"

namespace tg {

luabind::scope LuaBindCLuaLayerWidget() {
    return kv::lua::BindClass<CLuaLayerWidget, kv::gui::CBaseWidget>("CLuaLayerWidget")
        .def(luabind::constructor<const std::string&, int>());
}

}  // namespace tg
