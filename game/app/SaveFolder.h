#pragma once
#include <string>

namespace tg {

// The folder that save names are relative to: the application's data folder,
// or the working folder (empty) while there is no application.
std::string GetSaveDataFolder();

// Makes GetSaveDataFolder return folder until ResetSaveDataFolderForTests.
void SetSaveDataFolderForTests(const std::string& folder);
void ResetSaveDataFolderForTests();

}  // namespace tg
