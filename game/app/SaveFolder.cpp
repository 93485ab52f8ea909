#include "game/app/SaveFolder.h"

#include "platform/SexyAppBase.h"

namespace tg {

namespace {
bool sOverridden = false;
std::string sFolder;
}  // namespace

std::string GetSaveDataFolder() {
    if (sOverridden) return sFolder;
    return Sexy::gSexyAppBase ? Sexy::gSexyAppBase->GetAppDataFolder() : std::string();
}

void SetSaveDataFolderForTests(const std::string& folder) {
    sOverridden = true;
    sFolder = folder;
}

void ResetSaveDataFolderForTests() {
    sOverridden = false;
    sFolder.clear();
}

}  // namespace tg
