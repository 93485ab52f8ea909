// A game save and its load through the application (CApplication::SaveGame
// and LoadGame on the shipped game, headless): a current state of 2,000
// widgets under the root agent and a script state of 200,000 Lua objects in
// the ".lua" companion. Beside each, the sum of its parts done alone in the
// same run: the tree's archive to (from) memory, the script state's
// persistence to (from) memory, and one write, flush and rename (one read)
// of the same bytes. The ratio is the price of the container, the checks and
// the second file (target: at most 1.2 each way). The counters give the
// save's size.
#include <benchmark/benchmark.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "ShippedGame.h"
#include "SideBySide.h"
#include "framework/gui/CButtonWidget.h"
#include "framework/gui/CCheckboxWidget.h"
#include "framework/gui/CImageWidget.h"
#include "framework/gui/CLabelWidget.h"
#include "framework/gui/CSexyWidgetAgent.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuaPersistence.h"
#include "game/app/CAppState.h"
#include "game/app/CApplication.h"
#include "platform/Headless.h"

namespace {

const int kWidgets = 2000;
// Four objects an entry: its table, its string, the inner table, its number.
const int kLuaEntries = 50000;
const char* const kSaveName = "saves\\bench";

const char* const kScripts = R"lua(
function lua_save(path)
  local file = assert(io.open(path, "wb"))
  file:write(pluto.persist({}, script_state))
  assert(file:close())
end
function lua_load(path, agent)
  local file = assert(io.open(path, "rb"))
  local data = file:read("*a")
  file:close()
  script_state = pluto.unpersist({}, data)
end
function build_state(n)
  local t = {}
  for i = 1, n do t[i] = { name = "entry" .. i, inner = { i + 0.5 } } end
  return t
end
)lua";

// The shipped game started headless in a data home of its own, loaded, with
// the bench's state current and the scripts' state built.
struct Game {
    Game() {
        app = &bench_support::StartShippedGame("/tmp/pyx-save-bench-XXXXXX", PYX_BENCH_DATA_DIR, mHome);
        if (!app->GetLua().DoString(kScripts) ||
            !app->GetLua().DoString("script_state = build_state(" + std::to_string(kLuaEntries) + ")"))
            std::abort();

        using namespace kv::gui;
        auto state = boost::make_shared<tg::CAppState>(&app->GetLua(), CImage(), "bench", 1);
        // Groups of five: a composition holding a label, an image, a button and a check box.
        for (int i = 0; i < kWidgets / 5; ++i) {
            const std::string n = std::to_string(i);
            auto group = boost::make_shared<CWidgetComposition>("group" + n, 2);
            group->AddWidget(
                boost::make_shared<CLabelWidget>(CFont("FONT_MENU"), "label " + n, 0, "label", 1));
            group->AddWidget(boost::make_shared<CImageWidget>("", "image", 1));
            group->AddWidget(
                boost::make_shared<CButtonWidget>(CImage(), CFont("FONT_MENU"), "b" + n, "button", 1));
            group->AddWidget(
                boost::make_shared<CCheckboxWidget>(CImage(), CFont("FONT_MENU"), "c", "box", 1));
            state->AddWidget(group);
        }
        app->ChangeState(state);
        app->StepTicks(1);
    }
    ~Game() {
        app->Shutdown();
        app->WaitForLoadingThread();
        app->Finish();
        std::filesystem::remove_all(mHome);
    }

    std::string SavePath() const { return app->GetDataFolder() + "saves/bench"; }

    tg::CApplication* app = nullptr;
    std::string mHome;
};

Game& TheGame() {
    static Game game;
    return game;
}

std::string TreeArchive(tg::CApplication& app) {
    std::ostringstream stream(std::ios::binary);
    {
        boost::archive::binary_oarchive ar(stream, 0);
        const unsigned char flag = app.GetArchiveFlag();
        ar << flag << app.GetRootAgent() << app.GetCurrentState();
    }
    return stream.str();
}

std::string Persisted(kv::lua::CLua& lua) {
    lua_State* L = lua.GetState();
    lua_pushcfunction(L, pluto_persist);
    lua_newtable(L);
    lua_getglobal(L, "script_state");
    if (lua_pcall(L, 2, 1, 0) != LUA_OK)
        std::abort();
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    std::string bytes(s, n);
    lua_pop(L, 1);
    return bytes;
}

void BM_SaveGame(benchmark::State& state) {
    Game& game = TheGame();
    for (auto _ : state)
        game.app->SaveGame(kSaveName);
    const double size = static_cast<double>(std::filesystem::file_size(game.SavePath()));
    const double companion = static_cast<double>(std::filesystem::file_size(game.SavePath() + ".lua"));
    state.counters["save_bytes"] = size;
    state.counters["lua_bytes"] = companion;
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveParts(benchmark::State& state) {
    Game& game = TheGame();
    const std::string path = game.SavePath() + ".parts";
    for (auto _ : state) {
        const std::string bytes = TreeArchive(*game.app) + Persisted(game.app->GetLua());
        const std::string temporary = path + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
            state.SkipWithError("the plain write failed");
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveParts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadGame(benchmark::State& state) {
    Game& game = TheGame();
    game.app->SaveGame(kSaveName);
    for (auto _ : state)
        if (!game.app->LoadGame(kSaveName))
            state.SkipWithError("the load failed");
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadParts(benchmark::State& state) {
    Game& game = TheGame();
    const std::string tree = TreeArchive(*game.app);
    const std::string lua = Persisted(game.app->GetLua());
    const std::string path = game.SavePath() + ".parts";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(tree.data(), 1, tree.size(), f);
        std::fwrite(lua.data(), 1, lua.size(), f);
        std::fclose(f);
    }
    lua_State* L = game.app->GetLua().GetState();
    for (auto _ : state) {
        std::string bytes(tree.size() + lua.size(), '\0');
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::read(fd, &bytes[0], bytes.size()) != static_cast<ssize_t>(bytes.size()))
            state.SkipWithError("the plain read failed");
        ::close(fd);
        unsigned char flag = 0;
        boost::shared_ptr<kv::gui::CSexyWidgetAgent> root;
        boost::shared_ptr<tg::CAppState> current;
        {
            std::istringstream stream(bytes.substr(0, tree.size()), std::ios::binary);
            boost::archive::binary_iarchive ar(stream, 0);
            ar >> flag >> root >> current;
        }
        lua_pushcfunction(L, pluto_unpersist);
        lua_newtable(L);
        lua_pushlstring(L, bytes.data() + tree.size(), lua.size());
        if (lua_pcall(L, 2, 1, 0) != LUA_OK)
            std::abort();
        lua_setglobal(L, "parts_state");
        benchmark::DoNotOptimize(root);
    }
    lua_pushnil(L);
    lua_setglobal(L, "parts_state");
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadParts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench_support::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%16s %16s %16s %8s\n", "", "game ms", "parts ms", "ratio");
    for (const auto& pair :
         {std::make_pair("BM_SaveGame", "BM_SaveParts"), std::make_pair("BM_LoadGame", "BM_LoadParts")}) {
        for (const std::string& variant : reporter.Variants(pair.first)) {
            const double a = reporter.Median(pair.first, variant) / 1e6;
            const double b = reporter.Median(pair.second, variant) / 1e6;
            std::printf("%16s %16.3f %16.3f %8.3f\n", pair.first, a, b, b > 0 ? a / b : 0.0);
        }
    }
    benchmark::Shutdown();
    return 0;
}
