#include "game/board/CMaskMoveAction_lua.h"

#include <luabind/luabind.hpp>

#include "framework/lua/LuaRef.h"
#include "game/board/CMaskMoveAction.h"

namespace kv::graphics {

luabind::scope LuaBindCMaskMoveAction() {
    return kv::lua::BindClass<CMaskMoveAction, CParticleAction>("CMaskMoveAction")
        .def(luabind::constructor<int>());
}

}  // namespace kv::graphics
