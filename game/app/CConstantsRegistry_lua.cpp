#include "game/app/CConstantsRegistry_lua.h"

#include <luabind/luabind.hpp>

#include <cstdlib>
#include <limits>
#include <string>

#include "game/app/CConstantsRegistry.h"
#include "platform/Color.h"

namespace tg {

namespace {

// luabind turns a C++ exception thrown by these (a use of the registry after
// its destruction) into a Lua error.
std::string& Value(const std::string& group, const std::string& name) {
    return constants_registry().GetGroup(group)[name];
}

// A value beyond the float range becomes an infinity of its sign rather than
// an undefined conversion.
float GetNumber(const std::string& group, const std::string& name) {
    const double value = std::atof(Value(group, name).c_str());
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::string GetString(const std::string& group, const std::string& name) { return Value(group, name); }

Sexy::Color GetColor(const std::string& group, const std::string& name) {
    Sexy::Color color;  // opaque black
    ParseColor(Value(group, name), color);
    return color;
}

void LoadConstants(const std::string& path) { constants_registry().Load(path); }

}  // namespace

luabind::scope LuaBindLoadConstants() { return luabind::def("load_constants", &LoadConstants); }

luabind::scope LuaBindConstantsGetters() {
    using luabind::def;
    return def("get_number", &GetNumber), def("get_string", &GetString), def("get_color", &GetColor);
}

}  // namespace tg
