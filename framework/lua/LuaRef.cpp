#include "framework/lua/LuaRef.h"

#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>

#include <boost/core/demangle.hpp>

#include <map>
#include <mutex>
#include <typeindex>

namespace kv::lua {

namespace {

std::mutex& NamesLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::type_index, std::string>& Names() {
    static std::map<std::type_index, std::string> names;
    return names;
}

// luabind's operator dispatchers (tostring, ==, <, .., ...) reach for the
// objects outside its error handling, where the error of a gone object would
// escape through Lua. Each is wrapped: with every operand alive the original
// runs; with one gone, tostring gives a text, == gives false, and the others
// are a Lua error naming the class; an operand that is no object on the left
// is a Lua error too.
enum GuardKind { text_operator = 1, equality_operator = 2, other_operator = 3 };

// The class name of a script value whose object is gone, or null.
const char* GoneClass(lua_State* L, int index) {
    luabind::detail::object_rep* instance = luabind::detail::get_instance(L, index);
    if (!instance)
        return nullptr;
    luabind::detail::class_rep* crep = instance->crep();
    try {
        instance->get_instance(crep->classes().get(crep->type()));
        return nullptr;
    } catch (...) {
        return crep->name();
    }
}

int GuardedOperator(lua_State* L) {
    const int arguments = lua_gettop(L);
    const char* gone = nullptr;
    for (int i = 1; i <= arguments && i <= 2 && !gone; ++i)
        gone = GoneClass(L, i);
    if (gone) {
        switch (lua_tointeger(L, lua_upvalueindex(2))) {
        case text_operator:
            lua_pushfstring(L, "%s object (gone)", gone);
            return 1;
        case equality_operator:
            lua_pushboolean(L, 0);
            return 1;
        default:
            return luaL_error(L, "%s: the object no longer exists", gone);
        }
    }
    // luabind's dispatcher takes its object from the left operand only (and
    // aborts without one, as in "text" .. widget).
    if (!luabind::detail::get_instance(L, 1)) {
        const luabind::detail::object_rep* right =
            arguments >= 2 ? luabind::detail::get_instance(L, 2) : nullptr;
        return luaL_error(L, "%s has no operator with a %s on its left",
                          right ? right->crep()->name() : "the object", luaL_typename(L, 1));
    }
    // An operator the class does not define: luabind's own error for it
    // leaks its message text, so the error is raised here.
    if (lua_tointeger(L, lua_upvalueindex(2)) == other_operator) {
        lua_getfield(L, 1, lua_tostring(L, lua_upvalueindex(3)));
        const bool defined = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!defined)
            return luaL_error(L, "%s has no operator %s", luabind::detail::get_instance(L, 1)->crep()->name(),
                              lua_tostring(L, lua_upvalueindex(3)));
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, arguments, LUA_MULTRET);
    return lua_gettop(L);
}

void GuardClass(lua_State* L, luabind::detail::class_rep* crep) {
    static const char* const kOperators[] = {"__tostring", "__eq", "__lt", "__le", "__concat", "__len",
                                             "__unm", "__add", "__sub", "__mul", "__div", "__mod", "__pow",
                                             "__call"};
    lua_rawgeti(L, LUA_REGISTRYINDEX, crep->metatable_ref());
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    for (const char* name : kOperators) {
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        const bool guardable = lua_isfunction(L, -1) && lua_tocfunction(L, -1) != &GuardedOperator;
        if (!guardable) {
            lua_pop(L, 1);
            continue;
        }
        const std::string key(name);
        const GuardKind kind =
            key == "__tostring" ? text_operator : key == "__eq" ? equality_operator : other_operator;
        lua_pushinteger(L, kind);
        lua_pushstring(L, name);
        lua_pushcclosure(L, &GuardedOperator, 3);
        lua_pushstring(L, name);
        lua_insert(L, -2);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

}  // namespace

void GuardScriptReferences(lua_State* L) {
    const luabind::detail::class_registry* registry = luabind::detail::class_registry::get_registry(L);
    if (!registry)
        return;
    for (const auto& entry : registry->get_classes())
        if (entry.second->get_class_type() == luabind::detail::class_rep::cpp_class)
            GuardClass(L, entry.second);
}

void NameLuaClass(const std::type_info& type, const std::string& name) {
    const std::lock_guard<std::mutex> hold(NamesLock());
    Names()[std::type_index(type)] = name;
}

std::string LuaClassName(const std::type_info& type) {
    {
        const std::lock_guard<std::mutex> hold(NamesLock());
        const auto found = Names().find(std::type_index(type));
        if (found != Names().end())
            return found->second;
    }
    std::string name = boost::core::demangle(type.name());
    const std::string::size_type colons = name.rfind("::");
    if (colons != std::string::npos)
        name.erase(0, colons + 2);
    return name;
}

void ThrowObjectGone(const std::type_info& type) {
    throw std::runtime_error(LuaClassName(type) + ": the object no longer exists");
}

}  // namespace kv::lua
