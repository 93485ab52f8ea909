#include "framework/lua/LuaRef.h"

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

}  // namespace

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
