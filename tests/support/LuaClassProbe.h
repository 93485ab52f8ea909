#pragma once
// What luabind knows of a bound class, for the tests that check every name
// scripts use.
#include <lua.hpp>

#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>

#include <string>

namespace testing_support {

inline void AppendAncestors(const luabind::detail::class_rep* crep, std::string& names) {
    for (const luabind::detail::class_rep* base : crep->bases()) {
        names += std::string(",") + base->name();
        AppendAncestors(base, names);
    }
}

// class_probe (class or instance) -> the class's Lua name, its Lua bases
// joined by ",", its table of methods, and every class it derives from, each
// followed by ","; nothing for another value. Register with lua_register.
inline int ClassProbe(lua_State* L) {
    luabind::detail::class_rep* crep = nullptr;
    if (luabind::detail::is_class_rep(L, 1))
        crep = static_cast<luabind::detail::class_rep*>(lua_touserdata(L, 1));
    else if (luabind::detail::object_rep* instance = luabind::detail::get_instance(L, 1))
        crep = instance->crep();
    if (!crep)
        return 0;
    lua_pushstring(L, crep->name());
    std::string bases;
    for (const luabind::detail::class_rep* base : crep->bases())
        bases += (bases.empty() ? "" : ",") + std::string(base->name());
    lua_pushstring(L, bases.c_str());
    crep->get_table(L);
    std::string ancestors;
    AppendAncestors(crep, ancestors);
    lua_pushstring(L, (ancestors + ",").c_str());
    return 4;
}

}  // namespace testing_support
