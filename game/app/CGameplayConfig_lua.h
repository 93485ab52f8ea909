#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Classes "CGameplayConfig" (constructor from the column count; LoadConfig,
// EnumConfigs, GetConfig) and "CGameplayConfigCConfig" (one row;
// GetParameter). Load failures, bad indices and bad column counts are Lua
// errors.
luabind::scope LuaBindCGameplayConfig();

}  // namespace tg
