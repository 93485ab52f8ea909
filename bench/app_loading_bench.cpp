// Loading the game's "General" group one resource at a time on a loading
// thread while the main thread draws the game's own loading screen at the
// loop's 60 Hz (the template state of data/templates/menu.xml, its Lua update
// handler reading the progress), next to the same group loaded by the
// resource manager alone on one thread. The ratio is the price of the loading
// screen; the counters give the screen's worst frame rate while it loads
// (target: the load at most 1.15 times slower, the screen at 30 fps or more).
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "SideBySide.h"
#include "framework/gui/CLoader.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/gui/CWidgetCreatorRegistry.h"
#include "framework/gui/ResourceManagerPointer.h"
#include "framework/lua/CLua.h"
#include "game/app/GameLuaApi.h"
#include "game/board/CMainMenu.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/MemoryImage.h"
#include "platform/ResourceManager.h"
#include "platform/SexyAppBase.h"
#include "platform/WidgetManager.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kManifest = "properties\\resources.xml";
const char* const kGroup = "General";
constexpr double kFrameMs = 1000.0 / 60.0;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The application base for SDL, fonts and the widget manager, the loading
// screen's own resources, and the screen itself under a root agent.
struct LoadingScreen {
    LoadingScreen() {
        if (chdir(PYX_BENCH_DATA_DIR) != 0)
            std::abort();
        platform::SetHeadless(true);  // no window; the bench keeps its own time
        app.Init();
        Sexy::ResourceManager& res = *app.mResourceManager;
        if (!res.ParseResourcesFile(kManifest) || !res.LoadResources("Init") || !res.LoadResources("MainMenu")) {
            std::fprintf(stderr, "%s\n", res.GetErrorText().c_str());
            std::abort();
        }
        kv::gui::g_ResourceManager = &res;
        kv::gui::RegisterStandardWidgetCreators();
        tg::RegisterLuaBindings(machine);
        loader.LoadFile("templates\\menu.xml");
        agent = boost::make_shared<kv::gui::CSexyWidgetAgent>(app.mWidgetManager);
        screen = boost::make_shared<tg::CMainMenu>(loader.GetTemplate("loading_screen"), &machine);
        agent->AddWidget(screen);
        // The game's loading script, with the application's progress read from
        // a global that the bench sets before each frame.
        machine.LoadScript("scripts\\loading.lua");
        machine.DoString("application = { GetLoadingThreadProgress = function(self) return bench_progress end } "
                         "function show_state(name) return bench_screen end "
                         "function keep_screen(screen) bench_screen = screen end bench_progress = 0");
        kv::lua::CLua::Call(machine, "keep_screen", static_cast<kv::gui::CLuaWindow*>(screen.get()));
        kv::lua::CLua::Call(machine, "init_loading");
    }
    ~LoadingScreen() {
        agent->ClearWidgets();
        agent->ClearWidgetManager();
        kv::gui::g_ResourceManager = nullptr;
    }

    // One frame as the loop makes it: a tick (the update handler resizes the
    // bar), then the drawing of the whole manager.
    void Frame(double progress) {
        lua_State* L = machine.GetState();
        lua_pushnumber(L, progress);
        lua_setglobal(L, "bench_progress");
        app.mWidgetManager->UpdateFrame();
        Sexy::Graphics g(&screenImage);
        app.mWidgetManager->DrawScreen(&g);
    }

    Sexy::SexyAppBase app;
    kv::lua::CLua machine{"loading bench"};
    kv::gui::CLoader loader{false};
    boost::shared_ptr<kv::gui::CSexyWidgetAgent> agent;
    boost::shared_ptr<tg::CMainMenu> screen;
    Sexy::MemoryImage screenImage{800, 600};
};

LoadingScreen& Screen() {
    static LoadingScreen screen;
    return screen;
}

std::unique_ptr<Sexy::ResourceManager> FreshManager() {
    auto res = std::make_unique<Sexy::ResourceManager>();
    if (!res->ParseResourcesFile(kManifest))
        std::abort();
    return res;
}

void BM_GeneralBehindLoadingScreen(benchmark::State& state) {
    LoadingScreen& screen = Screen();
    double worstGapMs = 0;
    int frames = 0;
    for (auto _ : state) {
        std::unique_ptr<Sexy::ResourceManager> res = FreshManager();
        const int total = res->GetNumResources(kGroup);
        std::atomic<int> done{0};
        std::atomic<bool> ended{false};
        Clock::time_point finished;
        const Clock::time_point start = Clock::now();
        // The load's time is the thread's own: from its start to its last
        // resource, whatever frame the main thread is in when it ends.
        std::mutex endMutex;
        std::condition_variable endCv;
        std::thread loading([&] {
            res->StartLoadResources(kGroup);
            while (res->LoadNextResource())
                ++done;
            finished = Clock::now();
            {
                std::lock_guard<std::mutex> lock(endMutex);
                ended = true;
            }
            endCv.notify_all();
        });
        Clock::time_point lastFrame = start;
        Clock::time_point nextFrame = start;
        while (!ended) {
            screen.Frame(total > 0 ? static_cast<double>(done) / total : 0.0);
            const Clock::time_point now = Clock::now();
            worstGapMs = std::max(worstGapMs, Ms(now - lastFrame));
            lastFrame = now;
            ++frames;
            nextFrame += std::chrono::microseconds(static_cast<int>(kFrameMs * 1000));
            if (nextFrame < now)
                nextFrame = now;
            // Sleeps until the next frame is due, or loading has ended.
            std::unique_lock<std::mutex> lock(endMutex);
            endCv.wait_until(lock, nextFrame, [&] { return ended.load(); });
        }
        loading.join();
        state.SetIterationTime(std::chrono::duration<double>(finished - start).count());
        if (!res->IsGroupLoaded(kGroup))
            state.SkipWithError(res->GetErrorText().c_str());
    }
    state.counters["worst_fps"] = worstGapMs > 0 ? 1000.0 / worstGapMs : 0;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_GeneralBehindLoadingScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same group loaded by the resource manager alone, in one call, on a
// thread of its own that nothing else competes with: the time a loading
// thread takes when nobody draws. (A thread started for the load runs
// colder than the benchmark's long-running main thread, which the next
// benchmark shows; the side-by-side ratio leaves that out.)
void BM_GeneralAlone(benchmark::State& state) {
    Screen();  // the same process state (SDL, fonts) as the other side
    for (auto _ : state) {
        std::unique_ptr<Sexy::ResourceManager> res = FreshManager();
        bool loaded = false;
        Clock::time_point finished;
        const Clock::time_point start = Clock::now();
        std::thread loading([&] {
            loaded = res->LoadResources(kGroup);
            finished = Clock::now();
        });
        loading.join();
        state.SetIterationTime(std::chrono::duration<double>(finished - start).count());
        if (!loaded)
            state.SkipWithError(res->GetErrorText().c_str());
    }
}
BENCHMARK(BM_GeneralAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// For reference: the same call on the main thread.
void BM_GeneralAloneOnTheMainThread(benchmark::State& state) {
    Screen();
    for (auto _ : state) {
        std::unique_ptr<Sexy::ResourceManager> res = FreshManager();
        const Clock::time_point start = Clock::now();
        if (!res->LoadResources(kGroup))
            state.SkipWithError(res->GetErrorText().c_str());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_GeneralAloneOnTheMainThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return bench_support::RunSideBySide(argc, argv, "BM_GeneralBehindLoadingScreen", "behind screen ms",
                                        "BM_GeneralAlone", "alone ms");
}
