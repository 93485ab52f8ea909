#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Shapes are shared between scripts and the program: the three shape
// classes are held by boost::shared_ptr<CShape>, so a shape a script makes
// can be handed to any operation that keeps a shape and stays alive while
// either side holds it. A shape the program hands to a script (a child, a
// widget found by id) is only seen, and using it after it is gone is a Lua
// error.

// Class "CShape" (Lua base CWidgetComposition) with the constructor
// (id, colour).
luabind::scope LuaBindCShape();
// The global function PurgeShapes ().
luabind::scope LuaBindPurgeShapes();

}  // namespace tg
