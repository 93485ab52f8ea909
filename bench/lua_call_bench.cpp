// A call of a global Lua function with three arguments (a widget, a number,
// a string) through CLua::Call, next to a raw lua_pcall of the same function
// with the same values pushed by hand (the widget through luabind's object
// conversion). What CLua::Call adds is the protected global lookup, its
// exception guard and luabind's argument conversion. A closing table gives
// each side's median time per call and their ratio.
#include <benchmark/benchmark.h>

#include <luabind/luabind.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/gui/CBaseWidget.h"
#include "framework/gui/ToolkitLuaApi.h"
#include "framework/lua/CLua.h"

namespace {

using kv::gui::CBaseWidget;
using kv::lua::CLua;

// Touches every argument, so neither side can skip a conversion.
const char kScript[] =
    "calls = 0\n"
    "function OnEvent(widget, dt, name)\n"
    "  if widget ~= nil and dt > 0 and #name > 0 then calls = calls + 1 end\n"
    "end\n";

struct Machine {
    Machine() : lua(), widget("bench_widget", 1) {
        kv::gui::RegisterToolkitLuaBindings(lua);
        lua.EnsureBound();
        if (!lua.DoString(kScript))
            std::fprintf(stderr, "script failed\n");
    }
    CLua lua;
    CBaseWidget widget;
};

Machine& TheMachine() {
    static Machine m;
    return m;
}

const std::string kFunction = "OnEvent";
const std::string kEventName = "update";

void BM_CLuaCall(benchmark::State& state) {
    Machine& m = TheMachine();
    CBaseWidget* widget = &m.widget;
    const float dt = 0.016f;
    for (auto _ : state)
        CLua::Call(m.lua, kFunction, widget, dt, kEventName);
    if (lua_gettop(m.lua.GetState()) != 0)
        state.SkipWithError("stack not balanced");
}
BENCHMARK(BM_CLuaCall);

void BM_RawPcall(benchmark::State& state) {
    Machine& m = TheMachine();
    lua_State* L = m.lua.GetState();
    CBaseWidget* widget = &m.widget;
    const float dt = 0.016f;
    for (auto _ : state) {
        lua_getglobal(L, kFunction.c_str());
        luabind::push(L, widget);
        lua_pushnumber(L, dt);
        lua_pushlstring(L, kEventName.data(), kEventName.size());
        if (lua_pcall(L, 3, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
    }
}
BENCHMARK(BM_RawPcall);

// Per benchmark: the time per call of each repetition (or their median).
std::map<std::string, std::vector<double>>& Results() {
    static std::map<std::string, std::vector<double>> r;
    return r;
}

class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With aggregates only, the repetitions arrive as their median.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                Results()[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
    }
};

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double call = Median(Results()["BM_CLuaCall"]);
    const double raw = Median(Results()["BM_RawPcall"]);
    std::printf("\n%16s %16s %8s\n", "CLua::Call ns", "lua_pcall ns", "ratio");
    std::printf("%16.1f %16.1f %8.3f\n", call, raw, raw > 0 ? call / raw : 0.0);
    benchmark::Shutdown();
    return 0;
}
