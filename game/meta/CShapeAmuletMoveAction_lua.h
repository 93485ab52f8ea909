#pragma once
#include <luabind/scope.hpp>

namespace kv::graphics {

// Class "CShapeAmuletMoveAction" (Lua base CParticleAction) with the
// constructor (CFloatVector p0, p1, p2, p3).
luabind::scope LuaBindCShapeAmuletMoveAction();

}  // namespace kv::graphics
