#pragma once
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class Cursors;
class HeadlessDriver;
class InputTranslator;
class SettingsStore;
class Window;
}  // namespace platform

namespace Sexy {

class Graphics;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundManager;
class WidgetManager;

class SexyAppBase;
// The one application object while it exists, else null.
extern SexyAppBase* gSexyAppBase;

// The application base: window, fixed 10 ms update loop, loading thread,
// stored settings, cursors and message boxes. The game derives from it and
// overrides the hooks.
//
// Life: construct, set the naming and screen fields, Init(), Start() (returns
// once Shutdown() was called), destroy. The destructor stores the settings
// and shuts audio, SDL and libcurl down; nothing is left to run from atexit.
//
// Headless (platform::IsHeadless()): SDL's dummy drivers, the manual clock,
// exactly one tick and one frame per step (UpdateF of 10 ms), no pacing, and
// lockstep loading: each tick lets the loading thread load one resource (see
// WaitLoadingTick) and waits for it, so a given tick always shows the same
// progress. PYX_STEP_LIMIT=n shuts down after n ticks (default 360000);
// a headless driver (by default the PYX_SCRIPT player of HeadlessScript.h)
// feeds input and takes captures.
class SexyAppBase {
public:
    SexyAppBase();
    virtual ~SexyAppBase();
    SexyAppBase(const SexyAppBase&) = delete;
    SexyAppBase& operator=(const SexyAppBase&) = delete;

    // ---- naming ----
    std::string mProdName = "Product";
    std::string mCompanyName = "Company";
    std::string mProductVersion = "1.0";
    std::string mTitle = "Pyx";  // code-page text
    std::string mRegKey;         // the section of the settings store

    // ---- screen ----
    int mWidth = 800, mHeight = 600;
    bool mIsWindowed = true;
    bool mForceWindowed = false;
    bool mForceFullscreen = false;

    // ---- options ----
    bool mOnlyAllowOneCopyToRun = false;
    bool mVSyncUpdates = false;
    bool mCustomCursorsEnabled = false;
    bool mDebugKeysEnabled = false;
    // Accepted and ignored: there is one 32-bit software renderer.
    int mFullscreenBits = 32;
    bool mAutoEnable3D = false;

    // ---- state ----
    bool mActive = true;  // the window has the focus

    // Written from the loading thread or by Shutdown() from any thread.
    std::atomic<bool> mShutdown{false};
    // Set on the main thread when it has joined the loading thread, just
    // before OnResourcesLoaded().
    std::atomic<bool> mLoadingThreadCompleted{false};
    std::atomic<bool> mLoadingFailed{false};
    std::atomic<int> mNumLoadingThreadTasks{0};
    std::atomic<int> mCompletedLoadingThreadTasks{0};

    // ---- components (owned by the base; null until Init creates them) ----
    WidgetManager* mWidgetManager = nullptr;
    ResourceManager* mResourceManager = nullptr;
    SoundManager* mSoundManager = nullptr;
    MusicInterface* mMusicInterface = nullptr;
    MemoryImage* mScreenImage = nullptr;

    // ---- hooks ----
    // Last step of Init, on the main thread; the settings and the data folder are set.
    virtual void OnInit();
    // Runs on the loading thread. Implementations call WaitLoadingTick()
    // before each resource and stop when it returns false.
    virtual void LoadGeneralResources();
    // Once, on the main thread, after the loading thread has ended (not
    // during shutdown).
    virtual void OnResourcesLoaded();
    // Each 10 ms tick. The base updates every widget.
    virtual void OnUpdate();
    // Ends the loop. Safe from any thread, before Init, and more than once.
    virtual void Shutdown();
    // Forced modes win; is3D is ignored. Full screen is the desktop mode,
    // letterboxed; windowed is mWidth x mHeight, resizable. force re-applies
    // an unchanged mode. Stores ScreenMode.
    virtual void SwitchScreenMode(bool windowed, bool is3D, bool force);
    virtual void SetWindowedMode(bool windowed);  // called on Alt+Enter
    virtual void ReapplyScreenMode();             // called when the display changes
    virtual void OnGotFocus();
    virtual void OnLostFocus();
    // With mDebugKeysEnabled, F3 (114) toggles the FPS overlay. True when the
    // key was taken (it then reaches no widget).
    virtual bool DebugKey(int key);
    // 1.0 once loading has completed; else completed / total clamped to
    // [0, 1], and 0 while the total is <= 0.
    virtual double GetLoadingThreadProgress();
    // 0-1, clamped, default 1.0; each change is applied and stored at once.
    virtual double GetMusicVolume();
    virtual void SetMusicVolume(double volume);
    virtual double GetSfxVolume();
    virtual void SetSfxVolume(double volume);

    // ---- operations ----
    // In order: data folder (made when missing, in every run, so the init
    // hook always finds it); stored ScreenMode and volumes; command line
    // (-windowed, -fullscreen); forced modes; single-instance lock; window,
    // presenter and screen; sound; widget and resource managers; OnInit().
    // After an early Shutdown() it stops once the command line is read; when
    // the window cannot be made it shows why and shuts down. Either way the
    // sound, music, widget and resource managers exist afterwards (there is
    // no screen), and it returns false. True once OnInit has returned.
    bool Init();
    // Runs LoadGeneralResources() on the loading thread and steps until
    // Shutdown(), then joins the thread while still serving message boxes.
    // Hook exceptions pass through; the loading thread's is rethrown at the
    // join, with its type. The loading thread starts only once OnInit has
    // returned, also when a step nests inside it.
    void Start();
    // One step of the loop; may nest inside a hook. Returns !mShutdown.
    bool UpdateAppStep();

    // 0 normal, 1 hand, 2 drag, 3 text, 11 none; any other number acts as 0.
    void SetCursor(int n);
    int GetCursor() const;
    // Slot 0-3; the image is copied at once.
    void SetCursorImage(int slot, Image* img);
    void EnableCustomCursors(bool enabled);

    // Plays sound id at full play volume; nothing for -1, unknown ids or
    // while there is no sound manager.
    void PlaySample(int id);
    void MsgBox(const std::string& text, const std::string& caption);
    // "Resource Error" with the resource manager's error text; fatal flushes
    // the standard streams and ends the process with status 1.
    void ShowResourceError(bool fatal = false);

    // Headless runs record the request and lose the focus.
    void MinimizeWindow();
    // PYX_DESKTOP=WxH overrides; headless default 1024x768. Starts SDL video
    // on first use, since it is asked before Init.
    void GetDesktopSize(int& width, int& height);
    // UTF-8 folder ending in '/', or "" when there is none.
    std::string GetAppDataFolder() const;

    // Takes the single-instance lock (".instance.lock" in the data folder of
    // the present company and product names, the folder made when missing).
    // False when another copy holds it: this one should end. True when this
    // object holds it, and when no lock is used: headless runs,
    // PYX_SINGLE_INSTANCE=0, no data folder, a lock file that cannot be
    // opened (which must not keep the game from starting). Copies with
    // different data folders never meet. Init takes it when
    // mOnlyAllowOneCopyToRun is set; a shell that writes files before Init
    // (its log files) takes it first, so that a second copy ends before it
    // touches them. Released by the destructor.
    bool AcquireSingleInstanceLock();

    // One software renderer: all false.
    bool Is3DAccelerated() const { return false; }
    bool Is3DAccelerationSupported() const { return false; }
    bool Is3DAccelerationRecommended() const { return false; }

    // The settings store under mRegKey; reads leave the value untouched and
    // return false when the name is missing or unreadable.
    bool RegistryReadString(const std::string& name, std::string& value);
    bool RegistryReadInteger(const std::string& name, int& value);
    bool RegistryReadBoolean(const std::string& name, bool& value);
    bool RegistryReadDouble(const std::string& name, double& value);
    bool RegistryWriteString(const std::string& name, const std::string& value);
    bool RegistryWriteInteger(const std::string& name, int value);
    bool RegistryWriteBoolean(const std::string& name, bool value);
    bool RegistryWriteDouble(const std::string& name, double value);

    // Replaces the arguments read from /proc/self/cmdline (without argv[0]).
    void SetCommandLine(const std::vector<std::string>& args) { mCommandLine = args; }

    // ---- test seams ----
    // n headless steps: each one tick and one frame, the manual clock moving
    // 10 ms. Stops early once shut down.
    void StepTicks(int n);
    // Moves the manual clock by ms and runs one step: the due ticks (at most
    // 10) and a frame with UpdateF fraction ms / 10 (capped at 10).
    void StepFrame(float ms);
    // Handled at the next step, before the SDL queue. Window events with
    // windowID 0 count as this window's.
    void QueueEvent(const SDL_Event& e);
    // Handles the event at once, at this point of the step, as one from SDL
    // (window events with windowID 0 count as this window's).
    void DispatchEvent(const SDL_Event& e) { HandleEvent(e); }
    // The SDL id of the window; 0 without one.
    uint32_t GetWindowId() const;
    // Replaces the headless run's driver (null: none). Init sets the player
    // of PYX_SCRIPT, when the variable is set, unless a driver is there.
    void SetHeadlessDriver(std::unique_ptr<platform::HeadlessDriver> driver);
    MemoryImage* GetScreenImage() const { return mScreenImage; }
    bool WriteScreenPng(const std::string& path);
    // Lets the loading thread run to its end (lockstep released), serving
    // message boxes, and joins it; rethrows its exception. The next step then
    // calls OnResourcesLoaded().
    void WaitForLoadingThread();
    // Test views of headless effects.
    int GetMinimizeRequests() const { return mMinimizeRequests; }
    bool IsFpsOverlayShown() const { return mShowFps; }
    uint64_t GetTicksRun() const { return mTickCount; }

protected:
    // Ends the loading thread if it still runs (the base's Shutdown, then the
    // join; its error is dropped). A derived application calls it first in
    // its destructor: the thread runs the derived LoadGeneralResources, which
    // must not outlive the derived part. The base destructor calls it too.
    void StopLoadingThread();
    // Called by LoadGeneralResources before each resource. Headless, it waits
    // for the main thread's next tick; otherwise it returns at once. False
    // once shutdown was requested: stop loading and return.
    bool WaitLoadingTick();

private:
    enum class StepKind { Headless, Clocked, Paced };
    enum class LoadState { NotStarted, Running, Joined, Done };

    void Step(StepKind kind);
    void RunTick();
    void DrawFrame(float frac);
    void PumpEvents();
    void HandleEvent(const SDL_Event& e);
    void SetFocus(bool active);
    void ApplyScriptWrites();
    void ApplyScreenMode(bool windowed, bool force);
    void StartTiming();

    void StartLoadingThread();
    void LoadingThreadMain();
    // Waits for the loading thread's end serving message boxes, then joins.
    void JoinLoadingThread();
    void LockstepTick();
    void RethrowLoadingError();

    bool StartVideo(std::string* error);
    // The sound, music, widget and resource managers, when not there yet.
    void CreateManagers();
    platform::SettingsStore& Settings();
    // Makes the folder when missing; says once why it cannot be made.
    bool EnsureFolder(const std::string& folder);
    void EnsureDataFolder() { EnsureFolder(mAppDataFolder); }
    void StoreSettings();
    void DrawFpsOverlay();

    // Owned parts.
    std::unique_ptr<platform::Window> mWindow;
    std::unique_ptr<platform::Cursors> mCursors;
    std::unique_ptr<platform::InputTranslator> mInput;
    std::unique_ptr<platform::SettingsStore> mSettings;
    std::unique_ptr<platform::HeadlessDriver> mHeadlessDriver;
    std::unique_ptr<WidgetManager> mOwnedWidgetManager;
    std::unique_ptr<ResourceManager> mOwnedResourceManager;
    std::unique_ptr<SoundManager> mOwnedSoundManager;
    std::unique_ptr<MusicInterface> mOwnedMusicInterface;
    std::unique_ptr<MemoryImage> mOwnedScreen;

    std::vector<std::string> mCommandLine;
    std::string mAppDataFolder;
    bool mDataFolderFailureReported = false;
    bool mInitDone = false;
    // Set once OnInit has returned; the loading thread waits for it.
    bool mInitHookReturned = false;
    bool mVideoStarted = false;
    bool mCurlStarted = false;
    FILE* mInstanceLock = nullptr;
    std::string mInstanceLockFolder;

    // Script writes to mIsWindowed and mCustomCursorsEnabled are applied at
    // the next step; these hold what is applied.
    bool mAppliedWindowed = true;
    bool mAppliedCustomCursors = false;

    double mMusicVolume = 1.0;
    double mSfxVolume = 1.0;

    // Loop timing on platform::AppClock (ms).
    bool mTimingStarted = false;
    uint32_t mNextTickTime = 0;
    uint32_t mLastFrameTime = 0;
    double mNextFrameAt = 0;
    double mStepRemainder = 0;
    uint64_t mTickCount = 0;
    uint64_t mStepLimit = 360000;
    // Pacing: presents that return in under 2 ms do not wait for vsync.
    int mFastPresents = 0;
    bool mSelfPace = true;

    // FPS overlay.
    bool mShowFps = false;
    int mFpsFrames = 0;
    uint32_t mFpsStart = 0;
    int mFpsValue = 0;

    int mMinimizeRequests = 0;
    std::mutex mEventMutex;
    std::deque<SDL_Event> mQueuedEvents;

    // Loading thread and lockstep.
    std::thread mLoadingThread;
    LoadState mLoadState = LoadState::NotStarted;
    std::exception_ptr mLoadingError;
    std::mutex mLoadMutex;
    std::condition_variable mLoadCv;
    // Written under mLoadMutex; the step reads it without the lock.
    std::atomic<bool> mLoaderEnded{false};
    bool mLoaderWaiting = false;
    bool mTickGranted = false;
    bool mLoaderReleased = false;
};

}  // namespace Sexy
