#pragma once
#include <luabind/scope.hpp>

namespace kv::graphics {

// Class "CShapeParticleNode" (Lua base CParticleNode, no Lua constructor).
luabind::scope LuaBindCShapeParticleNode();
// The global factory that takes the place of the class name:
// CShapeParticleNode (), (shape id, colour) and (emitter, shape id, colour,
// eternal); the node belongs to the script, the emitter is adopted.
luabind::scope LuaBindShapeParticleNodeFactories();

}  // namespace kv::graphics
