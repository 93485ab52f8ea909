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

#include "bench/SideBySide.h"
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

}  // namespace

int main(int argc, char** argv) {
    return bench_support::RunSideBySide(argc, argv, "BM_CLuaCall", "CLua::Call ns", "BM_RawPcall",
                                        "lua_pcall ns");
}
