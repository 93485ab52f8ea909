#include "platform/SexyAppBase.h"

#include <curl/curl.h>
#include <sys/file.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/AppClock.h"
#include "platform/Cursors.h"
#include "platform/DataFolder.h"
#include "platform/FileAccess.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/HeadlessScript.h"
#include "platform/ImageCodec.h"
#include "platform/InputTranslator.h"
#include "platform/KeyCodes.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "platform/MusicInterface.h"
#include "platform/PathResolver.h"
#include "platform/ResourceManager.h"
#include "platform/SettingsStore.h"
#include "platform/SoundManager.h"
#include "platform/WidgetManager.h"
#include "platform/Window.h"

namespace Sexy {

SexyAppBase* gSexyAppBase = nullptr;

namespace {

const char* const kScreenModeKey = "ScreenMode";
const char* const kMusicVolumeKey = "MusicVolume";
const char* const kSfxVolumeKey = "SfxVolume";
const char* const kInstanceLockName = ".instance.lock";

constexpr uint32_t kTickMs = 10;
constexpr int kMaxTicksPerStep = 10;
constexpr float kMaxFrameFraction = 10.0f;
constexpr double kFrameMs = 1000.0 / 60.0;
// Presents this fast, this many times in a row, mean vsync does not wait.
constexpr double kFastPresentMs = 2.0;
constexpr int kFastPresentRun = 30;

void Diagnostic(const std::string& line) { std::fprintf(stderr, "platform: %s\n", line.c_str()); }

double ClampVolume(double v) {
    if (!(v >= 0.0))
        return 0.0;  // NaN too
    return v > 1.0 ? 1.0 : v;
}

// "WxH" with both sides positive.
bool ParseSize(const char* text, int& w, int& h) {
    if (!text)
        return false;
    int a = 0, b = 0;
    char tail = 0;
    if (std::sscanf(text, "%dx%d%c", &a, &b, &tail) != 2 || a <= 0 || b <= 0)
        return false;
    w = a;
    h = b;
    return true;
}

bool ElapsedAtLeast(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

std::vector<std::string> ReadProcessArguments() {
    std::vector<std::string> args;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    bool first = true;
    while (pos < all.size()) {
        size_t end = all.find('\0', pos);
        if (end == std::string::npos)
            end = all.size();
        if (!first)
            args.push_back(all.substr(pos, end - pos));
        first = false;
        pos = end + 1;
    }
    return args;
}

// The FPS overlay's digits, 5x7, one row per byte, bit 4 the leftmost pixel.
const uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

}  // namespace

// ---------------------------------------------------------------- life

SexyAppBase::SexyAppBase()
    : mCursors(std::make_unique<platform::Cursors>()), mCommandLine(ReadProcessArguments()) {
    gSexyAppBase = this;
    platform::IsHeadless();  // fixes the mode (and the manual clock) now
    platform::BeginServingMessageBoxes();
    // Balanced by the destructor; libcurl wants this before any other thread runs.
    mCurlStarted = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (const char* limit = std::getenv("PYX_STEP_LIMIT")) {
        char* end = nullptr;
        unsigned long long v = std::strtoull(limit, &end, 10);
        if (end != limit && *end == '\0' && limit[0] != '-')
            mStepLimit = v;
        else
            Diagnostic(std::string("PYX_STEP_LIMIT \"") + limit + "\" is not a number; using " +
                       std::to_string(mStepLimit));
    }
}

void SexyAppBase::StopLoadingThread() {
    SexyAppBase::Shutdown();
    if (mLoadState == LoadState::Running) {
        JoinLoadingThread();
        if (mLoadingError)
            Diagnostic("the loading thread failed while the application closed");
        mLoadingError = nullptr;
    }
}

SexyAppBase::~SexyAppBase() {
    StopLoadingThread();
    if (mInitDone)
        StoreSettings();

    mInput.reset();
    mOwnedWidgetManager.reset();
    mWidgetManager = nullptr;
    mOwnedResourceManager.reset();
    mResourceManager = nullptr;
    // The device first, so the audio callback has stopped before the songs
    // and the mixer go; then SDL's audio, before video and SDL itself.
    if (mOwnedSoundManager)
        mOwnedSoundManager->CloseDevice();
    mMusicInterface = nullptr;
    mOwnedMusicInterface.reset();
    mSoundManager = nullptr;
    mOwnedSoundManager.reset();
    mOwnedScreen.reset();
    mScreenImage = nullptr;
    mCursors->ReleaseSystemResources();
    mWindow.reset();
    if (mVideoStarted) {
        // Counted, so another application object's SDL stays up; the last one
        // shuts SDL down entirely.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (SDL_WasInit(0) == 0)
            SDL_Quit();
    }
    if (mCurlStarted)
        curl_global_cleanup();
    if (mInstanceLock)
        std::fclose(mInstanceLock);  // releases the lock
    mSettings.reset();
    platform::EndServingMessageBoxes();
    if (gSexyAppBase == this)
        gSexyAppBase = nullptr;
}

bool SexyAppBase::StartVideo(std::string* error) {
    if (mVideoStarted)
        return true;
    if (platform::IsHeadless()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error)
            *error = std::string("SDL video could not start: ") + SDL_GetError();
        return false;
    }
    mVideoStarted = true;
    return true;
}

bool SexyAppBase::Init() {
    if (mInitDone)
        return mInitHookReturned;
    // 1. The data folder, made now in every run: the lock and the settings
    // live in it, and the init hook finds it in place.
    mAppDataFolder = platform::GetUserDataFolder(mCompanyName, mProdName);
    EnsureDataFolder();

    // 2. Stored screen mode and volumes.
    int mode = 0;
    if (RegistryReadInteger(kScreenModeKey, mode))
        mIsWindowed = mode == 0;
    double v = 0;
    if (RegistryReadDouble(kMusicVolumeKey, v))
        mMusicVolume = ClampVolume(v);
    if (RegistryReadDouble(kSfxVolumeKey, v))
        mSfxVolume = ClampVolume(v);

    // 3. The command line.
    for (const std::string& arg : mCommandLine) {
        if (arg == "-windowed") {
            mForceWindowed = true;
            mForceFullscreen = false;
        } else if (arg == "-fullscreen") {
            mForceFullscreen = true;
            mForceWindowed = false;
        }
    }
    if (mShutdown) {  // a failed start-up check came first
        CreateManagers();
        return false;
    }

    // 4. Forced modes.
    if (mForceWindowed)
        mIsWindowed = true;
    else if (mForceFullscreen)
        mIsWindowed = false;

    // 5. One copy at a time.
    if (mOnlyAllowOneCopyToRun && !AcquireSingleInstanceLock()) {
        Diagnostic("another copy is already running; this one ends");
        std::fflush(nullptr);
        // _Exit: the application object is still in use here, so nothing may
        // run its destructor from exit().
        std::_Exit(0);
    }

    // 6. Window, presenter and screen.
    if (mWidth <= 0 || mHeight <= 0) {
        mWidth = 800;
        mHeight = 600;
    }
    std::string error;
    mWindow = std::make_unique<platform::Window>();
    if (!StartVideo(&error) || !mWindow->Create(mTitle, mWidth, mHeight, mIsWindowed, mVSyncUpdates,
                                                !platform::IsHeadless(), &error)) {
        Diagnostic(error);
        platform::ShowMessageBox(error, "Error");
        mWindow.reset();
        // The layer's own stop: the game's override may decline or call scripts.
        SexyAppBase::Shutdown();
        CreateManagers();
        return false;
    }
    mAppliedWindowed = mIsWindowed;
    mOwnedScreen = std::make_unique<MemoryImage>(mWidth, mHeight);
    mScreenImage = mOwnedScreen.get();
    mSelfPace = !(mVSyncUpdates && mWindow->GetPresenter().IsVSync());

    // 7 and 8. Sound and music (without a device the mixer stays silent, one
    // line is written, and every call still works); widget and resource
    // managers, and the input that feeds the widgets.
    CreateManagers();
    mSoundManager->OpenDevice();
    mInput = std::make_unique<platform::InputTranslator>(mWidgetManager);
    mInput->onToggleFullscreen = [this] { SetWindowedMode(!mIsWindowed); };
    mInput->onQuit = [this] { Shutdown(); };

    mAppliedCustomCursors = mCustomCursorsEnabled;
    mCursors->EnableCustomCursors(mCustomCursorsEnabled);
    mCursors->Apply();

    if (platform::IsHeadless() && !mHeadlessDriver)
        mHeadlessDriver = platform::HeadlessScriptPlayer::FromEnvironment();

    mInitDone = true;
    // 9.
    OnInit();
    mInitHookReturned = true;
    return true;
}

void SexyAppBase::CreateManagers() {
    if (!mOwnedSoundManager) {
        mOwnedSoundManager = std::make_unique<SoundManager>();
        mSoundManager = mOwnedSoundManager.get();
        mOwnedMusicInterface = std::make_unique<MusicInterface>(mSoundManager->GetMixer());
        mMusicInterface = mOwnedMusicInterface.get();
        mSoundManager->SetMusicInterface(mMusicInterface);
        mSoundManager->SetVolume(mSfxVolume);
        mMusicInterface->SetVolume(mMusicVolume);
    }
    if (!mOwnedWidgetManager) {
        mOwnedWidgetManager = std::make_unique<WidgetManager>();
        mWidgetManager = mOwnedWidgetManager.get();
        mWidgetManager->mWidth = mWidth;
        mWidgetManager->mHeight = mHeight;
    }
    if (!mOwnedResourceManager) {
        mOwnedResourceManager = std::make_unique<ResourceManager>();
        mResourceManager = mOwnedResourceManager.get();
        mResourceManager->SetAudio(mSoundManager);
    }
}

void SexyAppBase::Start() {
    if (!mInitHookReturned) {
        // After an early Shutdown() this is expected; otherwise Init was forgotten.
        if (!mShutdown)
            Diagnostic("Start() without a successful Init(); nothing runs");
        return;
    }
    try {
        while (UpdateAppStep()) {}
    } catch (...) {
        // The base's own: an override (the game's calls a script) must not
        // run, or throw over this exception, while it is on its way out.
        SexyAppBase::Shutdown();
        if (mLoadState == LoadState::Running) {
            JoinLoadingThread();
            mLoadingError = nullptr;  // the first failure is the one reported
        }
        throw;
    }
    if (mLoadState == LoadState::Running) {
        JoinLoadingThread();
        RethrowLoadingError();
        mLoadingThreadCompleted = true;
    }
}

// ---------------------------------------------------------------- hooks

void SexyAppBase::OnInit() {}
void SexyAppBase::LoadGeneralResources() {}
void SexyAppBase::OnResourcesLoaded() {}

void SexyAppBase::OnUpdate() {
    if (mWidgetManager)
        mWidgetManager->UpdateFrame();
}

void SexyAppBase::Shutdown() { mShutdown = true; }

void SexyAppBase::SwitchScreenMode(bool windowed, bool is3D, bool force) { ApplyScreenMode(windowed, force); }

void SexyAppBase::SetWindowedMode(bool windowed) { SwitchScreenMode(windowed, Is3DAccelerated(), false); }

void SexyAppBase::ReapplyScreenMode() { SwitchScreenMode(mIsWindowed, Is3DAccelerated(), true); }

void SexyAppBase::OnGotFocus() {}
void SexyAppBase::OnLostFocus() {}

bool SexyAppBase::DebugKey(int key) {
    if (!mDebugKeysEnabled)
        return false;
    if (key == KEYCODE_F3) {
        mShowFps = !mShowFps;
        mFpsFrames = 0;
        mFpsStart = platform::AppClock::GetTickCount();
        mFpsValue = 0;
        return true;
    }
    return false;
}

double SexyAppBase::GetLoadingThreadProgress() {
    if (mLoadingThreadCompleted)
        return 1.0;
    const int total = mNumLoadingThreadTasks;
    if (total <= 0)
        return 0.0;
    double p = static_cast<double>(mCompletedLoadingThreadTasks) / total;
    return p < 0.0 ? 0.0 : p > 1.0 ? 1.0 : p;
}

double SexyAppBase::GetMusicVolume() { return mMusicVolume; }

void SexyAppBase::SetMusicVolume(double volume) {
    mMusicVolume = ClampVolume(volume);
    if (mMusicInterface)
        mMusicInterface->SetVolume(mMusicVolume);
    RegistryWriteDouble(kMusicVolumeKey, mMusicVolume);
}

double SexyAppBase::GetSfxVolume() { return mSfxVolume; }

void SexyAppBase::SetSfxVolume(double volume) {
    mSfxVolume = ClampVolume(volume);
    if (mSoundManager)
        mSoundManager->SetVolume(mSfxVolume);
    RegistryWriteDouble(kSfxVolumeKey, mSfxVolume);
}

// ---------------------------------------------------------------- screen

void SexyAppBase::ApplyScreenMode(bool windowed, bool force) {
    if (mForceWindowed)
        windowed = true;
    else if (mForceFullscreen)
        windowed = false;
    const bool changed = windowed != mAppliedWindowed;
    mIsWindowed = windowed;
    mAppliedWindowed = windowed;
    if (mWindow && (changed || force))
        mWindow->SetWindowed(windowed);
    RegistryWriteInteger(kScreenModeKey, windowed ? 0 : 1);
}

void SexyAppBase::ApplyScriptWrites() {
    if (mIsWindowed != mAppliedWindowed) {
        // A script wrote the field: the change goes through the virtual
        // switch like any other, which sees the mode still in force as the
        // current one. An override that declines leaves that mode, and the
        // write is not retried.
        const bool wanted = mIsWindowed;
        mIsWindowed = mAppliedWindowed;
        SwitchScreenMode(wanted, Is3DAccelerated(), false);
    }
    if (mCustomCursorsEnabled != mAppliedCustomCursors) {
        mAppliedCustomCursors = mCustomCursorsEnabled;
        mCursors->EnableCustomCursors(mCustomCursorsEnabled);
    }
}

void SexyAppBase::GetDesktopSize(int& width, int& height) {
    if (const char* d = std::getenv("PYX_DESKTOP")) {
        if (ParseSize(d, width, height))
            return;
        Diagnostic(std::string("PYX_DESKTOP \"") + d + "\" is not WxH; ignored");
    }
    width = 1024;
    height = 768;
    if (platform::IsHeadless())
        return;
    std::string error;
    SDL_DisplayMode mode;
    if (!StartVideo(&error)) {
        Diagnostic(error);
    } else if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        Diagnostic(std::string("no desktop size (") + SDL_GetError() + "); assuming 1024x768");
    } else {
        width = mode.w;
        height = mode.h;
    }
}

void SexyAppBase::MinimizeWindow() {
    if (platform::IsHeadless()) {
        ++mMinimizeRequests;
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        QueueEvent(e);
        return;
    }
    if (mWindow)
        mWindow->Minimize();
}

std::string SexyAppBase::GetAppDataFolder() const {
    return mInitDone || !mAppDataFolder.empty() ? mAppDataFolder
                                                : platform::GetUserDataFolder(mCompanyName, mProdName);
}

// ---------------------------------------------------------------- cursors, sound, boxes

void SexyAppBase::SetCursor(int n) { mCursors->SetCursor(n); }
int SexyAppBase::GetCursor() const { return mCursors->GetCursor(); }
void SexyAppBase::SetCursorImage(int slot, Image* img) { mCursors->SetCursorImage(slot, img); }

void SexyAppBase::EnableCustomCursors(bool enabled) {
    mCustomCursorsEnabled = enabled;
    mAppliedCustomCursors = enabled;
    mCursors->EnableCustomCursors(enabled);
}

void SexyAppBase::PlaySample(int id) {
    if (id < 0 || !mSoundManager)
        return;
    mSoundManager->PlaySound(id, 1.0);
}

void SexyAppBase::MsgBox(const std::string& text, const std::string& caption) {
    platform::ShowMessageBox(text, caption);
}

void SexyAppBase::ShowResourceError(bool fatal) {
    MsgBox(mResourceManager ? mResourceManager->GetErrorText() : std::string(), "Resource Error");
    if (!fatal)
        return;
    std::fflush(nullptr);
    // Not exit(): the application object is in use on this thread, and the
    // destructors run from exit() could free it under the caller.
    std::_Exit(1);
}

// ---------------------------------------------------------------- settings

bool SexyAppBase::EnsureFolder(const std::string& folder) {
    if (folder.empty() || platform::FolderExists(folder))
        return true;
    if (platform::CreateDirectories(folder))
        return true;
    // Said once, with the cause: the settings writes and the lock that fail
    // after it would only report the folder as missing.
    const int cause = errno;
    if (!mDataFolderFailureReported)
        Diagnostic("the data folder \"" + folder + "\" cannot be made: " + std::strerror(cause));
    mDataFolderFailureReported = true;
    return false;
}

platform::SettingsStore& SexyAppBase::Settings() {
    if (!mSettings) {
        mSettings = std::make_unique<platform::SettingsStore>();
        if (mAppDataFolder.empty())
            mAppDataFolder = platform::GetUserDataFolder(mCompanyName, mProdName);
        mSettings->Open(mAppDataFolder, mRegKey);
    }
    return *mSettings;
}

bool SexyAppBase::RegistryReadString(const std::string& name, std::string& value) {
    return Settings().ReadString(name, value);
}
bool SexyAppBase::RegistryReadInteger(const std::string& name, int& value) {
    return Settings().ReadInteger(name, value);
}
bool SexyAppBase::RegistryReadBoolean(const std::string& name, bool& value) {
    return Settings().ReadBoolean(name, value);
}
bool SexyAppBase::RegistryReadDouble(const std::string& name, double& value) {
    return Settings().ReadDouble(name, value);
}
bool SexyAppBase::RegistryWriteString(const std::string& name, const std::string& value) {
    platform::SettingsStore& store = Settings();
    EnsureDataFolder();
    store.WriteString(name, value);
    return true;
}
bool SexyAppBase::RegistryWriteInteger(const std::string& name, int value) {
    platform::SettingsStore& store = Settings();
    EnsureDataFolder();
    store.WriteInteger(name, value);
    return true;
}
bool SexyAppBase::RegistryWriteBoolean(const std::string& name, bool value) {
    platform::SettingsStore& store = Settings();
    EnsureDataFolder();
    store.WriteBoolean(name, value);
    return true;
}
bool SexyAppBase::RegistryWriteDouble(const std::string& name, double value) {
    platform::SettingsStore& store = Settings();
    EnsureDataFolder();
    store.WriteDouble(name, value);
    return true;
}

void SexyAppBase::StoreSettings() {
    RegistryWriteInteger(kScreenModeKey, mIsWindowed ? 0 : 1);
    RegistryWriteDouble(kMusicVolumeKey, mMusicVolume);
    RegistryWriteDouble(kSfxVolumeKey, mSfxVolume);
}

bool SexyAppBase::AcquireSingleInstanceLock() {
    if (platform::IsHeadless())
        return true;
    if (const char* v = std::getenv("PYX_SINGLE_INSTANCE"))
        if (std::strcmp(v, "0") == 0)
            return true;
    // Before Init the names may have changed since a settings read computed
    // the folder, so it is computed afresh.
    const std::string folder =
        mInitDone ? mAppDataFolder : platform::GetUserDataFolder(mCompanyName, mProdName);
    if (folder.empty())
        return true;  // nowhere to keep the lock
    if (mInstanceLock) {
        if (folder == mInstanceLockFolder)
            return true;
        std::fclose(mInstanceLock);  // the lock follows the data folder
        mInstanceLock = nullptr;
        mInstanceLockFolder.clear();
    }
    if (!EnsureFolder(folder))
        return true;  // said why; the game still starts
    FILE* f = platform::OpenFile(folder + kInstanceLockName, "ab");
    if (!f) {
        Diagnostic("the single-instance lock \"" + folder + kInstanceLockName +
                   "\" cannot be opened: " + std::strerror(errno));
        return true;  // a lock we cannot make must not keep the game from starting
    }
    if (flock(fileno(f), LOCK_EX | LOCK_NB) != 0) {
        std::fclose(f);
        return false;
    }
    mInstanceLock = f;
    mInstanceLockFolder = folder;
    return true;
}

// ---------------------------------------------------------------- the loop

void SexyAppBase::StartTiming() {
    if (mTimingStarted)
        return;
    mTimingStarted = true;
    const uint32_t now = platform::AppClock::GetTickCount();
    mNextTickTime = now + kTickMs;
    mLastFrameTime = now;
    mNextFrameAt = now;
    mFpsStart = now;
}

bool SexyAppBase::UpdateAppStep() {
    StartTiming();
    if (platform::IsHeadless()) {
        platform::AppClock::Advance(kTickMs);
        Step(StepKind::Headless);
    } else {
        Step(StepKind::Paced);
    }
    return !mShutdown;
}

void SexyAppBase::StepTicks(int n) {
    for (int i = 0; i < n && !mShutdown; ++i) {
        StartTiming();
        platform::AppClock::Advance(kTickMs);
        Step(StepKind::Headless);
    }
}

void SexyAppBase::StepFrame(float ms) {
    StartTiming();
    mStepRemainder += ms > 0 ? ms : 0;
    const double whole = std::floor(mStepRemainder);
    mStepRemainder -= whole;
    platform::AppClock::Advance(static_cast<uint32_t>(whole));
    Step(StepKind::Clocked);
}

void SexyAppBase::Step(StepKind kind) {
    // Not from a step nested inside OnInit (a window waiting for its result
    // during the init script): loading, and OnResourcesLoaded after it, wait
    // until the init hook has returned.
    if (mLoadState == LoadState::NotStarted && mInitHookReturned && !mShutdown)
        StartLoadingThread();

    // 1. Events and the boxes other threads wait for.
    PumpEvents();
    platform::ServeMessageBoxRequests();

    // 2. Script writes to the fields.
    ApplyScriptWrites();

    // 3. The end of loading.
    if (mLoadState == LoadState::Running && mLoaderEnded) {
        mLoadingThread.join();
        mLoadState = LoadState::Joined;
        RethrowLoadingError();
        mLoadingThreadCompleted = true;
    }
    if (mLoadState == LoadState::Joined && !mShutdown) {
        mLoadState = LoadState::Done;
        OnResourcesLoaded();
    }

    uint32_t now = platform::AppClock::GetTickCount();
    float frac = 0;
    bool frameDue = true;

    // 4. Ticks. The time bases move before each hook, so that a step nested
    // inside a hook sees a consistent loop.
    if (kind == StepKind::Headless) {
        mNextTickTime = now + kTickMs;
        if (!mShutdown)
            RunTick();
        frac = 1.0f;
        mLastFrameTime = now;
    } else {
        int ran = 0;
        while (ran < kMaxTicksPerStep && !mShutdown && ElapsedAtLeast(now, mNextTickTime)) {
            mNextTickTime += kTickMs;
            ++ran;
            RunTick();
        }
        // The ticks take time of their own (an inactive game sleeps in each),
        // so the backlog is measured after them. A larger backlog is dropped:
        // the game slows down instead of spiralling.
        if (ran > 0)
            now = platform::AppClock::GetTickCount();
        if (ElapsedAtLeast(now, mNextTickTime))
            mNextTickTime = now + kTickMs;

        if (kind == StepKind::Paced && mSelfPace)
            frameDue = now >= mNextFrameAt;
        if (frameDue) {
            frac = std::min(static_cast<float>(now - mLastFrameTime) / kTickMs, kMaxFrameFraction);
            mLastFrameTime = now;
        }
    }

    // 5. The frame.
    if (frameDue)
        DrawFrame(frac);

    if (kind == StepKind::Paced && mSelfPace) {
        if (frameDue) {
            mNextFrameAt += kFrameMs;
            if (mNextFrameAt < now)
                mNextFrameAt = now + kFrameMs;  // fell behind: start again
        }
        const uint32_t later = platform::AppClock::GetTickCount();
        const double wait = std::min(mNextFrameAt, static_cast<double>(mNextTickTime)) - later;
        if (wait >= 1.0 && !mShutdown)
            platform::AppClock::Sleep(static_cast<uint32_t>(wait));
    }
}

void SexyAppBase::RunTick() {
    const uint64_t tick = mTickCount++;
    if (mHeadlessDriver)
        mHeadlessDriver->TickStarts(*this, tick);
    if (platform::IsHeadless() && mLoadState == LoadState::Running)
        LockstepTick();
    OnUpdate();
    if (platform::IsHeadless() && mTickCount >= mStepLimit)
        Shutdown();
}

void SexyAppBase::DrawFrame(float frac) {
    if (!mWidgetManager || !mScreenImage)
        return;
    mWidgetManager->UpdateFrameF(frac);
    {
        Graphics g(mScreenImage);
        mWidgetManager->DrawScreen(&g);
    }
    DrawFpsOverlay();
    mScreenImage->BitsChanged();
    if (mHeadlessDriver)
        mHeadlessDriver->FrameDrawn(*this);

    if (platform::IsHeadless() || !mWindow)
        return;
    platform::Presenter& presenter = mWindow->GetPresenter();
    if (!presenter.HasRenderer())
        return;
    const uint64_t t0 = SDL_GetPerformanceCounter();
    presenter.Present(mScreenImage->GetBits(), mScreenImage->GetWidth(), mScreenImage->GetHeight());
    if (!mSelfPace) {
        const double ms = (SDL_GetPerformanceCounter() - t0) * 1000.0 / SDL_GetPerformanceFrequency();
        mFastPresents = ms < kFastPresentMs ? mFastPresents + 1 : 0;
        if (mFastPresents >= kFastPresentRun) {
            // Vsync is not really waiting (as under Xvfb): pace ourselves.
            mSelfPace = true;
            mNextFrameAt = platform::AppClock::GetTickCount();
        }
    }
}

void SexyAppBase::DrawFpsOverlay() {
    if (!mShowFps || !mScreenImage)
        return;
    ++mFpsFrames;
    const uint32_t now = platform::AppClock::GetTickCount();
    const uint32_t elapsed = now - mFpsStart;
    if (elapsed >= 1000) {
        mFpsValue = static_cast<int>(mFpsFrames * 1000.0 / elapsed + 0.5);
        mFpsFrames = 0;
        mFpsStart = now;
    }
    const std::string digits = std::to_string(mFpsValue);
    const int scale = 2, pad = 2, x0 = 4, y0 = 4;
    const int boxW = static_cast<int>(digits.size()) * 6 * scale - scale + 2 * pad;
    const int boxH = 7 * scale + 2 * pad;
    const int w = mScreenImage->GetWidth(), h = mScreenImage->GetHeight();
    uint32_t* bits = mScreenImage->GetBits();
    auto put = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            bits[static_cast<size_t>(y) * w + x] = c;
    };
    for (int y = 0; y < boxH; ++y)
        for (int x = 0; x < boxW; ++x)
            put(x0 + x, y0 + y, 0xFF000000u);
    for (size_t i = 0; i < digits.size(); ++i) {
        const uint8_t* glyph = kDigits[digits[i] - '0'];
        const int gx = x0 + pad + static_cast<int>(i) * 6 * scale;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyph[row] & (0x10 >> col))
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            put(gx + col * scale + sx, y0 + pad + row * scale + sy, 0xFFFFFFFFu);
    }
}

// ---------------------------------------------------------------- events

void SexyAppBase::QueueEvent(const SDL_Event& e) {
    std::lock_guard<std::mutex> lock(mEventMutex);
    mQueuedEvents.push_back(e);
}

void SexyAppBase::PumpEvents() {
    for (;;) {
        SDL_Event e;
        {
            std::lock_guard<std::mutex> lock(mEventMutex);
            if (mQueuedEvents.empty())
                break;
            e = mQueuedEvents.front();
            mQueuedEvents.pop_front();
        }
        HandleEvent(e);
    }
    if (!mVideoStarted)
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(e);
}

void SexyAppBase::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: Shutdown(); return;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != 0 && mWindow && e.window.windowID != mWindow->GetId())
                return;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: Shutdown(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: SetFocus(false); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocus(true); break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED: ReapplyScreenMode(); break;
                default: break;
            }
            return;
        case SDL_KEYDOWN:
            if (!e.key.repeat) {
                const int vk = platform::InputTranslator::TranslateKey(e.key.keysym);
                if (vk > 0 && DebugKey(vk))
                    return;
            }
            break;
        default: break;
    }
    if (mInput)
        mInput->HandleEvent(e);
}

void SexyAppBase::SetFocus(bool active) {
    if (active == mActive)
        return;
    mActive = active;
    if (active) {
        OnGotFocus();
        return;
    }
    // Releases held buttons (one MouseUp each) and clears the key table.
    if (mWidgetManager)
        mWidgetManager->LostFocus();
    OnLostFocus();
}

uint32_t SexyAppBase::GetWindowId() const { return mWindow ? mWindow->GetId() : 0; }

void SexyAppBase::SetHeadlessDriver(std::unique_ptr<platform::HeadlessDriver> driver) {
    mHeadlessDriver = std::move(driver);
}

bool SexyAppBase::WriteScreenPng(const std::string& path) {
    if (!mScreenImage) {
        Diagnostic("no screen to capture into \"" + path + "\"");
        return false;
    }
    std::string error;
    if (!platform::WritePng(*mScreenImage, path, &error)) {
        Diagnostic("the screen could not be written to \"" + path + "\": " + error);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- loading thread

void SexyAppBase::StartLoadingThread() {
    {
        std::lock_guard<std::mutex> lock(mLoadMutex);
        mLoaderEnded = false;
        mLoaderWaiting = false;
        mTickGranted = false;
        mLoaderReleased = false;
    }
    mLoadState = LoadState::Running;
    mLoadingThread = std::thread([this] { LoadingThreadMain(); });
}

void SexyAppBase::LoadingThreadMain() {
    try {
        LoadGeneralResources();
    } catch (...) {
        mLoadingError = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> lock(mLoadMutex);
        mLoaderEnded = true;
    }
    mLoadCv.notify_all();
}

bool SexyAppBase::WaitLoadingTick() {
    if (!platform::IsHeadless())
        return !mShutdown;
    std::unique_lock<std::mutex> lock(mLoadMutex);
    mLoaderWaiting = true;
    mLoadCv.notify_all();  // the previous resource is done
    // Shutdown() only sets a flag, from any thread, so it is polled.
    while (!mTickGranted && !mLoaderReleased && !mShutdown)
        mLoadCv.wait_for(lock, std::chrono::milliseconds(5));
    mLoaderWaiting = false;
    mTickGranted = false;
    return !mShutdown;
}

void SexyAppBase::LockstepTick() {
    std::unique_lock<std::mutex> lock(mLoadMutex);
    if (mLoaderEnded)
        return;
    mTickGranted = true;
    mLoadCv.notify_all();
    // Until the loader has used the tick and asks for the next, or has ended.
    while (!mLoaderEnded && !(mLoaderWaiting && !mTickGranted)) {
        mLoadCv.wait_for(lock, std::chrono::milliseconds(5));
        lock.unlock();
        platform::ServeMessageBoxRequests();
        lock.lock();
    }
}

void SexyAppBase::JoinLoadingThread() {
    {
        std::unique_lock<std::mutex> lock(mLoadMutex);
        while (!mLoaderEnded) {
            mLoadCv.wait_for(lock, std::chrono::milliseconds(5));
            lock.unlock();
            platform::ServeMessageBoxRequests();
            lock.lock();
        }
    }
    mLoadingThread.join();
    mLoadState = LoadState::Joined;
}

void SexyAppBase::WaitForLoadingThread() {
    if (mLoadState == LoadState::NotStarted && mInitHookReturned && !mShutdown)
        StartLoadingThread();
    if (mLoadState != LoadState::Running)
        return;
    {
        std::lock_guard<std::mutex> lock(mLoadMutex);
        mLoaderReleased = true;
    }
    mLoadCv.notify_all();
    JoinLoadingThread();
    RethrowLoadingError();
    mLoadingThreadCompleted = true;
}

void SexyAppBase::RethrowLoadingError() {
    if (!mLoadingError)
        return;
    std::exception_ptr e = mLoadingError;
    mLoadingError = nullptr;
    std::rethrow_exception(e);
}

}  // namespace Sexy
