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

// luabind's own operator fallbacks reach for the objects outside its error
// handling, where a gone object's error would escape through Lua. These
// replace them for every class that does not define the operator itself.

// The object of a script value as seen by `target`'s class; null when gone.
void* AddressAs(luabind::detail::object_rep* instance, luabind::detail::class_rep* target) {
    try {
        return instance->get_instance(target->classes().get(target->type())).first;
    } catch (...) {
        return nullptr;
    }
}

int InstanceText(lua_State* L) {
    if (luabind::detail::object_rep* instance = luabind::detail::get_instance(L, 1))
        lua_pushfstring(L, "%s object: %p", instance->crep()->name(), lua_touserdata(L, 1));
    else
        lua_pushstring(L, luaL_typename(L, 1));
    return 1;
}

// Two values are equal when they reach the same live object.
int InstanceEquals(lua_State* L) {
    luabind::detail::object_rep* a = luabind::detail::get_instance(L, 1);
    luabind::detail::object_rep* b = luabind::detail::get_instance(L, 2);
    bool equal = false;
    if (a && b) {
        void* first = AddressAs(a, a->crep());
        equal = first && first == AddressAs(b, a->crep());
    }
    lua_pushboolean(L, equal);
    return 1;
}

int MissingOperator(lua_State* L) {
    const luabind::detail::object_rep* instance = luabind::detail::get_instance(L, 1);
    if (!instance)
        instance = luabind::detail::get_instance(L, 2);
    return luaL_error(L, "%s has no such operator", instance ? instance->crep()->name() : "the object");
}

void GuardClass(lua_State* L, luabind::detail::class_rep* crep) {
    static const char* const kOperators[] = {"__tostring", "__eq", "__lt", "__le", "__concat", "__len",
                                             "__unm", "__add", "__sub", "__mul", "__div", "__mod", "__pow"};
    lua_rawgeti(L, LUA_REGISTRYINDEX, crep->metatable_ref());
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    crep->get_table(L);
    for (const char* name : kOperators) {
        lua_pushstring(L, name);
        lua_rawget(L, -2);
        const bool own = !lua_isnil(L, -1);
        lua_pop(L, 1);
        lua_pushstring(L, name);
        lua_rawget(L, -3);
        const bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (own || !present)
            continue;
        const std::string key(name);
        lua_CFunction guard = key == "__tostring" ? &InstanceText : key == "__eq" ? &InstanceEquals : &MissingOperator;
        lua_pushstring(L, name);
        lua_pushcfunction(L, guard);
        lua_rawset(L, -4);
    }
    lua_pop(L, 2);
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
