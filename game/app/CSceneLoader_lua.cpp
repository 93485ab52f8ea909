#include "game/app/CSceneLoader_lua.h"

#include <luabind/luabind.hpp>

#include "game/app/CSceneLoader.h"

namespace tg {

luabind::scope LuaBindCSceneLoader() {
    return luabind::class_<CSceneDefinition>("CSceneDefinition")
               .def_readwrite("god_image", &CSceneDefinition::mGodImage),
           luabind::class_<CSceneLoader>("CSceneLoader")
               .def("GetScene", &CSceneLoader::GetScene)
               .def("LoadScenes", &CSceneLoader::LoadScenes);
}

luabind::scope LuaBindSceneLoaderFunction() { return luabind::def("scene_loader", &scene_loader); }

}  // namespace tg
