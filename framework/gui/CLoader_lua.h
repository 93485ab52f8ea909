#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CTemplate" without a constructor: Name, GetFirstChild,
// GetAttribute (string name) -> string ("" when no template of the chain has
// it) and IsAttribute (string name) -> boolean.
luabind::scope LuaBindCTemplate();
// Class "CChildIterator" without a constructor: Get () -> CTemplate or nil, Next.
luabind::scope LuaBindCChildIterator();
// Class "CLoader" (boolean monitorFiles): LoadFile, GetTemplate,
// UpdateFileChanges; their failures become Lua errors.
luabind::scope LuaBindCLoader();

}  // namespace kv::gui
