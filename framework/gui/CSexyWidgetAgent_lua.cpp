#include "framework/gui/CSexyWidgetAgent_lua.h"

#include <luabind/luabind.hpp>

#include <stdexcept>

#include "framework/gui/CCursorManager.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "platform/WidgetManager.h"
#include "framework/lua/LuaRef.h"

namespace kv::gui {

namespace {

void AttachToManager(CSexyWidgetAgent& agent, Sexy::WidgetManager* manager) {
    if (!manager)
        throw std::invalid_argument("SetWidgetManager: the widget manager is nil.");
    agent.SetWidgetManager(manager);
}

void RequestCursor(int id, bool force) { CCursorManager::Instance().SetCursor(id, force); }

void ApplyRequestedCursor() { CCursorManager::Instance().ApplyCursor(); }

}  // namespace

luabind::scope LuaBindCSexyWidgetAgent() {
    using luabind::constructor;
    return kv::lua::BindClass<CSexyWidgetAgent, CWidgetComposition>("CSexyWidgetAgent")
        .def(constructor<Sexy::WidgetManager*>())
        .def("Pause", &CSexyWidgetAgent::Pause)
        .def("SetWidgetManager", &AttachToManager)
        .def("ClearWidgetManager", &CSexyWidgetAgent::ClearWidgetManager);
}

luabind::scope LuaBindSetCursor() { return luabind::def("SetCursor", &RequestCursor); }

luabind::scope LuaBindApplyCursor() { return luabind::def("ApplyCursor", &ApplyRequestedCursor); }

}  // namespace kv::gui
