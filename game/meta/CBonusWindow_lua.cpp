/*
 * Exposes the bonus window to Lua through luabind, with a constructor, two methods and a
 * class-scope function that needs no window.
 */
#include "game/meta/CBonusWindow_lua.h"

#include <luabind/luabind.hpp>

#include "framework/gui/CBaseWindow.h"
#include "framework/lua/LuaRef.h"
#include "game/meta/CBonusWindow.h"

namespace tg {

namespace {

// nil is no player: no bonus level is due.
bool LuaIsBonusLevel(const CPlayer* player) { return CBonusWindow::IsBonusLevel(player); }

// The call through the reference is virtual, so a class derived from the window runs its own
// override.
void LuaLoadTemplate(CBonusWindow& window, const kv::gui::CLoader::CTemplate& t) { window.LoadTemplate(t); }

}  // namespace

luabind::scope LuaBindCBonusWindow() {
    return kv::lua::BindClass<CBonusWindow, kv::gui::CBaseWindow>("CBonusWindow")
        .def(luabind::constructor<CPlayer*>())
        .def("AssembleCurrent", &CBonusWindow::AssembleCurrent)
        .def("LoadTemplate", &LuaLoadTemplate)
        .scope[luabind::def("IsBonusLevel", &LuaIsBonusLevel)];
}

}  // namespace tg
