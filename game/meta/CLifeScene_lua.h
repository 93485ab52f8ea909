#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CLifeScene" (Lua base CWidgetComposition), without a constructor:
// life scenes come from templates. ShowScene takes a CSceneDefinition of
// scene_loader() or nil; GetMeltRect gives a CFRect.
luabind::scope LuaBindCLifeScene();
// The global ConvertToCLifeScene (CBaseWidget) -> CLifeScene or nil.
luabind::scope LuaBindConvertToCLifeScene();

}  // namespace tg
