#include "platform/SexyAppBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <numeric>
#include <thread>

#include "platform/AppClock.h"
#include "platform/CodePage.h"
#include "platform/Headless.h"
#include "platform/ImageCodec.h"
#include "platform/MemoryImage.h"
#include "platform/MessageBox.h"
#include "platform/ResourceManager.h"
#include "platform/WidgetManager.h"
#include "RecordingWidget.h"
#include "UnmakeableFolder.h"
#include "platform/FileAccess.h"
#include "platform/HeadlessScript.h"
#include "support/TempDir.h"

namespace {

using testing_support::RecordingWidget;
using testing_support::TempDir;

// An application that notes its hooks. Hook actions are optional callbacks.
class TraceApp : public Sexy::SexyAppBase {
public:
    TraceApp() {
        mCompanyName = "Test Co";
        mProdName = "Test Game";
        mRegKey = "Test Co\\Game";
    }
    ~TraceApp() override { StopLoadingThread(); }

    std::vector<std::string> trace;  // main-thread hooks, in order
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id loaderThread;
    std::atomic<bool> loaderEnded{false};
    bool loadedOnMainThread = false;
    bool loaderEndedBeforeLoaded = false;
    std::string dataFolderAtInit;
    bool windowedAtInit = false;
    double musicAtInit = -1;
    int updates = 0;
    int shutdowns = 0;  // calls of the override

    std::function<void(TraceApp&)> onInit, onLoad, onLoaded, onUpdate, onLostFocus, onShutdown;

    using SexyAppBase::WaitLoadingTick;

    void OnInit() override {
        trace.push_back("init");
        dataFolderAtInit = GetAppDataFolder();
        windowedAtInit = mIsWindowed;
        musicAtInit = GetMusicVolume();
        if (onInit) onInit(*this);
    }
    void LoadGeneralResources() override {
        loaderThread = std::this_thread::get_id();
        if (onLoad) onLoad(*this);
        loaderEnded = true;
    }
    void OnResourcesLoaded() override {
        trace.push_back("loaded");
        loadedOnMainThread = std::this_thread::get_id() == mainThread;
        loaderEndedBeforeLoaded = loaderEnded;
        if (onLoaded) onLoaded(*this);
    }
    void OnUpdate() override {
        ++updates;
        SexyAppBase::OnUpdate();
        if (onUpdate) onUpdate(*this);
    }
    void Shutdown() override {
        ++shutdowns;
        if (onShutdown) onShutdown(*this);
        SexyAppBase::Shutdown();
    }
    void OnGotFocus() override { trace.push_back("gotfocus"); }
    void OnLostFocus() override {
        trace.push_back("lostfocus");
        if (onLostFocus) onLostFocus(*this);
    }
};

// A temporary data home and a clean environment for every test.
class SexyAppBaseTest : public testing::Test {
protected:
    void SetUp() override {
        platform::SetHeadless(true);
        for (const char* name : kVariables) {
            const char* v = std::getenv(name);
            mSaved.emplace_back(name, v ? std::string(v) : std::string(), v != nullptr);
            unsetenv(name);
        }
        setenv("PYX_DATA_HOME", mHome.Path().c_str(), 1);
        platform::ClearMessageBoxLog();
    }
    void TearDown() override {
        for (const auto& [name, value, set] : mSaved) {
            if (set)
                setenv(name, value.c_str(), 1);
            else
                unsetenv(name);
        }
        platform::ClearMessageBoxLog();
        platform::SetMessageBoxDisplay(nullptr);
        platform::SetHeadless(true);
    }

    std::string Folder() const { return mHome.Path() + "/Test Co/Test Game/"; }

    static SDL_Event Key(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = 0) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event Window(SDL_WindowEventID id) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        return e;
    }
    static SDL_Event Button(bool down, Uint8 button, int x, int y) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    // The widget's calls without the per-tick and per-frame ones.
    static std::vector<std::string> InputCalls(const std::vector<std::string>& log) {
        std::vector<std::string> out;
        for (const std::string& s : log)
            if (s.find(":update") == std::string::npos && s != "w:draw" && s != "w:enter" &&
                s != "w:leave" && s != "w:gotfocus")
                out.push_back(s);
        return out;
    }

    TempDir mHome;

private:
    static constexpr const char* kVariables[] = {"PYX_DATA_HOME", "PYX_DESKTOP", "PYX_SCRIPT",
                                                 "PYX_STEP_LIMIT", "PYX_SINGLE_INSTANCE"};
    std::vector<std::tuple<const char*, std::string, bool>> mSaved;
};

// ---------------------------------------------------------------- hook trace

TEST_F(SexyAppBaseTest, HookTraceOnTheManualClock) {
    mHome.Write("Test Co/Test Game/settings.ini", "[Test Co\\Game]\nScreenMode=1\nMusicVolume=0.5\n");
    TraceApp app;
    app.mIsWindowed = true;
    std::vector<float> fracs;
    std::vector<std::string> log;
    RecordingWidget widget("w", &log);
    widget.onCall = [&](RecordingWidget*, const std::string& call) {
        if (call.rfind("updatef ", 0) == 0) fracs.push_back(std::stof(call.substr(8)));
    };
    app.onInit = [&](TraceApp& a) { a.mWidgetManager->AddWidget(&widget); };
    app.Init();

    // OnInit ran once, with the data folder and the stored settings in place.
    EXPECT_EQ(app.trace, std::vector<std::string>{"init"});
    EXPECT_EQ(app.dataFolderAtInit, Folder());
    EXPECT_FALSE(app.windowedAtInit);
    EXPECT_DOUBLE_EQ(app.musicAtInit, 0.5);

    // 1000 ms in uneven frames: 62 of 16 ms and one of 8 ms.
    for (int i = 0; i < 62; ++i) app.StepFrame(16);
    app.StepFrame(8);
    EXPECT_EQ(app.updates, 100);
    EXPECT_EQ(std::count(log.begin(), log.end(), "w:update"), 100);
    EXPECT_NEAR(std::accumulate(fracs.begin(), fracs.end(), 0.0), 100.0, 1e-3);

    app.WaitForLoadingThread();
    app.StepFrame(10);
    EXPECT_NE(app.loaderThread, app.mainThread);
    EXPECT_NE(app.loaderThread, std::thread::id());
    EXPECT_EQ(app.trace, (std::vector<std::string>{"init", "loaded"}));
    EXPECT_TRUE(app.loadedOnMainThread);
    EXPECT_TRUE(app.loaderEndedBeforeLoaded);
    EXPECT_TRUE(app.mLoadingThreadCompleted);

    // Once only.
    app.StepTicks(5);
    EXPECT_EQ(app.trace, (std::vector<std::string>{"init", "loaded"}));
    app.mWidgetManager->RemoveWidget(&widget);
}

TEST_F(SexyAppBaseTest, BacklogAndFractionsAreCapped) {
    TraceApp app;
    std::vector<float> fracs;
    std::vector<std::string> log;
    RecordingWidget widget("w", &log);
    widget.onCall = [&](RecordingWidget*, const std::string& call) {
        if (call.rfind("updatef ", 0) == 0) fracs.push_back(std::stof(call.substr(8)));
    };
    app.onInit = [&](TraceApp& a) { a.mWidgetManager->AddWidget(&widget); };
    app.Init();

    app.StepFrame(1000);  // a long stall
    EXPECT_EQ(app.updates, 10);
    ASSERT_EQ(fracs.size(), 1u);
    EXPECT_FLOAT_EQ(fracs[0], 10.0f);
    // The dropped backlog does not come back.
    app.StepFrame(10);
    EXPECT_EQ(app.updates, 11);
    app.StepFrame(5);
    EXPECT_EQ(app.updates, 11);
    app.StepFrame(5);
    EXPECT_EQ(app.updates, 12);
    // Headless steps: one tick and a fraction of 1 each.
    fracs.clear();
    app.StepTicks(3);
    EXPECT_EQ(app.updates, 15);
    EXPECT_EQ(fracs, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    app.mWidgetManager->RemoveWidget(&widget);
}

TEST_F(SexyAppBaseTest, StartRunsTheLoopUntilShutdown) {
    TraceApp app;
    app.onUpdate = [](TraceApp& a) {
        if (a.updates == 100) a.Shutdown();
    };
    app.Init();
    app.Start();
    EXPECT_EQ(app.updates, 100);
    EXPECT_EQ(platform::AppClock::GetTickCount(), 1000u);
    EXPECT_EQ(app.trace, (std::vector<std::string>{"init", "loaded"}));
}

TEST_F(SexyAppBaseTest, ThrownStringInOnResourcesLoadedReachesTheCallerOfStart) {
    TraceApp app;
    app.onLoaded = [](TraceApp&) { throw "bad shapes"; };
    app.Init();
    try {
        app.Start();
        FAIL() << "Start returned";
    } catch (const char* text) {
        EXPECT_STREQ(text, "bad shapes");
    }
}

TEST_F(SexyAppBaseTest, LoadingThreadExceptionIsRethrownAtTheJoinWithItsType) {
    struct Case {
        std::function<void()> thrower;
        std::string expected;
    };
    const Case cases[] = {
        {[] { throw "no General group"; }, "const char*: no General group"},
        {[] { throw std::runtime_error("disk gone"); }, "runtime_error: disk gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TraceApp app;
        app.onLoad = [&](TraceApp&) { c.thrower(); };
        app.Init();
        std::string got;
        try {
            app.Start();
        } catch (const char* s) {
            got = std::string("const char*: ") + s;
        } catch (const std::runtime_error& e) {
            got = std::string("runtime_error: ") + e.what();
        }
        EXPECT_EQ(got, c.expected);
        // The thread was joined and the hook never ran.
        EXPECT_EQ(app.trace, std::vector<std::string>{"init"});
    }
}

TEST_F(SexyAppBaseTest, HookExceptionWhileLoadingJoinsTheLoaderBeforePassingThrough) {
    TraceApp app;
    app.onLoad = [](TraceApp& a) {
        while (a.WaitLoadingTick()) {
        }
    };
    app.onUpdate = [](TraceApp& a) {
        if (a.updates == 3) throw std::logic_error("update failed");
    };
    app.Init();
    EXPECT_THROW(app.Start(), std::logic_error);
    EXPECT_TRUE(app.loaderEnded);
    EXPECT_TRUE(app.mShutdown);
}

TEST_F(SexyAppBaseTest, StepsNestInsideHooks) {
    TraceApp app;
    int nestedInLoaded = 0;
    app.onLoad = [](TraceApp& a) {
        a.mNumLoadingThreadTasks = 3;
        for (int i = 0; i < 3 && a.WaitLoadingTick(); ++i) ++a.mCompletedLoadingThreadTasks;
    };
    app.onUpdate = [](TraceApp& a) {
        // A script waiting for a result steps the loop from inside a tick.
        if (a.updates == 2) {
            EXPECT_TRUE(a.UpdateAppStep());
            EXPECT_TRUE(a.UpdateAppStep());
        }
    };
    app.onLoaded = [&](TraceApp& a) {
        if (nestedInLoaded++ == 0) a.StepTicks(2);
    };
    app.Init();
    app.StepTicks(8);
    EXPECT_EQ(app.updates, 12);
    EXPECT_EQ(app.GetTicksRun(), 12u);
    EXPECT_EQ(nestedInLoaded, 1);  // the nested steps did not run the hook again
    EXPECT_EQ(app.trace, (std::vector<std::string>{"init", "loaded"}));
    EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 1.0);
}

// The handler that stops the loop on its way out must not call the game's
// override (it calls a script, which may throw over the exception in flight).
TEST_F(SexyAppBaseTest, AHookExceptionLeavesStartWithoutCallingTheOverriddenShutdown) {
    TraceApp app;
    app.onLoad = [](TraceApp& a) {
        while (a.WaitLoadingTick()) {
        }
    };
    app.onUpdate = [](TraceApp& a) {
        if (a.updates == 3) throw std::logic_error("update failed");
    };
    app.onShutdown = [](TraceApp&) { throw std::runtime_error("the shutdown script failed"); };
    EXPECT_TRUE(app.Init());
    try {
        app.Start();
        FAIL() << "Start returned";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "update failed");
    }
    EXPECT_EQ(app.shutdowns, 0);
    EXPECT_TRUE(app.mShutdown);
    EXPECT_TRUE(app.loaderEnded);
}

// A window waiting for its result during the init script steps the loop
// inside OnInit. Those steps must not start loading, or OnResourcesLoaded
// could run inside the init hook.
TEST_F(SexyAppBaseTest, LoadingStartsOnlyAfterTheInitHookHasReturned) {
    TraceApp app;
    bool inInit = false, loadedInsideInit = false;
    std::atomic<bool> loaderRan{false};
    app.onLoad = [&](TraceApp&) { loaderRan = true; };
    app.onInit = [&](TraceApp& a) {
        inInit = true;
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(a.UpdateAppStep());
        a.StepTicks(3);
        EXPECT_FALSE(loaderRan);
        inInit = false;
    };
    app.onLoaded = [&](TraceApp&) { loadedInsideInit = inInit; };
    ASSERT_TRUE(app.Init());
    EXPECT_EQ(app.trace, std::vector<std::string>{"init"});
    EXPECT_EQ(app.updates, 8);
    app.StepTicks(3);
    EXPECT_TRUE(loaderRan);
    EXPECT_EQ(app.trace, (std::vector<std::string>{"init", "loaded"}));
    EXPECT_FALSE(loadedInsideInit);
}

// An inactive game sleeps 100 ms in each tick. The backlog used to be
// measured with the clock read before the ticks, so every later step ran ten
// ticks (a second of sleeping) and drew one frame a second.
TEST_F(SexyAppBaseTest, ASlowTickDoesNotMakeEveryLaterStepRunTenTicks) {
    TraceApp app;
    app.onUpdate = [](TraceApp&) { platform::AppClock::Sleep(100); };
    ASSERT_TRUE(app.Init());
    std::vector<int> ticksPerStep;
    for (int i = 0; i < 6; ++i) {
        const int before = app.updates;
        app.StepFrame(10);
        ticksPerStep.push_back(app.updates - before);
    }
    EXPECT_EQ(ticksPerStep, std::vector<int>(6, 1));
}

// The game overrides the switch and makes the other two forward to it; a
// script's write of the windowed flag used to change the mode behind the
// override's back.
class ModeApp : public TraceApp {
public:
    std::vector<std::string> calls;  // "<windowed> <force> <windowed when called>"
    bool decline = false;

    void SwitchScreenMode(bool windowed, bool is3D, bool force) override {
        calls.push_back(std::to_string(windowed) + " " + std::to_string(force) + " " +
                        std::to_string(mIsWindowed));
        if (windowed == mIsWindowed && !force) return;  // the game's rule for an unchanged mode
        if (!decline) SexyAppBase::SwitchScreenMode(windowed, is3D, force);
    }
    void SetWindowedMode(bool windowed) override { SwitchScreenMode(windowed, Is3DAccelerated(), false); }
    void ReapplyScreenMode() override { SwitchScreenMode(mIsWindowed, Is3DAccelerated(), true); }
};

TEST_F(SexyAppBaseTest, EveryModeChangeGoesThroughTheOverriddenSwitchOnce) {
    struct Case {
        const char* name;
        std::function<void(ModeApp&)> act;
        bool decline;
        std::vector<std::string> calls;
        bool windowed;
    };
    const Case cases[] = {
        {"script write", [](ModeApp& a) { a.mIsWindowed = false; }, false, {"0 0 1"}, false},
        {"declined script write", [](ModeApp& a) { a.mIsWindowed = false; }, true, {"0 0 1"}, true},
        {"alt+enter", [](ModeApp& a) { a.QueueEvent(Key(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)); }, false,
         {"0 0 1"}, false},
        {"display change", [](ModeApp& a) { a.QueueEvent(Window(SDL_WINDOWEVENT_DISPLAY_CHANGED)); }, false,
         {"1 1 1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        setenv("PYX_DATA_HOME", home.Path().c_str(), 1);
        ModeApp app;
        app.decline = c.decline;
        ASSERT_TRUE(app.Init());
        ASSERT_TRUE(app.mIsWindowed);
        app.StepTicks(1);
        c.act(app);
        app.StepTicks(1);
        EXPECT_EQ(app.calls, c.calls);
        EXPECT_EQ(app.mIsWindowed, c.windowed);
        int mode = -1;
        if (app.RegistryReadInteger("ScreenMode", mode)) {
            EXPECT_EQ(mode, c.windowed ? 0 : 1);
        }
        app.StepTicks(3);  // nothing is retried or repeated
        EXPECT_EQ(app.calls, c.calls);
    }
}

// ---------------------------------------------------------------- lockstep loading

TEST_F(SexyAppBaseTest, LockstepLoadingShowsTheSameProgressAtEveryTick) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        TraceApp app;
        std::vector<double> progress;
        app.onLoad = [](TraceApp& a) {
            a.mNumLoadingThreadTasks = 6;  // five here, plus one the thread never loads
            for (int i = 0; i < 5; ++i) {
                if (!a.WaitLoadingTick()) return;
                // Some resources take longer than others.
                std::this_thread::sleep_for(std::chrono::milliseconds(i % 2 ? 3 : 0));
                ++a.mCompletedLoadingThreadTasks;
            }
        };
        app.onUpdate = [&](TraceApp& a) { progress.push_back(a.GetLoadingThreadProgress()); };
        app.Init();
        app.StepTicks(8);
        // The fifth resource ends the thread; the next step joins it.
        const std::vector<double> expected = {1 / 6.0, 2 / 6.0, 3 / 6.0, 4 / 6.0, 5 / 6.0, 1.0, 1.0, 1.0};
        ASSERT_EQ(progress.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(progress[i], expected[i]) << i;
        EXPECT_EQ(app.trace, (std::vector<std::string>{"init", "loaded"}));
    }
}

TEST_F(SexyAppBaseTest, ProgressTable) {
    struct Case {
        int total, done;
        bool completed;
        double expected;
    };
    const Case cases[] = {
        {0, 0, false, 0.0}, {-3, 2, false, 0.0}, {4, 1, false, 0.25}, {4, 9, false, 1.0},
        {4, -2, false, 0.0}, {0, 0, true, 1.0},  {4, 1, true, 1.0},
    };
    for (const Case& c : cases) {
        TraceApp app;
        app.mNumLoadingThreadTasks = c.total;
        app.mCompletedLoadingThreadTasks = c.done;
        app.mLoadingThreadCompleted = c.completed;
        EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), c.expected) << c.total << " " << c.done;
    }
}

// ---------------------------------------------------------------- shutdown and modes

TEST_F(SexyAppBaseTest, ShutdownBeforeInitMeansNoWindowAndStartReturnsAtOnce) {
    TraceApp app;
    app.Shutdown();
    app.Shutdown();  // more than once
    EXPECT_FALSE(app.Init());
    EXPECT_EQ(app.GetScreenImage(), nullptr);
    // The managers exist all the same: the shell's exit and destructor use them.
    EXPECT_NE(app.mWidgetManager, nullptr);
    EXPECT_NE(app.mResourceManager, nullptr);
    EXPECT_NE(app.mSoundManager, nullptr);
    EXPECT_NE(app.mMusicInterface, nullptr);
    app.mResourceManager->DeleteResources("");
    EXPECT_TRUE(app.trace.empty());
    app.Start();
    EXPECT_EQ(app.loaderThread, std::thread::id());
    EXPECT_EQ(app.updates, 0);
}

TEST_F(SexyAppBaseTest, ShutdownFromTheLoadingThreadEndsStart) {
    TraceApp app;
    app.onLoad = [](TraceApp& a) {
        a.WaitLoadingTick();
        a.WaitLoadingTick();
        a.Shutdown();
    };
    app.Init();
    app.Start();
    EXPECT_TRUE(app.loaderEnded);
    // Not during shutdown.
    EXPECT_EQ(app.trace, std::vector<std::string>{"init"});
    EXPECT_LE(app.updates, 3);
}

TEST_F(SexyAppBaseTest, ShutdownReleasesALoaderWaitingForItsTick) {
    TraceApp app;
    std::atomic<int> loaded{0};
    std::atomic<bool> sawShutdown{false};
    app.onLoad = [&](TraceApp& a) {
        for (int i = 0; i < 1000; ++i) {
            if (!a.WaitLoadingTick()) {
                sawShutdown = true;
                return;
            }
            ++loaded;
        }
    };
    app.onUpdate = [](TraceApp& a) {
        if (a.updates == 3) a.Shutdown();
    };
    app.Init();
    app.Start();
    EXPECT_TRUE(sawShutdown);
    EXPECT_EQ(loaded, 3);
}

TEST_F(SexyAppBaseTest, DesktopSizeDecidesForcedFullScreen) {
    struct Case {
        const char* desktop;
        int w, h;
        bool windowed;
    };
    const Case cases[] = {
        {"800x600", 800, 600, false},   {"1024x768", 1024, 768, true}, {"801x600", 801, 600, false},
        {"800x601", 800, 601, false},   {"1920x1080", 1920, 1080, true},
        {"garbage", 1024, 768, true},   // ignored: the headless default
        {"0x600", 1024, 768, true},     {"1024x768x3", 1024, 768, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        TempDir home;  // nothing stored by an earlier case
        setenv("PYX_DATA_HOME", home.Path().c_str(), 1);
        setenv("PYX_DESKTOP", c.desktop, 1);
        TraceApp app;
        int w = 0, h = 0;
        app.GetDesktopSize(w, h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // The game's own rule: full screen unless the desktop is larger both ways.
        app.mIsWindowed = true;
        app.mForceFullscreen = !(w > 800 && h > 600);
        app.Init();
        EXPECT_EQ(app.mIsWindowed, c.windowed);
        EXPECT_EQ(app.windowedAtInit, c.windowed);
        // A request for a window does not beat the forced mode.
        app.SetWindowedMode(true);
        EXPECT_EQ(app.mIsWindowed, c.windowed);
    }
}

TEST_F(SexyAppBaseTest, ScreenModeAndVolumesCarryOverToASecondApplication) {
    {
        TraceApp first;
        first.Init();
        EXPECT_DOUBLE_EQ(first.GetMusicVolume(), 1.0);  // the defaults
        EXPECT_DOUBLE_EQ(first.GetSfxVolume(), 1.0);
        EXPECT_TRUE(first.mIsWindowed);
        first.SetWindowedMode(false);
        first.SetMusicVolume(0.25);
        first.SetSfxVolume(0.0);  // mute
    }
    {
        TraceApp second;
        second.Init();
        EXPECT_FALSE(second.windowedAtInit);
        EXPECT_DOUBLE_EQ(second.GetMusicVolume(), 0.25);
        EXPECT_DOUBLE_EQ(second.GetSfxVolume(), 0.0);
        // Script writes are applied at the next step and stored too.
        second.mIsWindowed = true;
        int mode = -1;
        ASSERT_TRUE(second.RegistryReadInteger("ScreenMode", mode));
        EXPECT_EQ(mode, 1);
        second.StepTicks(1);
        ASSERT_TRUE(second.RegistryReadInteger("ScreenMode", mode));
        EXPECT_EQ(mode, 0);
    }
    TraceApp third;
    third.Init();
    EXPECT_TRUE(third.windowedAtInit);
    EXPECT_DOUBLE_EQ(third.GetSfxVolume(), 0.0);
}

TEST_F(SexyAppBaseTest, VolumesAreClamped) {
    const std::pair<double, double> cases[] = {
        {0.5, 0.5}, {-1.0, 0.0}, {1.5, 1.0}, {NAN, 0.0}, {INFINITY, 1.0}, {0.0, 0.0}, {1.0, 1.0},
    };
    TraceApp app;
    app.Init();
    for (const auto& [in, out] : cases) {
        app.SetMusicVolume(in);
        app.SetSfxVolume(in);
        EXPECT_DOUBLE_EQ(app.GetMusicVolume(), out) << in;
        EXPECT_DOUBLE_EQ(app.GetSfxVolume(), out) << in;
    }
    // A stored value out of range is clamped when read.
    mHome.Write("Test Co/Test Game/settings.ini", "[Test Co\\Game]\nMusicVolume=7\nSfxVolume=-2\n");
    TraceApp other;
    other.Init();
    EXPECT_DOUBLE_EQ(other.GetMusicVolume(), 1.0);
    EXPECT_DOUBLE_EQ(other.GetSfxVolume(), 0.0);
}

TEST_F(SexyAppBaseTest, CommandLineForcesTheMode) {
    struct Case {
        std::vector<std::string> args;
        bool storedWindowed;
        bool windowed;
    };
    const Case cases[] = {
        {{}, true, true},
        {{}, false, false},
        {{"-windowed"}, false, true},
        {{"-fullscreen"}, true, false},
        {{"-fullscreen", "-windowed"}, false, true},  // the last one wins
        {{"-other"}, false, false},
    };
    for (const Case& c : cases) {
        TraceApp app;
        app.SetCommandLine(c.args);
        app.SetWindowedMode(c.storedWindowed);  // before Init: only stored
        app.Init();
        EXPECT_EQ(app.mIsWindowed, c.windowed) << testing::PrintToString(c.args);
    }
}

TEST_F(SexyAppBaseTest, WindowEventsAndShortcuts) {
    struct Case {
        const char* name;
        SDL_Event event;
        bool shutdown;
        bool toggles;
    };
    const Case cases[] = {
        {"close", Window(SDL_WINDOWEVENT_CLOSE), true, false},
        {"quit", [] {
             SDL_Event e;
             std::memset(&e, 0, sizeof e);
             e.type = SDL_QUIT;
             return e;
         }(),
         true, false},
        {"alt+f4", Key(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), true, false},
        {"alt+enter", Key(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT), false, true},
        {"enter", Key(SDLK_RETURN, SDL_SCANCODE_RETURN), false, false},
        {"f4", Key(SDLK_F4, SDL_SCANCODE_F4), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceApp app;
        app.Init();
        const bool before = app.mIsWindowed;
        app.QueueEvent(c.event);
        app.StepTicks(1);
        EXPECT_EQ(app.mShutdown.load(), c.shutdown);
        EXPECT_EQ(app.mIsWindowed, c.toggles ? !before : before);
    }
}

TEST_F(SexyAppBaseTest, ASecondCopyFindsTheLockTakenAndEndsWithZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto twoCopies = [] {
        platform::SetHeadless(false);  // the lock is not used headless
        TraceApp first;
        first.mOnlyAllowOneCopyToRun = true;
        first.Init();
        TraceApp second;
        second.mOnlyAllowOneCopyToRun = true;
        second.Init();
        std::fprintf(stderr, "second copy started\n");
        std::_Exit(7);
    };
    EXPECT_EXIT(twoCopies(), testing::ExitedWithCode(0), "another copy is already running");
    setenv("PYX_SINGLE_INSTANCE", "0", 1);
    EXPECT_EXIT(twoCopies(), testing::ExitedWithCode(7), "second copy started");
    unsetenv("PYX_SINGLE_INSTANCE");

    // Headless runs (the tests) never take it.
    TraceApp first, second;
    first.mOnlyAllowOneCopyToRun = second.mOnlyAllowOneCopyToRun = true;
    first.Init();
    second.Init();
    EXPECT_NE(second.GetScreenImage(), nullptr);
}

// Real runs made the folder before the init hook (for the lock and the
// settings) and headless ones did not, so the hook's own "folder missing"
// branch ran only in tests.
TEST_F(SexyAppBaseTest, TheDataFolderExistsWhenTheInitHookRuns) {
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless);
        TempDir home;
        setenv("PYX_DATA_HOME", home.Path().c_str(), 1);
        setenv("PYX_SINGLE_INSTANCE", "0", 1);
        platform::SetHeadless(headless);
        bool existed = false;
        {
            TraceApp app;
            app.onInit = [&](TraceApp& a) { existed = platform::FolderExists(a.GetAppDataFolder()); };
            app.Init();
        }
        platform::SetHeadless(true);
        EXPECT_TRUE(existed);
    }
}

// The lock lives in the data folder: copies with different folders (tests
// side by side) never meet, and a shell can take it before Init, before it
// opens its log files.
TEST_F(SexyAppBaseTest, TheSingleInstanceLockIsPerDataFolderAndCanBeTakenBeforeInit) {
    platform::SetHeadless(false);
    TempDir otherHome;
    {
        TraceApp first, second, elsewhere;
        EXPECT_TRUE(first.AcquireSingleInstanceLock());
        EXPECT_TRUE(first.AcquireSingleInstanceLock());  // held already
        EXPECT_TRUE(platform::FileExists(Folder() + ".instance.lock"));
        EXPECT_FALSE(second.AcquireSingleInstanceLock());
        setenv("PYX_DATA_HOME", otherHome.Path().c_str(), 1);
        EXPECT_TRUE(elsewhere.AcquireSingleInstanceLock());
        setenv("PYX_DATA_HOME", mHome.Path().c_str(), 1);
        setenv("PYX_SINGLE_INSTANCE", "0", 1);
        EXPECT_TRUE(second.AcquireSingleInstanceLock());  // switched off
        unsetenv("PYX_SINGLE_INSTANCE");
    }
    TraceApp later;  // the lock went with its holder
    EXPECT_TRUE(later.AcquireSingleInstanceLock());
    platform::SetHeadless(true);
    TraceApp headless, headless2;  // headless runs never use it
    EXPECT_TRUE(headless.AcquireSingleInstanceLock());
    EXPECT_TRUE(headless2.AcquireSingleInstanceLock());
}

// An unwritable data home used to be reported as "No such file or
// directory" by the writes that failed after it.
TEST_F(SexyAppBaseTest, ADataFolderThatCannotBeMadeIsReportedOnceWithItsCause) {
    TempDir scratch;
    for (const auto& c : testing_support::UnmakeableFolders(scratch)) {
        SCOPED_TRACE(c.name);
        setenv("PYX_DATA_HOME", c.path.c_str(), 1);
        testing::internal::CaptureStderr();
        {
            TraceApp app;
            app.Init();
            app.SetMusicVolume(0.5);
            app.SetSfxVolume(0.5);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string line = "platform: the data folder \"" + c.path + "/Test Co/Test Game/\" cannot be made: " +
                                 c.reason + "\n";
        const size_t at = err.find(line);
        EXPECT_NE(at, std::string::npos) << err;
        if (at != std::string::npos) {
            EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "said once";
        }
    }
}

// ---------------------------------------------------------------- focus

TEST_F(SexyAppBaseTest, FocusLossReleasesButtonsClearsKeysThenCallsTheHook) {
    TraceApp app;
    std::vector<std::string> log;
    RecordingWidget widget("w", &log);
    bool keysClearedAtHook = false;
    size_t logSizeAtHook = 0;
    app.onInit = [&](TraceApp& a) {
        a.mWidgetManager->AddWidget(&widget);
        a.mWidgetManager->SetFocus(&widget);
    };
    app.onLostFocus = [&](TraceApp& a) {
        keysClearedAtHook = !a.mWidgetManager->mKeyDown[65];
        logSizeAtHook = log.size();
    };
    app.Init();
    app.WaitForLoadingThread();
    app.QueueEvent(Key(SDLK_a, SDL_SCANCODE_A));
    app.QueueEvent(Button(true, SDL_BUTTON_MIDDLE, 30, 40));
    app.StepTicks(1);
    ASSERT_TRUE(app.mWidgetManager->mKeyDown[65]);
    EXPECT_TRUE(app.mActive);
    log.clear();

    app.QueueEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    app.QueueEvent(Window(SDL_WINDOWEVENT_MINIMIZED));  // the same loss: nothing more
    app.StepTicks(1);
    EXPECT_FALSE(app.mActive);
    EXPECT_TRUE(keysClearedAtHook);
    EXPECT_EQ(InputCalls(log), std::vector<std::string>{"w:up 30 40 2 1"});
    EXPECT_EQ(logSizeAtHook, 1u);  // the release came before the hook
    EXPECT_EQ(app.trace, (std::vector<std::string>{"init", "loaded", "lostfocus"}));

    app.QueueEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    app.StepTicks(1);
    EXPECT_TRUE(app.mActive);
    EXPECT_EQ(app.trace.back(), "gotfocus");

    // A headless minimise is recorded and loses the focus.
    app.MinimizeWindow();
    EXPECT_EQ(app.GetMinimizeRequests(), 1);
    app.StepTicks(1);
    EXPECT_FALSE(app.mActive);
    EXPECT_EQ(app.trace.back(), "lostfocus");
    app.mWidgetManager->RemoveWidget(&widget);
}

// ---------------------------------------------------------------- cursors and debug keys

TEST_F(SexyAppBaseTest, HeadlessCursorNumberIsRecordedAndUnknownNumbersActAsNormal) {
    const std::pair<int, int> cases[] = {{1, 1},  {2, 2},  {3, 3},   {11, 11},  {0, 0},   {3, 3},
                                         {4, 0},  {10, 0}, {12, 0},  {-1, 0},   {255, 0}, {11, 11}};
    TraceApp app;
    EXPECT_EQ(app.GetCursor(), 0);
    app.SetCursor(11);  // before Init, as the game does at start-up
    EXPECT_EQ(app.GetCursor(), 11);
    app.Init();
    for (const auto& [in, out] : cases) {
        app.SetCursor(in);
        EXPECT_EQ(app.GetCursor(), out) << in;
    }
}

TEST_F(SexyAppBaseTest, CursorImageMayBeFreedAfterItIsSet) {
    TraceApp app;
    app.Init();
    for (int slot = -1; slot <= 4; ++slot) {
        auto img = std::make_unique<Sexy::MemoryImage>(16, 16);
        app.SetCursorImage(slot, img.get());
    }  // each image freed at once, as freeing group "Init" does
    app.SetCursorImage(0, nullptr);
    app.EnableCustomCursors(true);
    for (int n : {0, 1, 2, 3, 11}) app.SetCursor(n);
    app.mCustomCursorsEnabled = false;  // a script write
    app.StepTicks(1);
    EXPECT_EQ(app.GetCursor(), 11);
}

TEST_F(SexyAppBaseTest, F3TogglesTheFpsOverlayOnlyWithDebugKeys) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        TraceApp app;
        app.mDebugKeysEnabled = debug;
        std::vector<std::string> log;
        RecordingWidget widget("w", &log);
        app.onInit = [&](TraceApp& a) {
            a.mWidgetManager->AddWidget(&widget);
            a.mWidgetManager->SetFocus(&widget);
        };
        app.Init();
        app.QueueEvent(Key(SDLK_F3, SDL_SCANCODE_F3));
        app.StepTicks(1);
        EXPECT_EQ(app.IsFpsOverlayShown(), debug);
        const bool widgetGotF3 = std::find(log.begin(), log.end(), "w:keydown 114") != log.end();
        EXPECT_EQ(widgetGotF3, !debug);
        const uint32_t* bits = app.GetScreenImage()->GetBits();
        const int w = app.GetScreenImage()->GetWidth();
        if (debug) {
            // "0" in the box at the top left: black ground, white strokes.
            EXPECT_EQ(bits[4 * w + 4], 0xFF000000u);
            EXPECT_EQ(bits[6 * w + 8], 0xFFFFFFFFu);
            app.DebugKey(114);
            EXPECT_FALSE(app.IsFpsOverlayShown());
        } else {
            EXPECT_FALSE(app.DebugKey(114));
        }
        app.mWidgetManager->RemoveWidget(&widget);
    }
}

// ---------------------------------------------------------------- headless run controls

TEST_F(SexyAppBaseTest, StepLimitShutsTheRunDown) {
    setenv("PYX_STEP_LIMIT", "25", 1);
    TraceApp app;
    app.Init();
    app.Start();
    EXPECT_EQ(app.updates, 25);
    EXPECT_EQ(app.GetTicksRun(), 25u);
}

TEST_F(SexyAppBaseTest, ScriptedInputReachesTheWidgetsAtItsTicks) {
    const std::string script = mHome.Write("input.txt",
                                           "0 move 100 100\n"
                                           "1 down 100 100 0\n"
                                           "2 move 150 120\n"
                                           "3 up 900 700 0\n"
                                           "4 key 65\n"
                                           "5 keyup 65\n"
                                           "6 text ж a€😀\n"
                                           "7 wheel 2\n"
                                           "8 bogus 1\n"
                                           "8 focus 0\n"
                                           "9 focus 1\n"
                                           "10 quit\n");
    setenv("PYX_SCRIPT", script.c_str(), 1);
    TraceApp app;
    std::vector<std::string> log;
    RecordingWidget widget("w", &log);
    std::vector<std::pair<uint64_t, std::string>> timed;
    widget.onCall = [&](RecordingWidget*, const std::string& call) {
        if (call != "update" && call.rfind("updatef", 0) != 0 && call != "draw")
            timed.emplace_back(app.GetTicksRun(), call);
    };
    app.onInit = [&](TraceApp& a) {
        a.mWidgetManager->AddWidget(&widget);
        a.mWidgetManager->SetFocus(&widget);
    };
    testing::internal::CaptureStderr();
    app.Init();
    app.Start();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("platform: " + script + ":9: unknown verb \"bogus\""), std::string::npos) << err;

    // Each event arrives at the start of its tick (the count of ticks begun).
    const std::vector<std::pair<uint64_t, std::string>> expected = {
        {1, "move 100 100"}, {2, "down 100 100 0 1"}, {3, "drag 150 120"}, {4, "up 900 700 0 1"},
        {5, "keydown 65"},   {6, "keyup 65"},         {7, "char 230"},     {7, "char 32"},
        {7, "char 97"},      {7, "char 136"},         {8, "wheel 2"},
    };
    std::vector<std::pair<uint64_t, std::string>> input;
    for (const auto& t : timed)
        if (t.second != "enter" && t.second != "leave" && t.second != "gotfocus") input.push_back(t);
    EXPECT_EQ(input, expected);
    EXPECT_EQ(app.trace, (std::vector<std::string>{"init", "loaded", "lostfocus", "gotfocus"}));
    EXPECT_EQ(app.GetTicksRun(), 11u);
    app.mWidgetManager->RemoveWidget(&widget);
}

// The harness drives the run from outside the application: a driver set
// before Init takes the place of the PYX_SCRIPT player.
TEST_F(SexyAppBaseTest, AHeadlessDriverSeesEveryTickBeforeItsUpdateAndEveryFrame) {
    struct Driver : platform::HeadlessDriver {
        std::vector<std::string>* log;
        void TickStarts(Sexy::SexyAppBase&, uint64_t tick) override { log->push_back("tick " + std::to_string(tick)); }
        void FrameDrawn(Sexy::SexyAppBase& app) override {
            log->push_back(app.GetScreenImage() ? "frame" : "frame without a screen");
        }
    };
    const std::string script = mHome.Write("ignored.txt", "0 quit\n");
    setenv("PYX_SCRIPT", script.c_str(), 1);
    std::vector<std::string> log;
    TraceApp app;
    auto driver = std::make_unique<Driver>();
    driver->log = &log;
    app.SetHeadlessDriver(std::move(driver));
    app.onUpdate = [&](TraceApp&) { log.push_back("update"); };
    app.Init();
    EXPECT_NE(app.GetWindowId(), 0u);
    app.StepTicks(2);
    EXPECT_EQ(log, (std::vector<std::string>{"tick 0", "update", "frame", "tick 1", "update", "frame"}));
    EXPECT_FALSE(app.mShutdown);  // the script's quit was not played
}

TEST_F(SexyAppBaseTest, WriteScreenPngReportsFailure) {
    TraceApp before;
    EXPECT_FALSE(before.WriteScreenPng(mHome.Path() + "/none.png"));  // no screen yet
    TraceApp app;
    app.Init();
    app.StepTicks(1);
    EXPECT_FALSE(app.WriteScreenPng(mHome.Path() + "/missing/folder/x.png"));
    EXPECT_TRUE(app.WriteScreenPng(mHome.Path() + "/ok.png"));
}

// ---------------------------------------------------------------- boxes

TEST_F(SexyAppBaseTest, MsgBoxAndNonFatalResourceError) {
    TraceApp app;
    app.MsgBox("before the window", "Message");  // works before Init
    app.Init();
    app.mResourceManager->ParseResourcesFile(mHome.Path() + "/none.xml");
    const std::string errorText = app.mResourceManager->GetErrorText();
    ASSERT_FALSE(errorText.empty());
    app.ShowResourceError(false);
    const auto log = platform::GetMessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].caption, "Message");
    EXPECT_EQ(log[0].text, "before the window");
    EXPECT_EQ(log[1].caption, "Resource Error");
    EXPECT_EQ(log[1].text, errorText);
}

TEST_F(SexyAppBaseTest, FatalResourceErrorExitsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TraceApp app;
            app.Init();
            app.mResourceManager->ParseResourcesFile("no such manifest.xml");
            app.ShowResourceError(true);
        },
        testing::ExitedWithCode(1), "message box: Resource Error: .*no such manifest");
}

TEST_F(SexyAppBaseTest, HeadlessBoxesFromTheLoadingThreadNeverBlock) {
    TraceApp app;
    app.onLoad = [](TraceApp& a) {
        a.WaitLoadingTick();
        a.MsgBox("from the loader", "Error");
        a.ShowResourceError(false);
    };
    app.onUpdate = [](TraceApp& a) {
        if (a.updates == 5) a.Shutdown();
    };
    app.Init();
    app.Start();
    const auto log = platform::GetMessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "from the loader");
    EXPECT_EQ(log[1].caption, "Resource Error");
}

// The real loop (not headless, real clock, dummy video): a box raised on the
// loading thread while the loop runs, and another while the main thread joins
// it, are both shown by the main thread. A deadlock fails after 5 s.
TEST_F(SexyAppBaseTest, WorkerBoxesDuringTheLoopAndTheJoinDoNotDeadlock) {
    std::mutex mutex;
    std::vector<std::string> shown;
    std::vector<std::thread::id> shownOn;
    platform::SetHeadless(false);
    platform::SetMessageBoxDisplay([&](const std::string& caption, const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        shown.push_back(caption + ": " + text);
        shownOn.push_back(std::this_thread::get_id());
    });
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(doneMutex);
        if (!doneCv.wait_for(lock, std::chrono::seconds(5), [&] { return finished; })) {
            std::fprintf(stderr, "deadlock: the boxes were not served within 5 s\n");
            std::abort();
        }
    });
    {
        TraceApp app;
        app.onLoad = [](TraceApp& a) {
            a.MsgBox("while looping", "Resource Error");
            while (!a.mShutdown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            a.MsgBox("while joining", "Error");
        };
        app.onUpdate = [&](TraceApp& a) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!shown.empty()) a.Shutdown();
        };
        app.Init();
        app.Start();
    }
    {
        std::lock_guard<std::mutex> lock(doneMutex);
        finished = true;
    }
    doneCv.notify_all();
    watchdog.join();
    platform::SetMessageBoxDisplay(nullptr);
    platform::SetHeadless(true);

    EXPECT_EQ(shown, (std::vector<std::string>{"Resource Error: while looping", "Error: while joining"}));
    for (const std::thread::id& id : shownOn) EXPECT_EQ(id, std::this_thread::get_id());
}

}  // namespace
