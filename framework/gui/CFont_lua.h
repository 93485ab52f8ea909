#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CFont" (string id) with GetFont () -> SexyFont or nil.
luabind::scope LuaBindCFont();
// The framework's font as "SexyFont", without a constructor: CharWidthKern,
// CharWidth, StringWidth, GetHeight.
luabind::scope LuaBindSexyFont();
// The framework's resource manager as "SexyResourceManager", without a
// constructor: LoadResources, ParseResourcesFile, GetFont.
luabind::scope LuaBindSexyResourceManager();

}  // namespace kv::gui
