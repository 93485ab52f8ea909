#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Classes "CSceneDefinition" (read/write property god_image) and
// "CSceneLoader" (GetScene, nil for an unknown id; LoadScenes, whose load
// errors are Lua errors). Neither has a Lua constructor.
luabind::scope LuaBindCSceneLoader();

// The global function "scene_loader" () -> the process-wide CSceneLoader; its
// load errors, and a use after exit began, are Lua errors.
luabind::scope LuaBindSceneLoaderFunction();

}  // namespace tg
