#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "CSwitchShape" (Lua base CShape, held by boost::shared_ptr<CShape>)
// with the constructor (period, colour).
luabind::scope LuaBindCSwitchShape();

}  // namespace tg
