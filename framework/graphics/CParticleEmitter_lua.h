#pragma once
#include <luabind/scope.hpp>

namespace kv::graphics {

// Class "CParticleEmitter" (no Lua constructor): Update, Emit, Start, Stop.
// Emitters are held by boost::shared_ptr.
luabind::scope LuaBindCParticleEmitter();
// "CLuaEmitter" (CLua or nil, function, period).
luabind::scope LuaBindCLuaEmitter();
// "CLuaParamStringEmitter" (CLua or nil, function, parameter, period).
luabind::scope LuaBindCLuaParamStringEmitter();

}  // namespace kv::graphics
