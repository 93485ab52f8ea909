#include "game/app/CApplication_lua.h"

#include <luabind/detail/object_rep.hpp>
#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

#include <boost/shared_ptr.hpp>

#include <stdexcept>

#include "framework/gui/CSexyWidgetAgent.h"
#include "game/app/CAppState.h"
#include "game/app/CApplication.h"

namespace tg {

namespace {

// Once the script has let go of a state, only the application can own it.
// Should the switch fail after that, nothing could free it without pulling it
// from under the script's variable, so it is then kept rather than deleted.
struct AdoptedStateDeleter {
    boost::shared_ptr<bool> keep;
    void operator()(CAppState* state) const {
        if (!*keep)
            delete state;
    }
};

// nil switches to no state. A state the script made leaves the script's
// ownership; one the program already holds (adopted before) keeps its one
// owner, which the application then shares. Every check comes before
// ownership moves, so a refused call leaves the state with the script.
void AdoptState(CApplication& app, const luabind::object& argument) {
    if (!argument.is_valid() || luabind::type(argument) == LUA_TNIL) {
        app.ChangeState(boost::shared_ptr<CAppState>());
        return;
    }
    lua_State* L = argument.interpreter();
    argument.push(L);
    luabind::detail::object_rep* instance = luabind::detail::get_instance(L, -1);
    lua_pop(L, 1);
    CAppState* state = nullptr;
    if (instance && !instance->is_const())
        state = static_cast<CAppState*>(
            instance->get_instance(luabind::detail::registered_class<CAppState>::id).first);
    if (!state)
        throw std::invalid_argument("ChangeState: the argument is not a state.");

    if (!state->weak_from_this().expired()) {
        const boost::shared_ptr<CAppState> shared =
            boost::dynamic_pointer_cast<CAppState>(state->shared_from_this());
        app.ChangeState(shared);
        return;
    }

    if (app.GetRootAgent())
        app.GetRootAgent()->CheckAddable(state);
    try {
        instance->release();
    } catch (const std::exception&) {
        throw std::runtime_error("ChangeState: the state does not belong to the script, so it cannot be "
                                 "given to the application.");
    }
    boost::shared_ptr<bool> keep(new bool(false));
    const boost::shared_ptr<CAppState> owned(state, AdoptedStateDeleter{keep});
    try {
        app.ChangeState(owned);
    } catch (...) {
        *keep = true;
        throw;
    }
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
