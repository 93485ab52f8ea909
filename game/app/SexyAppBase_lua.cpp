#include "game/app/SexyAppBase_lua.h"

#include <luabind/luabind.hpp>

#include <string>

#include "platform/MusicInterface.h"
#include "platform/ResourceManager.h"
#include "platform/SexyAppBase.h"

namespace tg {

namespace {

Sexy::MusicInterface* GetMusicInterface(const Sexy::SexyAppBase& app) { return app.mMusicInterface; }
Sexy::ResourceManager* GetResourceManager(const Sexy::SexyAppBase& app) { return app.mResourceManager; }

// A value of the program's settings (settings.ini), or nil when it is not
// there: the scripts read what a player may set by hand, such as the score
// server's address.
luabind::object RegistryReadString(Sexy::SexyAppBase& app, const std::string& name, lua_State* L) {
    std::string value;
    if (!app.RegistryReadString(name, value))
        return luabind::object();
    return luabind::object(L, value);
}

}  // namespace

luabind::scope LuaBindSexyMusicInterface() {
    using Sexy::MusicInterface;
    return luabind::class_<MusicInterface>("SexyMusicInterface")
        .def("LoadMusic", &MusicInterface::LoadMusic)
        .def("PlayMusic", &MusicInterface::PlayMusic)
        .def("StopMusic", &MusicInterface::StopMusic)
        .def("StopAllMusic", &MusicInterface::StopAllMusic)
        .def("FadeIn", &MusicInterface::FadeIn)
        .def("FadeInPlaying", &MusicInterface::FadeInPlaying)
        .def("FadeOut", &MusicInterface::FadeOut)
        .def("IsPlaying", &MusicInterface::IsPlaying)
        .def("SetVolume", &MusicInterface::SetVolume)
        .def("SetSongVolume", &MusicInterface::SetSongVolume);
}

luabind::scope LuaBindSexySexyAppBase() {
    using Sexy::SexyAppBase;
    return luabind::class_<SexyAppBase>("SexySexyAppBase")
        .property("mMusicInterface", &GetMusicInterface)
        .property("mResourceManager", &GetResourceManager)
        .def_readwrite("mIsWindowed", &SexyAppBase::mIsWindowed)
        .def_readwrite("mCustomCursorsEnabled", &SexyAppBase::mCustomCursorsEnabled)
        .def_readwrite("mForceFullscreen", &SexyAppBase::mForceFullscreen)
        .def("GetLoadingThreadProgress", &SexyAppBase::GetLoadingThreadProgress)
        .def("GetMusicVolume", &SexyAppBase::GetMusicVolume)
        .def("GetSfxVolume", &SexyAppBase::GetSfxVolume)
        .def("SetMusicVolume", &SexyAppBase::SetMusicVolume)
        .def("SetSfxVolume", &SexyAppBase::SetSfxVolume)
        .def("EnableCustomCursors", &SexyAppBase::EnableCustomCursors)
        .def("SwitchScreenMode", &SexyAppBase::SwitchScreenMode)
        .def("Is3DAccelerationSupported", &SexyAppBase::Is3DAccelerationSupported)
        .def("Is3DAccelerationRecommended", &SexyAppBase::Is3DAccelerationRecommended)
        .def("Is3DAccelerated", &SexyAppBase::Is3DAccelerated)
        .def("Shutdown", &SexyAppBase::Shutdown)
        .def("RegistryReadString", &RegistryReadString);
}

}  // namespace tg
