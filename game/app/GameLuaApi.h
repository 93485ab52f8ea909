#pragma once
#include <string>

namespace kv::lua {
class CLua;
}

namespace tg {

// The game's Lua API on the machine's state, once at start-up, in three
// modules after the toolkit's registration:
// - its own: ConvertToCStripeArea, ConvertToCGame, load_constants,
//   SexyMusicInterface, CAppState, CGame, CMainMenu, the shapes, CHole,
//   CBonus, CStripe, CStripeArea, keycodes, get_number, get_string,
//   get_color, PurgeShapes;
// - RegisterParticleLuaBindings;
// - RegisterMetaLuaBindings.
// The operators of every class are guarded against objects that are gone.
// Nothing for a machine without a state.
void RegisterLuaBindings(kv::lua::CLua& machine);

// The particle system's registration, then SexySexyAppBase.
void RegisterParticleLuaBindings(kv::lua::CLua& machine);

// ConvertToCLifeScene, ConvertToCCursor, ConvertToCGodPlace,
// ConvertToCGlowGodWidget, CBonusWindow (with CBonusWindow.IsBonusLevel),
// CGodPlace, CLifeScene, CSceneDefinition, CSceneLoader, CCursor,
// scene_loader, play_sound (by name and by id),
// CGameplayConfig, CGameplayConfigCConfig, CIntVector, CApplication,
// CProfileManager, CProfile, profile_manager, CRecordsRecord, CRecords,
// records_manager, ShellExecute, CPlayer, CGlowGodWidget and
// CLuaLayerWidget.
void RegisterMetaLuaBindings(kv::lua::CLua& machine);

// The free functions behind play_sound and ShellExecute.
void PlaySoundByName(const std::string& name);
void PlaySoundById(int id);
void ShellExecuteFile(const std::string& file, const std::string& parameters);

// The class "keycodes" only carries key-code constants.
class CDummyKeycodeClass {};

}  // namespace tg
