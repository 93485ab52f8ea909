/*
 * Lets scripts build the flight action from four vectors; beyond that constructor the class adds
 * no Lua members to those of its base.
 */
#include "game/meta/CShapeAmuletMoveAction_lua.h"

#include <luabind/luabind.hpp>

#include "framework/lua/LuaRef.h"
#include "game/meta/CShapeAmuletMoveAction.h"

namespace kv::graphics {

luabind::scope LuaBindCShapeAmuletMoveAction() {
    using V = const Sexy::SexyVector2&;
    return kv::lua::BindClass<CShapeAmuletMoveAction, CParticleAction>("CShapeAmuletMoveAction")
        .def(luabind::constructor<V, V, V, V>());
}

}  // namespace kv::graphics
