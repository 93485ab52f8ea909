#include "framework/graphics/ParticleLuaApi.h"

#include <luabind/luabind.hpp>

#include "framework/graphics/CFloatVector_lua.h"
#include "framework/graphics/CParticleAction_lua.h"
#include "framework/graphics/CParticleEmitter_lua.h"
#include "framework/graphics/CParticleNode_lua.h"
#include "framework/graphics/CParticleWidget_lua.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaRef.h"

namespace kv::graphics {

// Each class comes after its Lua base; factories come last, so that they
// replace the class names. One line per entry.
void RegisterParticleLuaBindings(kv::lua::CLua& machine) {
    lua_State* L = machine.GetState();
    if (!L)
        return;
    luabind::scope entries;
    entries, kv::gui::LuaBindConvertToCParticleWidget();
    entries, LuaBindCParticleNode();
    entries, LuaBindCTextParticleNode();
    entries, kv::gui::LuaBindCParticleWidget();
    entries, LuaBindCParticleAction();
    entries, LuaBindCMoveAction();
    entries, LuaBindCLineMoveAction();
    entries, LuaBindCDieOnChildDiesAction();
    entries, LuaBindCLuaAction();
    entries, LuaBindCLuaStringAction();
    entries, LuaBindCBezierMoveAction();
    entries, LuaBindCFadeAction();
    entries, LuaBindCCycleFadeAction();
    entries, LuaBindCScaleAction();
    entries, LuaBindCChangeSizeAction();
    entries, LuaBindCColorAction();
    entries, LuaBindCRotateAction();
    entries, LuaBindCSpiralMoveAction();
    entries, LuaBindCParticleEmitter();
    entries, LuaBindCLuaEmitter();
    entries, LuaBindCLuaParamStringEmitter();
    entries, LuaBindCFloatVector();
    entries, LuaBindParticleNodeFactories();
    entries, LuaBindCFadeActionFactory();
    entries, kv::gui::LuaBindCParticleWidgetFactory();
    luabind::module(L)[entries];
    kv::lua::GuardScriptReferences(L);
}

}  // namespace kv::graphics
