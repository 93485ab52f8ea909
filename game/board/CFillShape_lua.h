#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CFillShape" (Lua base CShape, held by boost::shared_ptr<CShape>)
// with the constructor (period).
luabind::scope LuaBindCFillShape();

}  // namespace tg
