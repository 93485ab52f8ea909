#pragma once
#include <string>

namespace tg {

// The six switches of "game.xml": table "settings", row 0, each column true
// when its number is not 0. The file is optional, so nothing about it is ever
// reported: a missing or broken file leaves every switch off.
class CGameSettings {
public:
    CGameSettings() = default;  // every switch off

    // Turns every switch off, then reads the file. True when row 0 was read;
    // false (all off) for a missing file, bad XML, no "data" or no row.
    bool Read(const std::string& path);

    bool fps() const { return mFps; }
    bool cheats() const { return mCheats; }
    bool no_check() const { return mNoCheck; }
    bool log() const { return mLog; }
    bool show_rect() const { return mShowRect; }
    bool monitor_files() const { return mMonitorFiles; }

private:
    bool mFps = false;
    bool mCheats = false;
    bool mNoCheck = false;
    bool mLog = false;
    bool mShowRect = false;
    bool mMonitorFiles = false;
};

}  // namespace tg
