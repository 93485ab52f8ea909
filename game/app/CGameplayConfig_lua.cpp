#include "game/app/CGameplayConfig_lua.h"

#include <luabind/luabind.hpp>

#include "game/app/CGameplayConfig.h"

namespace tg {

namespace {

// A script gets a copy of the row: a reference into the sheet would dangle
// once the script reloads or clears the sheet, or lets it be collected.
CGameplayConfig::CConfig LuaGetConfig(CGameplayConfig& config, int i) { return config.GetConfig(i); }

}  // namespace

luabind::scope LuaBindCGameplayConfig() {
    using Config = CGameplayConfig::CConfig;
    return luabind::class_<CGameplayConfig>("CGameplayConfig")
               .def(luabind::constructor<int>())
               .def("LoadConfig", &CGameplayConfig::LoadConfig)
               .def("EnumConfigs", &CGameplayConfig::EnumConfigs)
               .def("GetConfig", &LuaGetConfig),
           luabind::class_<Config>("CGameplayConfigCConfig").def("GetParameter", &Config::GetParameter);
}

}  // namespace tg
