#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "SexyWidgetManager": an opaque handle without constructor or
// methods, so that the agent's constructor and SetWidgetManager can take
// the framework's widget manager from a script.
luabind::scope LuaBindSexyWidgetManager();

}  // namespace kv::gui
