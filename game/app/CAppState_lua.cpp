#include "game/app/CAppState_lua.h"

#include <luabind/luabind.hpp>

#include "framework/lua/LuaRef.h"
#include "game/app/CAppState.h"

namespace tg {

luabind::scope LuaBindCAppState() {
    return kv::lua::BindClass<CAppState, kv::gui::CLuaWindow>("CAppState")
        .def("SetPause", &CAppState::SetPause)
        .def("IsPaused", &CAppState::IsPaused)
        .def("GotFocus", &CAppState::GotFocus)
        .def("LostFocus", &CAppState::LostFocus);
}

}  // namespace tg
