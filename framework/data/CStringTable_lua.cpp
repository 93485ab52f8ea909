#include "framework/data/CStringTable_lua.h"

#include <luabind/luabind.hpp>

#include "framework/data/CStringTable.h"

namespace kv::gui {

namespace {

// luabind turns a C++ exception thrown by these into a Lua error.
CStringTable* LuaStringTable() { return &string_table(); }

}  // namespace

luabind::scope LuaBindCStringTable() {
    using luabind::class_;
    using luabind::def;
    return class_<CStringTable>("CStringTable")
               .def("CheckChanges", &CStringTable::CheckChanges)
               .def("GetString", &CStringTable::GetString)
               .def("FormatByStringsID", &CStringTable::FormatByStringsID),
           def("string_table", &LuaStringTable);
}

}  // namespace kv::gui
