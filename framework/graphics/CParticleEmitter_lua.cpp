#include "framework/graphics/CParticleEmitter_lua.h"

#include <luabind/luabind.hpp>

#include "framework/graphics/CParticleEmitter.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaRef.h"

namespace kv::graphics {

luabind::scope LuaBindCParticleEmitter() {
    return kv::lua::BindClass<CParticleEmitter>("CParticleEmitter")
        .def("Update", &CParticleEmitter::Update)
        .def("Emit", &CParticleEmitter::Emit)
        .def("Start", &CParticleEmitter::Start)
        .def("Stop", &CParticleEmitter::Stop);
}

luabind::scope LuaBindCLuaEmitter() {
    return kv::lua::BindClass<CLuaEmitter, CParticleEmitter>("CLuaEmitter")
        .def(luabind::constructor<kv::lua::CLua*, const std::string&, float>());
}

luabind::scope LuaBindCLuaParamStringEmitter() {
    return kv::lua::BindClass<CLuaParamStringEmitter, CParticleEmitter>("CLuaParamStringEmitter")
        .def(luabind::constructor<kv::lua::CLua*, const std::string&, const std::string&, float>());
}

}  // namespace kv::graphics
