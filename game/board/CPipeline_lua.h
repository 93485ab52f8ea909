#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CPipeline" (Lua base CWidgetComposition), without a constructor:
// pipelines come from templates. RemoveFirstShape removes the shape at
// index 0. A shape handed to AddShape is shared with the script.
luabind::scope LuaBindCPipeline();
// The global ConvertToCPipeline (CBaseWidget) -> CPipeline or nil.
luabind::scope LuaBindConvertToCPipeline();

}  // namespace tg
