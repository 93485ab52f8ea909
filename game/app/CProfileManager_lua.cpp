#include "game/app/CProfileManager_lua.h"

#include <luabind/luabind.hpp>

#include <string>

#include "game/app/CProfileManager.h"

namespace tg {

namespace {

// luabind turns the exception of a use after destruction into a Lua error.
CProfileManager* LuaProfileManager() { return &profile_manager(); }

CProfilePtr GetProfileByIndex(const CProfileManager& m, int index) { return m.GetProfile(index); }
CProfilePtr GetProfileByName(const CProfileManager& m, const std::string& name) { return m.GetProfile(name); }
void SetCurrentByIndex(CProfileManager& m, int index) { m.SetCurrentProfile(index); }
void SetCurrentByName(CProfileManager& m, const std::string& name) { m.SetCurrentProfile(name); }

}  // namespace

luabind::scope LuaBindProfileManager() {
    return luabind::class_<CProfileManager>("CProfileManager")
        .def("CreateProfile", &CProfileManager::CreateProfile)
        .def("DeleteProfile", &CProfileManager::DeleteProfile)
        .def("EnumProfiles", &CProfileManager::EnumProfiles)
        .def("GetCurrentProfile", &CProfileManager::GetCurrentProfile)
        .def("GetProfile", &GetProfileByIndex)
        .def("GetProfile", &GetProfileByName)
        .def("SetCurrentProfile", &SetCurrentByIndex)
        .def("SetCurrentProfile", &SetCurrentByName);
}

luabind::scope LuaBindProfileManagerFunction() { return luabind::def("profile_manager", &LuaProfileManager); }

}  // namespace tg
