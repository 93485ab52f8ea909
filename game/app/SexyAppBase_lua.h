#pragma once
#include <luabind/scope.hpp>

namespace tg {

// Class "SexyMusicInterface": the framework's music player (LoadMusic,
// PlayMusic, StopMusic, StopAllMusic, FadeIn, FadeInPlaying, FadeOut,
// IsPlaying, SetVolume, SetSongVolume).
luabind::scope LuaBindSexyMusicInterface();

// Class "SexySexyAppBase": the framework's application. Properties
// mMusicInterface and mResourceManager (read only: a script that overwrote
// them would leave the program with a dangling component), mIsWindowed,
// mCustomCursorsEnabled, mForceFullscreen; methods GetLoadingThreadProgress,
// Get/SetMusicVolume, Get/SetSfxVolume, EnableCustomCursors,
// SwitchScreenMode, the three Is3D queries and Shutdown (the virtual ones
// reach the application's overrides).
luabind::scope LuaBindSexySexyAppBase();

}  // namespace tg
