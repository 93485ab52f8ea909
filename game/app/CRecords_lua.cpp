#include "game/app/CRecords_lua.h"

#include <luabind/luabind.hpp>

#include <string>

#include "game/app/CRecords.h"

namespace tg {

namespace {

// luabind turns a C++ exception thrown by these (a bad place, a use of the
// tables after their destruction) into a Lua error.
CRecords* LuaRecordsManager() { return &records_manager(); }

// A copy: a script keeps no reference into a table that later scores shift.
CRecords::Record GetRecord(const CRecords& records, int scoreType, int place) {
    return records.GetRecord(scoreType, place);
}

int AddRecord(CRecords& records, const std::string& name, int score, const std::string& level, int gems,
              float satisfaction) {
    return records.AddRecord(name, score, level, gems, satisfaction);
}

}  // namespace

luabind::scope LuaBindRecords() {
    using luabind::class_;
    using luabind::def;
    using luabind::value;
    using Record = CRecords::Record;
    return class_<Record>("CRecordsRecord")
               .def_readwrite("name", &Record::name)
               .def_readwrite("score", &Record::score)
               .def_readwrite("level", &Record::level)
               .def_readwrite("gems", &Record::gems)
               .def_readwrite("satisfaction", &Record::satisfaction)
               .def_readwrite("generated", &Record::generated)
               .def_readwrite("sended", &Record::sended),
           class_<CRecords>("CRecords")
               .enum_("constants")[value("max_local", CRecords::max_local), value("max_daily", CRecords::max_daily),
                                   value("max_global", CRecords::max_global),
                                   value("not_started", CRecords::not_started),
                                   value("not_completed", CRecords::not_completed),
                                   value("complete_success", CRecords::complete_success),
                                   value("complete_failure", CRecords::complete_failure)]
               .def("AddRecord", &AddRecord)
               .def("GetRecord", &GetRecord)
               .def("UpdateOnlineScores", &CRecords::UpdateOnlineScores)
               .def("IsUpdateComplete", &CRecords::IsUpdateComplete)
               .def("AbortOnlineUpdate", &CRecords::AbortOnlineUpdate)
               .def("ClearRecords", &CRecords::ClearRecords)
               .def("SetUrl", &CRecords::SetUrl)
               .def("IsOnlineAvailable", &CRecords::IsOnlineAvailable)
               .def("SetScrambleKey", &CRecords::SetScrambleKey)
               .def("GetScrambleKey", &CRecords::GetScrambleKey),
           def("records_manager", &LuaRecordsManager);
}

}  // namespace tg
