#include "framework/graphics/CParticleEmitter_lua.h"

#include <luabind/luabind.hpp>
#include <luabind/shared_ptr_converter.hpp>

#include "framework/graphics/CParticleEmitter.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/lua/CLua.h"

namespace kv::graphics {

luabind::scope LuaBindCParticleEmitter() {
    return luabind::class_<CParticleEmitter, boost::shared_ptr<CParticleEmitter>>("CParticleEmitter")
        .def("Update", &CParticleEmitter::Update)
        .def("Emit", &CParticleEmitter::Emit)
        .def("Start", &CParticleEmitter::Start)
        .def("Stop", &CParticleEmitter::Stop);
}

luabind::scope LuaBindCLuaEmitter() {
    return luabind::class_<CLuaEmitter, CParticleEmitter, boost::shared_ptr<CLuaEmitter>>("CLuaEmitter")
        .def(luabind::constructor<kv::lua::CLua*, const std::string&, float>());
}

luabind::scope LuaBindCLuaParamStringEmitter() {
    return luabind::class_<CLuaParamStringEmitter, CParticleEmitter,
                           boost::shared_ptr<CLuaParamStringEmitter>>("CLuaParamStringEmitter")
        .def(luabind::constructor<kv::lua::CLua*, const std::string&, const std::string&, float>());
}

}  // namespace kv::graphics
