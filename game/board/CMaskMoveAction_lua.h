#pragma once
#include <luabind/scope.hpp>

namespace kv::graphics {

// Class "CMaskMoveAction" (Lua base CParticleAction) with the constructor
// (shape id).
luabind::scope LuaBindCMaskMoveAction();

}  // namespace kv::graphics
