#include "framework/graphics/CParticleAction_lua.h"

#include <luabind/luabind.hpp>

#include "framework/graphics/CColorActions.h"
#include "framework/graphics/CDieOnChildDiesAction.h"
#include "framework/graphics/CLuaActions.h"
#include "framework/graphics/CMoveActions.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CTransformActions.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaRef.h"

namespace kv::graphics {

namespace {

template <class T>
kv::lua::LuaClass<T, CParticleAction> Action(const char* name) {
    return kv::lua::BindClass<T, CParticleAction>(name);
}

kv::lua::LuaRef<CParticleAction> MakeFadeAction(double from, double to) {
    return kv::lua::LuaRef<CParticleAction>(
        new CFadeAction(TruncateToInt(static_cast<float>(from)), TruncateToInt(static_cast<float>(to))));
}

}  // namespace

luabind::scope LuaBindCParticleAction() {
    return kv::lua::BindClass<CParticleAction>("CParticleAction")
        .def("OnceActionTime", &CParticleAction::OnceActionTime)
        .def("PeriodActionTime", &CParticleAction::PeriodActionTime)
        .def("StartActionTime", &CParticleAction::StartActionTime)
        .def("EndActionTime", &CParticleAction::EndActionTime)
        .def("Do", &CParticleAction::Do);
}

luabind::scope LuaBindCMoveAction() {
    return Action<CMoveAction>("CMoveAction").def(luabind::constructor<>());
}

luabind::scope LuaBindCLineMoveAction() {
    return Action<CLineMoveAction>("CLineMoveAction")
        .def(luabind::constructor<const Sexy::SexyVector2&, const Sexy::SexyVector2&>());
}

luabind::scope LuaBindCDieOnChildDiesAction() {
    return Action<CDieOnChildDiesAction>("CDieOnChildDiesAction").def(luabind::constructor<>());
}

luabind::scope LuaBindCLuaAction() {
    return Action<CLuaAction>("CLuaAction")
        .def(luabind::constructor<kv::lua::CLua*, const std::string&>());
}

luabind::scope LuaBindCLuaStringAction() {
    return Action<CLuaStringAction>("CLuaStringAction")
        .def(luabind::constructor<kv::lua::CLua*, const std::string&>());
}

luabind::scope LuaBindCBezierMoveAction() {
    using V = const Sexy::SexyVector2&;
    return Action<CBezierMoveAction>("CBezierMoveAction").def(luabind::constructor<V, V, V, V>());
}

luabind::scope LuaBindCFadeAction() { return Action<CFadeAction>("CFadeAction"); }

luabind::scope LuaBindCCycleFadeAction() {
    return Action<CCycleFadeAction>("CCycleFadeAction").def(luabind::constructor<float, float>());
}

luabind::scope LuaBindCScaleAction() {
    return Action<CScaleAction>("CScaleAction").def(luabind::constructor<float, float>());
}

luabind::scope LuaBindCChangeSizeAction() {
    return Action<CChangeSizeAction>("CChangeSizeAction")
        .def(luabind::constructor<const Sexy::SexyVector2&, const Sexy::SexyVector2&>());
}

luabind::scope LuaBindCColorAction() {
    return Action<CColorAction>("CColorAction")
        .def(luabind::constructor<const Sexy::Color&, const Sexy::Color&, float>());
}

luabind::scope LuaBindCRotateAction() {
    return Action<CRotateAction>("CRotateAction").def(luabind::constructor<float>());
}

luabind::scope LuaBindCSpiralMoveAction() {
    return Action<CSpiralMoveAction>("CSpiralMoveAction")
        .def(luabind::constructor<const Sexy::SexyVector2&, const Sexy::SexyVector2&, float, bool>());
}

luabind::scope LuaBindCFadeActionFactory() { return luabind::def("CFadeAction", &MakeFadeAction); }

}  // namespace kv::graphics
