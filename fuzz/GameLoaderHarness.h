#pragma once
#include <cstddef>
#include <cstdint>

// The game's loaders of files a person edits (gameplay spreadsheets, scene
// definitions, constants) and its reader of the score server's reply, each
// run over a byte string as the whole file or reply. Shared by the libFuzzer
// targets and by the test that replays the inputs they once crashed on.
namespace game_fuzz {

// Each returns whether the loader took the input; a refusal is the loader's
// own error, never a crash.
bool LoadGameplayConfig(const uint8_t* data, size_t size);  // tg::CGameplayConfig
bool LoadScenes(const uint8_t* data, size_t size);          // tg::CSceneLoader
bool LoadConstants(const uint8_t* data, size_t size);       // tg::constants_registry()
bool ReadScoreReply(const uint8_t* data, size_t size);      // tg::CRecords::ReadReply

// Headless message boxes, for loaders that report through one.
void Prepare();

}  // namespace game_fuzz
