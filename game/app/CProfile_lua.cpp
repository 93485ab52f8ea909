#include "game/app/CProfile_lua.h"

#include <luabind/luabind.hpp>

#include <string>

#include "game/app/CProfile.h"

namespace tg {

namespace {

// Copies, so that a script keeps no reference into the profile.
std::string GetName(const CProfile& p) { return p.GetName(); }
std::string GetGodImage(const CProfile& p, int index) { return p.GetGodImage(index); }

}  // namespace

luabind::scope LuaBindProfile() {
    using luabind::class_;
    return class_<CProfile, CProfilePtr>("CProfile")
        .def("PrepareSave", &CProfile::PrepareSave)
        .def("IsSaved", &CProfile::IsSaved)
        .def("ClearSave", &CProfile::ClearSave)
        .def("GetSaveFileNum", &CProfile::GetSaveFileNum)
        .def("SetName", &CProfile::SetName)
        .def("GetName", &GetName)
        .def("IsHintsEnabled", &CProfile::IsHintsEnabled)
        .def("EnableHints", &CProfile::EnableHints)
        .def("SetGodImage", &CProfile::SetGodImage)
        .def("GetGodImage", &GetGodImage);
}

}  // namespace tg
