#include "game/app/CAppState_lua.h"

#include <luabind/luabind.hpp>

#include "game/app/CAppState.h"

namespace tg {

luabind::scope LuaBindCAppState() {
    using luabind::class_;
    return class_<CAppState, kv::gui::CLuaWindow>("CAppState")
        .def("SetPause", &CAppState::SetPause)
        .def("IsPaused", &CAppState::IsPaused)
        .def("GotFocus", &CAppState::GotFocus)
        .def("LostFocus", &CAppState::LostFocus);
}

}  // namespace tg
