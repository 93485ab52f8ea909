#include "game/app/CApplication.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "framework/data/CFileMonitor.h"
#include "framework/data/CStringTable.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/CHyperlinkWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "framework/gui/ResourceManagerPointer.h"
#include "framework/lua/LuaPersistence.h"
#include "game/app/ArchiveChecks.h"
#include "game/app/CAppState.h"
#include "game/app/CArchiveFile.h"
#include "game/app/CConstantsRegistry.h"
#include "game/app/CDataFileCheck.h"
#include "game/app/CProfileManager.h"
#include "game/app/CRecords.h"
#include "game/app/CStartupLoaders.h"
#include "game/app/GameLuaApi.h"
#include "game/meta/GameWidgets.h"
#include "platform/AppClock.h"
#include "platform/FileAccess.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "platform/MusicInterface.h"
#include "platform/PathResolver.h"
#include "platform/ResourceManager.h"

namespace tg {

namespace {

const char* const kInitGroup = "Init";
const char* const kPreGeneralGroup = "PreGeneral";
const char* const kMainMenuGroup = "MainMenu";
const char* const kGeneralGroup = "General";

// Cursor slots of the framework, with the image each one takes.
struct CursorImage {
    int slot;
    const char* id;
};
const CursorImage kCursorImages[] = {
    {0, "IMAGE_GUI_CURSOR_NORMAL"},
    {3, "IMAGE_GUI_CURSOR_TEXT"},
    {2, "IMAGE_GUI_CURSOR_DRAG"},
    {1, "IMAGE_GUI_CURSOR_HAND"},
};

const int kNoCursor = 11;
const int kNormalCursor = 0;
const uint32_t kInactiveSleepMs = 100;

// The application singleton.
CApplication* gApplication = nullptr;
bool gApplicationDead = false;
bool gExitHandlerSet = false;

void DestroyAtExit() {
    delete gApplication;
    gApplication = nullptr;
    gApplicationDead = true;
}

std::string WithoutTrailingSeparator(std::string path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

std::string ParentFolder(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The container's wording for an archive that passed its checksum but could
// not be read back, naming the file.
CArchiveFile::Result DamagedArchive(const std::string& folder, const std::string& name,
                                    const std::exception& e) {
    std::string path;
    if (!CArchiveFile::ResolveName(folder, name, path))
        path = folder + name;
    std::string why = e.what();
    const std::string prefix = "damaged save: ";
    if (why.compare(0, prefix.size(), prefix) == 0)
        why.erase(0, prefix.size());
    return CArchiveFile::Result{CArchiveFile::Status::Damaged, "The save file \"" + path + "\" is damaged (" +
                                                                   why + ") and cannot be loaded."};
}

// How many other names a damaged file may be kept aside under before the
// start goes on without keeping it.
const int kMaxAsideNames = 1000;

// Moves the file at path to path + ".damaged" (or ".damaged1", ".damaged2",
// ... when that is taken) without replacing anything; the new path, or ""
// when it could not be moved.
std::string KeepAside(const std::string& path) {
    for (int n = 0; n < kMaxAsideNames; ++n) {
        const std::string aside = path + ".damaged" + (n == 0 ? std::string() : std::to_string(n));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return std::string();
        // A file system without the no-replace rename: look first.
        if (platform::FileExists(aside) || platform::FolderExists(aside))
            continue;
        return ::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return std::string();
}

}  // namespace

CApplication& application() {
    if (gApplicationDead)
        throw std::logic_error("Dead Reference Detected");
    if (!gApplication) {
        gApplication = new CApplication();
        if (!gExitHandlerSet) {
            std::atexit(DestroyAtExit);
            gExitHandlerSet = true;
        }
    }
    return *gApplication;
}

bool HasApplication() { return gApplication != nullptr; }

void DestroyApplicationForTests() {
    delete gApplication;
    gApplication = nullptr;
}

// ---------------------------------------------------------------- life

CApplication::CApplication() : mLua(kLuaMachineId, true) { mSettings.Read(kSettingsFile); }

CApplication::~CApplication() {
    StopLoadingThread();
    if (mResourceManager)
        mResourceManager->DeleteResources("");
    mPendingSave.clear();
    mPendingLoad.clear();
    mCurrentState.reset();
    mRootAgent.reset();
    if (kv::gui::g_ResourceManager == mResourceManager)
        kv::gui::g_ResourceManager = nullptr;
    try {
        kv::gui::CCursorManager& cursors = kv::gui::CCursorManager::Instance();
        if (cursors.GetApplication() == this)
            cursors.SetApplication(nullptr);
    } catch (const std::logic_error&) {
        // Already gone at process exit: nothing points here any more.
    }
}

bool CApplication::IsSafeProductName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

void CApplication::ApplyProductNames() {
    kv::gui::CStringTable& strings = kv::gui::string_table();
    const std::string product = strings.GetString(kProductNameString);
    if (IsSafeProductName(product)) {
        mProdName = product;
    } else {
        // It would name the data folder, so a name that could leave it or
        // hide control characters in it is refused.
        std::printf("string %d \"%s\" cannot be a folder name; the product is \"%s\"\n", kProductNameString,
                    product.c_str(), kFallbackProductName);
        mProdName = kFallbackProductName;
    }
    mCompanyName = kCompanyName;
    mProductVersion = kVersion;
    mTitle = strings.GetString(kTitleString) + "  " + kVersion;
    mRegKey = kRegistryKey;
}

void CApplication::PreInit() {
    mIsWindowed = false;
    ApplyProductNames();

    kv::gui::CCursorManager& cursors = kv::gui::CCursorManager::Instance();
    cursors.SetApplication(this);

    mWidth = 800;
    mHeight = 600;
    mAutoEnable3D = true;
    mFullscreenBits = 16;
    mOnlyAllowOneCopyToRun = true;
    mVSyncUpdates = true;

    mForceWindowed = false;
    int desktopWidth = 0, desktopHeight = 0;
    GetDesktopSize(desktopWidth, desktopHeight);
    mForceFullscreen = !(desktopWidth > 800 && desktopHeight > 600);

    cursors.SetCursor(kNoCursor, false);

    if (!mSettings.no_check() && !CheckDataFiles(kSigFile)) {
        platform::ShowMessageBox(kDataFilesBroken, "Error!");
        mExitStatus = 1;
        Shutdown();
    }

    kv::CFileMonitor::SetDisabled(!mSettings.monitor_files());
    kv::gui::CLabelWidget::SetShowRect(mSettings.show_rect());
    kv::gui::CHyperlinkWidget::SetShowRect(mSettings.show_rect());
}

void CApplication::CreateDataFolders() {
    const std::string data = GetAppDataFolder();
    if (data.empty())
        return;
    const std::string product = WithoutTrailingSeparator(data);
    if (!platform::FolderExists(product)) {
        platform::CreateDirectories(product);
        const std::string company = ParentFolder(product);
        if (!company.empty())
            platform::GrantAccess(company);
        platform::GrantAccess(product);
    }
    const std::string saves = data + "saves";
    if (!platform::FolderExists(saves)) {
        platform::CreateDirectories(saves);
        platform::GrantAccess(saves);
    }
    const std::string cached = data + "cached";
    const std::string sound = cached + "/sound";
    if (!platform::FolderExists(sound)) {
        platform::CreateDirectories(sound);
        platform::GrantAccess(cached);
        platform::GrantAccess(sound);
    }
}

void CApplication::FailResources() {
    mLoadingFailed = true;
    ShowResourceError(true);
}

void CApplication::OnInit() {
    CreateDataFolders();
    mProfilesLoaded = LoadProfiles(kStateFile);

    mRootAgent = boost::shared_ptr<kv::gui::CSexyWidgetAgent>(new kv::gui::CSexyWidgetAgent(mWidgetManager));

    if (mSettings.fps()) {
        const bool keep = mDebugKeysEnabled;
        mDebugKeysEnabled = true;
        DebugKey(Sexy::KEYCODE_F3);
        mDebugKeysEnabled = keep;
    }

    if (!mResourceManager->ParseResourcesFile(kManifest))
        FailResources();
    if (!mResourceManager->LoadResources(kInitGroup) || !mResourceManager->LoadResources(kPreGeneralGroup))
        FailResources();

    for (const CursorImage& c : kCursorImages)
        SetCursorImage(c.slot, mResourceManager->GetImage(c.id));

    // The loading thread loads both groups, so the count it reaches is the
    // total and the progress ends at exactly 1.
    mCompletedLoadingThreadTasks = 0;
    mNumLoadingThreadTasks =
        mResourceManager->GetNumResources(kMainMenuGroup) + mResourceManager->GetNumResources(kGeneralGroup);

    if (mMusicInterface)
        mMusicInterface->SetVolume(1.0);
    kv::gui::g_ResourceManager = mResourceManager;

    constants_registry().Load(kConstantsFile);
    CStartupLoaders::Instance().Run(CStartupLoaders::Phase::InitTables);

    RegisterLuaBindings(mLua);
    RegisterGameWidgetCreators();
    CStartupLoaders::Instance().Run(CStartupLoaders::Phase::WidgetKeywords);

    if (lua_State* L = mLua.GetState()) {
        luaopen_pluto(L);
        lua_pop(L, 1);
    }

    kv::gui::CSexyWidgetAgent* agent = mRootAgent.get();
    kv::lua::CLua* machine = &mLua;
    mLua.LoadScript(kInitScript);
    kv::lua::CLua::Call(mLua, "init", this, agent, machine);
    mLua.LoadScript(kLoadingScript);
    kv::lua::CLua::Call(mLua, "init_loading", this, agent, machine);
}

// Runs on the loading thread: it touches only the resource manager, the
// progress count and the two failure flags. The error is the main thread's
// to show, and the main thread's to act on (see OnResourcesLoaded).
void CApplication::LoadGeneralResources() {
    for (const char* group : {kMainMenuGroup, kGeneralGroup}) {
        if (mResourceManager->GetNumResources(group) == 0)
            continue;
        mResourceManager->StartLoadResources(group);
        for (;;) {
            if (!WaitLoadingTick())
                return;
            if (!mResourceManager->LoadNextResource())
                break;
            ++mCompletedLoadingThreadTasks;
        }
        if (mResourceManager->HadIncrementalError()) {
            mLoadingFailed = true;
            mLoadingThreadError = true;
            return;
        }
    }
}

void CApplication::OnResourcesLoaded() {
    if (mLoadingThreadError) {
        ShowResourceError(false);
        mExitStatus = 1;
        Sexy::SexyAppBase::Shutdown();  // loading did not complete: no "shutdown" for the script
        return;
    }

    SetMusicVolume(GetMusicVolume());
    SetSfxVolume(GetSfxVolume());

    mLua.LoadScript(kMainScript);
    CStartupLoaders::Instance().Run(CStartupLoaders::Phase::LoadingCompleted);

    try {
        kv::gui::CSexyWidgetAgent* agent = mRootAgent.get();
        kv::lua::CLua* machine = &mLua;
        kv::lua::CLua::Call(mLua, "init", this, agent, machine);
    } catch (const std::exception& e) {
        MsgBox(e.what(), "Message");
    }

    kv::gui::CCursorManager::Instance().SetCursor(kNormalCursor, true);
    if (!mLoadingFailed)
        mResourceManager->DeleteResources(kInitGroup);
}

void CApplication::OnUpdate() {
    if (!mActive && mLoadingThreadCompleted)
        platform::AppClock::Sleep(kInactiveSleepMs);
    Sexy::SexyAppBase::OnUpdate();
    if (!mPendingSave.empty()) {
        const std::string name = mPendingSave;
        mPendingSave.clear();
        SaveGame(name);
    }
    if (!mPendingLoad.empty()) {
        const std::string name = mPendingLoad;
        mPendingLoad.clear();
        LoadGame(name);
    }
}

void CApplication::Finish() {
    if (mProfilesLoaded)
        SaveProfiles(kStateFile);
    ChangeState(boost::shared_ptr<CAppState>());
    if (mRootAgent) {
        mRootAgent->ClearWidgets();
        mRootAgent->ClearWidgetManager();
        mRootAgent.reset();
    }
    mLua.Close();
    CStartupLoaders::Instance().Run(CStartupLoaders::Phase::Exit);
}

// ---------------------------------------------------------------- states

bool CApplication::CurrentProfileSlot(int& slot) const {
    const CProfilePtr profile = profile_manager().GetCurrentProfile();
    if (!profile)
        return false;
    // Slot 0 means "no save": a profile writing its first game takes a slot
    // of its own, so two profiles never write (or delete) each other's game.
    profile->PrepareSave();
    if (!profile->IsSaved())
        return false;
    slot = profile->GetSaveFileNum();
    return true;
}

void CApplication::ChangeState(const boost::shared_ptr<CAppState>& state) {
    if (state == mCurrentState)
        return;
    // A state the root agent would refuse is refused before the current one
    // is left.
    if (state && mRootAgent)
        mRootAgent->CheckAddable(state.get());
    if (mCurrentState) {
        int slot = 0;
        if (mCurrentState->IsNeedSaving() && CurrentProfileSlot(slot))
            SaveGame("saves\\" + std::to_string(slot));
        if (mRootAgent)
            mRootAgent->RemoveWidget(mCurrentState.get());
    }
    mCurrentState = state;
    if (mCurrentState && mRootAgent)
        mRootAgent->AddWidget(mCurrentState);
}

void CApplication::PauseState(bool pause) {
    if (mCurrentState)
        mCurrentState->SetPause(pause);
}

// ---------------------------------------------------------------- files

void CApplication::SaveGame(const std::string& name) {
    if (!mLoadingThreadCompleted || !mRootAgent)
        return;
    const std::string folder = GetAppDataFolder();
    std::string path;
    CArchiveFile::Result result = CArchiveFile::ResolveName(folder, name, path);
    if (result) {
        std::string payload;
        try {
            std::ostringstream stream(std::ios::binary);
            {
                boost::archive::binary_oarchive ar(stream, 0);
                ar << mArchiveFlag;
                ar << mRootAgent;
                ar << mCurrentState;
            }
            payload = stream.str();
        } catch (const std::exception& e) {
            // A widget the archive cannot write: no half save replaces the last one.
            result = CArchiveFile::Result{CArchiveFile::Status::IoError, e.what()};
        }
        if (result)
            result = CArchiveFile::Write(folder, name, payload);
    }
    if (!result) {
        // As a save that cannot be opened: nothing written, no companion.
        std::printf("the game could not be saved as \"%s\": %s\n", name.c_str(), result.message.c_str());
        return;
    }
    const std::string companion = folder + name + ".lua";
    kv::lua::CLua::Call(mLua, "lua_save", companion);
    platform::GrantAccess(path);
    platform::GrantAccess(companion);
}

bool CApplication::LoadGame(const std::string& name) {
    if (!mLoadingThreadCompleted)
        return false;
    const std::string folder = GetAppDataFolder();
    std::string payload;
    CArchiveFile::Result result = CArchiveFile::Read(folder, name, payload);
    if (result.status == CArchiveFile::Status::Missing)
        return false;  // nothing to load is not an error
    // The whole archive is read into new objects first: a damaged save
    // leaves the running game exactly as it was.
    unsigned char flag = 0;
    boost::shared_ptr<kv::gui::CSexyWidgetAgent> root;
    boost::shared_ptr<CAppState> state;
    if (result) {
        try {
            LoadCheckedArchive(payload, [&](auto& ar) {
                ar >> flag;
                ar >> root;
                ar >> state;
            });
            if (!root)
                throw CDamagedArchive("it holds no widget tree");
        } catch (const std::exception& e) {
            result = DamagedArchive(folder, name, e);
        }
    }
    if (!result) {
        if (result.status == CArchiveFile::Status::Damaged)
            MsgBox(result.message, "Message");
        else
            std::printf("the game could not be loaded from \"%s\": %s\n", name.c_str(),
                        result.message.c_str());
        return false;
    }

    if (mRootAgent)
        mRootAgent->ClearWidgetManager();
    mArchiveFlag = flag;
    mRootAgent.swap(root);
    mCurrentState.swap(state);
    mRootAgent->SetWidgetManager(mWidgetManager);
    // The old tree goes before the scripts see the new one.
    state.reset();
    root.reset();
    kv::lua::CLua::Call(mLua, "lua_load", folder + name + ".lua", mRootAgent.get());
    return true;
}

bool CApplication::SaveProfiles(const std::string& name) {
    std::ostringstream stream(std::ios::binary);
    {
        boost::archive::binary_oarchive ar(stream, 0);
        const CProfileManager& profiles = profile_manager();
        const CRecords& records = records_manager();
        ar << profiles;
        ar << records;
    }
    const CArchiveFile::Result result = CArchiveFile::Write(GetAppDataFolder(), name, stream.str());
    if (!result) {
        std::printf("the profiles could not be written: %s\n", result.message.c_str());
        return false;
    }
    std::string path;
    if (CArchiveFile::ResolveName(GetAppDataFolder(), name, path))
        platform::GrantAccess(path);
    return true;
}

bool CApplication::LoadProfiles(const std::string& name) {
    const std::string folder = GetAppDataFolder();
    std::string payload;
    CArchiveFile::Result result = CArchiveFile::Read(folder, name, payload);
    if (result.status == CArchiveFile::Status::Missing)
        return true;  // a first run: nothing to read yet, and saves\state is written at exit
    if (result) {
        try {
            LoadCheckedArchive(payload, [&](auto& ar) {
                ar >> profile_manager();
                ar >> records_manager();
            });
            return true;
        } catch (const std::exception& e) {
            result = DamagedArchive(folder, name, e);
        }
    }

    // A damaged or unreadable file must not lock the player out of the
    // game, nor be lost: it is kept aside, and the game starts afresh.
    profile_manager().Clear();
    records_manager().Reset();
    std::string path;
    CArchiveFile::ResolveName(folder, name, path);
    // Something that is no plain file (a folder, a link) is not ours to move.
    const bool plainFile = result.status != CArchiveFile::Status::RefusedName;
    const std::string aside = plainFile && !path.empty() ? KeepAside(path) : std::string();
    std::string text = result.message + "\n";
    if (!aside.empty()) {
        text += "The file was kept as \"" + aside +
                "\". The game starts with no profiles and empty score tables.";
    } else {
        text +=
            "It could not be moved aside, so it is left as it is and not written over. "
            "The game starts with no profiles and empty score tables, which are not saved.";
    }
    MsgBox(text, "Message");
    return !aside.empty();
}

// ---------------------------------------------------------------- services

int CApplication::GetSoundId(const std::string& name) {
    return mResourceManager ? mResourceManager->GetSound(name) : -1;
}

void CApplication::Minimize() { MinimizeWindow(); }

void CApplication::Shutdown() {
    if (mArchiveFlag)
        return;
    if (mLoadingThreadCompleted && !mShutdownScriptCalled) {
        mShutdownScriptCalled = true;
        kv::lua::CLua::Call(mLua, "shutdown");
    }
    Sexy::SexyAppBase::Shutdown();
}

void CApplication::SwitchScreenMode(bool windowed, bool is3D, bool force) {
    const bool wasWindowed = mIsWindowed;
    if (windowed == wasWindowed && is3D == Is3DAccelerated() && !force)
        return;
    Sexy::SexyAppBase::SwitchScreenMode(windowed, is3D, force);
    // A forced mode can keep the window as it was: only a real change is news.
    if (mIsWindowed != wasWindowed && mLoadingThreadCompleted)
        kv::lua::CLua::Call(mLua, "on_switch_screen_mode");
}

void CApplication::SetWindowedMode(bool windowed) { SwitchScreenMode(windowed, Is3DAccelerated(), false); }

void CApplication::ReapplyScreenMode() { SwitchScreenMode(mIsWindowed, Is3DAccelerated(), true); }

void CApplication::OnGotFocus() {
    if (!mRootAgent || !mLoadingThreadCompleted)
        return;
    mRootAgent->Pause(false);
    if (mCurrentState)
        mCurrentState->GotFocus();
}

void CApplication::OnLostFocus() {
    if (!mRootAgent || !mLoadingThreadCompleted)
        return;
    if (mCurrentState)
        mCurrentState->LostFocus();
    mRootAgent->Pause(true);
}

}  // namespace tg
