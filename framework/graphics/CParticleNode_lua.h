#pragma once
#include <luabind/scope.hpp>

namespace kv::graphics {

// Nodes, actions and emitters are held in Lua by boost::shared_ptr: what a
// script makes lives in a shared pointer from the start, so handing it to a
// node or widget shares it instead of moving it, and whatever a script is
// given (a child, a root node, the node of a Lua action) stays alive while
// the script keeps it. GetImage's result keeps its node alive the same way.

// Classes "CParticleNode" and "CTextParticleNode" (no Lua constructors).
luabind::scope LuaBindCParticleNode();
luabind::scope LuaBindCTextParticleNode();
// The global factories that take the place of the two class names:
// CParticleNode () and (emitter, eternal); CTextParticleNode (), (text,
// font id) and (emitter, text, font id, eternal).
luabind::scope LuaBindParticleNodeFactories();

}  // namespace kv::graphics
