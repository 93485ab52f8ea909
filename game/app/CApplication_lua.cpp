#include "game/app/CApplication_lua.h"

#include <luabind/luabind.hpp>

#include <boost/shared_ptr.hpp>

#include "framework/lua/LuaRef.h"
#include "game/app/CAppState.h"
#include "game/app/CApplication.h"

namespace tg {

namespace {

// nil switches to no state. A state the script made passes to the
// application; one the program already holds keeps its one owner, which the
// application then shares. A refused state stays the script's.
void AdoptState(CApplication& app, const kv::lua::Adopted<CAppState>& state) {
    if (state.GetKind() == kv::lua::Adopted<CAppState>::nil) {
        app.ChangeState(boost::shared_ptr<CAppState>());
        return;
    }
    state.Expect("ChangeState");
    app.ChangeState(state.Get());
    state.Commit();
}

}  // namespace

luabind::scope LuaBindCApplication() {
    using luabind::class_;
    return class_<CApplication, Sexy::SexyAppBase>("CApplication")
        .def("ChangeState", &AdoptState)
        .def("PauseState", &CApplication::PauseState)
        .def("Shutdown", &CApplication::Shutdown)
        .def("Minimize", &CApplication::Minimize)
        .def("Save", &CApplication::Save)
        .def("Load", &CApplication::Load)
        .def("IsCheatsEnabled", &CApplication::IsCheatsEnabled);
}

}  // namespace tg
