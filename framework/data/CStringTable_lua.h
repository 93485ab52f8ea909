#pragma once
#include <luabind/scope.hpp>

namespace kv::gui {

// Class "CStringTable" (CheckChanges, GetString, FormatByStringsID), then the
// global function "string_table".
luabind::scope LuaBindCStringTable();

}  // namespace kv::gui
