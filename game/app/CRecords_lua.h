#pragma once
#include <luabind/scope.hpp>

namespace tg {

// The classes "CRecordsRecord" and "CRecords" (with its table sizes and
// update states as constants) and the global function "records_manager".
luabind::scope LuaBindRecords();

}  // namespace tg
