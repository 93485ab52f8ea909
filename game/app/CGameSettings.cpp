#include "game/app/CGameSettings.h"

#include "framework/data/CXmlTable.h"

namespace tg {

namespace {

// Names of the settings file's format.
const char kTable[] = "settings";
const char* const kColumns[] = {"fps", "cheats", "no_check", "log", "show_rect", "monitor_files"};

}  // namespace

bool CGameSettings::Read(const std::string& path) {
    *this = CGameSettings();
    kv::CXmlTable table;
    for (const char* column : kColumns) table.AddColumn(kTable, column, "");
    try {
        table.Load(path);
    } catch (const char*) {
        return false;
    }
    // GetRow leaves the outputs untouched when there is no row 0.
    return table.GetRow(kTable, 0, mFps, mCheats, mNoCheck, mLog, mShowRect, mMonitorFiles) > 0;
}

}  // namespace tg
