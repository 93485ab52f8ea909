#include "framework/lua/CLua_lua.h"

#include <luabind/luabind.hpp>

#include "framework/lua/CLua.h"

namespace kv::lua {

// Both methods report their own failures through the machine's boxes; any
// C++ exception they let through becomes a Lua error in luabind's wrapper.
luabind::scope LuaBindCLua() {
    return luabind::class_<CLua>("CLua")
        .def("LoadScript", &CLua::LoadScript)
        .def("CheckFileChanges", &CLua::CheckFileChanges);
}

}  // namespace kv::lua
