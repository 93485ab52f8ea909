#pragma once
#include <luabind/scope.hpp>

namespace kv::graphics {

// Nodes, actions and emitters reach scripts as checked references
// (framework/lua/LuaRef.h): what a script makes is the script's until a node,
// a node factory or a particle widget adopts it; whatever a script is given
// (a child, a root node, the node of a Lua action, a node's image) is only
// seen, and using it after it is gone is a Lua error.

// Classes "CParticleNode" and "CTextParticleNode" (no Lua constructors).
luabind::scope LuaBindCParticleNode();
luabind::scope LuaBindCTextParticleNode();
// The global factories that take the place of the two class names:
// CParticleNode () and (emitter, eternal); CTextParticleNode (), (text,
// font id) and (emitter, text, font id, eternal).
luabind::scope LuaBindParticleNodeFactories();

}  // namespace kv::graphics
