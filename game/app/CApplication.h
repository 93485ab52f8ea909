#pragma once
// The game's application: window and product settings, the settings file,
// the data-file test, the data folders, the root widget agent, the start-up
// resources and tables, the Lua API and the three start-up scripts. During
// play it owns the general Lua machine, the root agent and the current state,
// carries out the scripts' save and load requests, pauses the widget tree
// while the window is inactive and tells the scripts about screen-mode
// switches and shutdown.

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <string>

#include "framework/lua/CLua.h"
#include "game/app/CGameSettings.h"
#include "platform/Listeners.h"
#include "platform/SexyAppBase.h"

namespace kv::gui {
class CSexyWidgetAgent;
}

namespace tg {

class CAppState;

class CApplication : public Sexy::SexyAppBase, public Sexy::ButtonListener, public Sexy::DialogListener {
public:
    static constexpr const char* kLuaMachineId = "general lua machine";
    static constexpr const char* kSettingsFile = "game.xml";
    static constexpr const char* kSigFile = "xml.sig";
    static constexpr const char* kManifest = "properties\\resources.xml";
    static constexpr const char* kConstantsFile = "properties/constants.xml";
    static constexpr const char* kStateFile = "saves\\state";
    static constexpr const char* kInitScript = "scripts\\init.lua";
    static constexpr const char* kLoadingScript = "scripts\\loading.lua";
    static constexpr const char* kMainScript = "scripts\\main.lua";
    static constexpr const char* kCompanyName = "Tennoc Briarwick";
    static constexpr const char* kVersion = "1.03";
    static constexpr const char* kRegistryKey = "Briarwick Interactive\\Pyx";
    // The product name when string 237 cannot name a folder.
    static constexpr const char* kFallbackProductName = "Pyx";
    static constexpr int kProductNameString = 237;
    static constexpr int kTitleString = 45;
    static constexpr const char* kDataFilesBroken =
        "Some files are modified or missing. Game will not run. Try to re-install the game.";

    // The Lua machine (its state made here) and the settings file of the
    // working folder; a missing or broken file leaves every switch off.
    CApplication();
    ~CApplication() override;

    // Product and window settings, cursor binding, the data-file test (unless
    // "no_check"), file monitoring and debug outlines. A failed test shows
    // "Error!" and shuts down: Init then opens no window and Start returns
    // at once, and the exit status is 1.
    void PreInit();
    // The naming part of PreInit: product name (string 237), company,
    // version, window title (string 45), registry key. The data folder and
    // the single-instance lock depend on these names.
    void ApplyProductNames();
    // The exit routine, after the loop: saves\state (when the profiles were
    // loaded at start-up), no state, the root agent cleared and released, the
    // Lua machine closed, the exit loaders.
    void Finish();

    // Leaves the current state (saving it first when it asks to be and a
    // profile is current), takes it off the root agent and puts the new one
    // (may be null) under it. The same state again changes nothing.
    void ChangeState(const boost::shared_ptr<CAppState>& state);

    // Game saves, once loading has completed (before that, nothing). The
    // archive flag, the root agent and the current state go into the data
    // folder's file `name` (through CArchiveFile: it replaces the old file
    // only when the new one is whole on disk, and refuses a name leaving the
    // data folder), then the script's "lua_save" gets the companion's path,
    // the same path followed by ".lua". A save that cannot be written writes
    // nothing and calls no script.
    void SaveGame(const std::string& name);
    // Reads the whole save into new objects, and only then puts them in place
    // of the root agent and the current state and calls "lua_load" (the
    // companion's path, the new root agent). A missing file changes nothing;
    // a damaged one shows a box and leaves the running game as it was. True
    // when a game was loaded.
    bool LoadGame(const std::string& name);
    // "saves\state": the profile manager, then the score tables.
    bool SaveProfiles(const std::string& name);
    // Reads them into the two singletons. A missing file changes nothing. A
    // damaged or unreadable one is kept aside beside it ("state.damaged", or
    // with a number when that is taken), a box says so, and the profiles and
    // tables start empty; something that is no plain file (a folder, a link)
    // is left where it is, with the same box. True when saving at exit may
    // write the file (it was read, missing, or moved aside).
    bool LoadProfiles(const std::string& name);

    // The sound id of a sound resource, -1 when the name is unknown.
    int GetSoundId(const std::string& name);
    const CGameSettings& GetSettings() const { return mSettings; }
    // The per-machine data folder ("" when there is none).
    std::string GetDataFolder() const { return GetAppDataFolder(); }
    bool IsCheatsEnabled() const { return mSettings.cheats(); }
    void Minimize();
    // SetPause on the current state; nothing without one.
    void PauseState(bool pause);
    // The save or load a script asks for, carried out after the next update;
    // a second request in the same step replaces the first.
    void Save(const std::string& name) { mPendingSave = name; }
    void Load(const std::string& name) { mPendingLoad = name; }
    const std::string& GetPendingSave() const { return mPendingSave; }
    const std::string& GetPendingLoad() const { return mPendingLoad; }

    // Nothing while the archive flag is set. Otherwise, once loading has
    // completed, the script's "shutdown" (once per run), then the loop ends.
    void Shutdown() override;
    // Nothing when the mode is the current one (unless forced, which only
    // re-applies it); a real change also calls the script's
    // "on_switch_screen_mode" once loading has completed.
    void SwitchScreenMode(bool windowed, bool is3D, bool force) override;
    void SetWindowedMode(bool windowed) override;
    void ReapplyScreenMode() override;
    // Once loading has completed: resume the tree, then the state's GotFocus.
    void OnGotFocus() override;
    // Once loading has completed: the state's LostFocus, then pause the tree.
    void OnLostFocus() override;

    kv::lua::CLua& GetLua() { return mLua; }
    const boost::shared_ptr<kv::gui::CSexyWidgetAgent>& GetRootAgent() const { return mRootAgent; }
    const boost::shared_ptr<CAppState>& GetCurrentState() const { return mCurrentState; }
    // Written first into every game archive; while set, Shutdown does nothing.
    unsigned char GetArchiveFlag() const { return mArchiveFlag; }
    void SetArchiveFlag(unsigned char flag) { mArchiveFlag = flag; }
    bool AreProfilesLoaded() const { return mProfilesLoaded; }
    // 0, or 1 when a failure ended the program (the data-file test, the
    // resources of the loading thread).
    int GetExitStatus() const { return mExitStatus; }

    // String 237 names the data folder, so it must be one plain folder name:
    // not empty, no "/", "\", ".." or control characters.
    static bool IsSafeProductName(const std::string& name);

protected:
    void OnInit() override;
    void LoadGeneralResources() override;
    void OnResourcesLoaded() override;
    void OnUpdate() override;

private:
    void CreateDataFolders();
    // The fatal box of the init hook's resources: ends the process.
    void FailResources();
    bool CurrentProfileSlot(int& slot) const;

    kv::lua::CLua mLua;
    boost::shared_ptr<kv::gui::CSexyWidgetAgent> mRootAgent;
    boost::shared_ptr<CAppState> mCurrentState;
    unsigned char mArchiveFlag = 0;
    std::string mPendingSave;
    std::string mPendingLoad;
    CGameSettings mSettings;

    bool mProfilesLoaded = false;
    bool mShutdownScriptCalled = false;
    int mExitStatus = 0;
    // Set by the loading thread when a group failed; the main thread shows
    // the box and shuts down.
    std::atomic<bool> mLoadingThreadError{false};
};

// The one application, made on first use and destroyed at process exit;
// throws std::logic_error "Dead Reference Detected" after that.
CApplication& application();
// Whether the application exists (without making it).
bool HasApplication();
// Destroys the application so that a test can make a fresh one.
void DestroyApplicationForTests();

}  // namespace tg
