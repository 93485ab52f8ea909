#pragma once
#include <luabind/scope.hpp>

namespace kv::graphics {

// Class "CParticleAction" (no Lua constructor): the four time-mode setters
// and Do (node, number). Actions are held by boost::shared_ptr.
luabind::scope LuaBindCParticleAction();
// One class each, Lua base CParticleAction, with its constructor.
luabind::scope LuaBindCMoveAction();
luabind::scope LuaBindCLineMoveAction();
luabind::scope LuaBindCDieOnChildDiesAction();
luabind::scope LuaBindCLuaAction();
luabind::scope LuaBindCLuaStringAction();
luabind::scope LuaBindCBezierMoveAction();
// CFadeAction has no Lua constructor of its own: its numbers are truncated
// to integers, which luabind's integer conversion (it rounds) cannot do, so
// the global factory of LuaBindCFadeActionFactory takes the class's name.
luabind::scope LuaBindCFadeAction();
luabind::scope LuaBindCCycleFadeAction();
luabind::scope LuaBindCScaleAction();
luabind::scope LuaBindCChangeSizeAction();
luabind::scope LuaBindCColorAction();
luabind::scope LuaBindCRotateAction();
luabind::scope LuaBindCSpiralMoveAction();
// The global CFadeAction (number from, number to).
luabind::scope LuaBindCFadeActionFactory();

}  // namespace kv::graphics
