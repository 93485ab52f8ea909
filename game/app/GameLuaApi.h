#pragma once
#include <string>

namespace kv::lua {
class CLua;
}

namespace tg {

// The game's Lua API on the machine's state, once at start-up: the toolkit's
// registration first, then the game's classes and functions (ConvertToCGame,
// the constants functions, SexyMusicInterface, CAppState, CGame, CMainMenu,
// keycodes), the particles' registration, SexySexyAppBase, then CSceneDefinition,
// CSceneLoader, scene_loader, play_sound (by name and by id),
// CGameplayConfig, CGameplayConfigCConfig, CIntVector, CApplication,
// CProfileManager, profile_manager, CProfile, CRecordsRecord, CRecords,
// records_manager, ShellExecute and CPlayer. The operators of every class
// are guarded against objects that are gone. Nothing for a machine without
// a state.
void RegisterGameLuaBindings(kv::lua::CLua& machine);

// The free functions behind play_sound and ShellExecute.
void PlaySoundByName(const std::string& name);
void PlaySoundById(int id);
void ShellExecuteFile(const std::string& file, const std::string& parameters);

// The class "keycodes" only carries key-code constants.
class CDummyKeycodeClass {};

}  // namespace tg
