// pluto.persist / pluto.unpersist of a graph of about one and three million
// objects (tables, strings, numbers, closures sharing upvalues), in bytes,
// objects per second and time per object ("per_object", which should not
// grow with the graph), beside two baselines measured in the same run: a
// plain deep copy of the same graph through the C API, and Lua's own
// string.dump and binary load of a chunk holding equivalent data.

#include "framework/lua/LuaPersistence.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

// Six objects per node: the node table, its name, its two closures, the
// upvalue they share and the number it holds. The benchmarks' argument is
// the node count.
const int kMillionObjects = 166667;
const int kThreeMillionObjects = 500000;

double Objects(const benchmark::State& state) { return 6.0 * (double)state.range(0); }

const char* const kBuild = R"lua(
    local n = ...
    local nodes = {}
    for i = 1, n do
        local v = i
        nodes[i] = {name = "node" .. i, get = function() return v end,
                    set = function(x) v = x end}
    end
    return nodes
)lua";

class Fixture {
public:
    explicit Fixture(int count) : nodes(count) {
        L = luaL_newstate();
        luaL_openlibs(L);
        luaopen_pluto(L);
        lua_pop(L, 1);
        Check(luaL_loadstring(L, kBuild));
        lua_pushinteger(L, nodes);
        Check(lua_pcall(L, 1, 1, 0));
        graph = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_newtable(L);
        perms = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pushcfunction(L, pluto_persist);
        Push(perms);
        Push(graph);
        Check(lua_pcall(L, 2, 1, 0));
        size_t n;
        const char* s = lua_tolstring(L, -1, &n);
        stream.assign(s, n);
        lua_pop(L, 1);
    }
    ~Fixture() { lua_close(L); }
    void Push(int ref) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }
    void Check(int rc) const {
        if (rc != LUA_OK) {
            fprintf(stderr, "%s\n", lua_tostring(L, -1));
            abort();
        }
    }
    int nodes;
    lua_State* L;
    int graph, perms;
    int dumpChunk = LUA_NOREF;  // see DumpChunk
    std::string stream;
};

// One fixture per graph size, the last one only: two large graphs at once
// would only cost memory.
Fixture& Shared(const benchmark::State& state) {
    static std::unique_ptr<Fixture> f;
    const int nodes = (int)state.range(0);
    if (!f || f->nodes != nodes) {
        f.reset();
        f.reset(new Fixture(nodes));
    }
    return *f;
}

void ReportObjects(benchmark::State& state) {
    state.counters["objects/s"] =
        benchmark::Counter(Objects(state) * (double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["per_object"] = benchmark::Counter(
        Objects(state) * (double)state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Report(benchmark::State& state, double bytes) {
    state.SetBytesProcessed((int64_t)(bytes * (double)state.iterations()));
    ReportObjects(state);
    state.counters["MB"] = bytes / 1e6;
}

void BM_Persist(benchmark::State& state) {
    Fixture& f = Shared(state);
    lua_State* L = f.L;
    for (auto _ : state) {
        lua_pushcfunction(L, pluto_persist);
        f.Push(f.perms);
        f.Push(f.graph);
        f.Check(lua_pcall(L, 2, 1, 0));
        lua_pop(L, 1);
    }
    Report(state, (double)f.stream.size());
}

void BM_Unpersist(benchmark::State& state) {
    Fixture& f = Shared(state);
    lua_State* L = f.L;
    lua_pushlstring(L, f.stream.data(), f.stream.size());
    const int data = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_pushcfunction(L, pluto_unpersist);
        f.Push(f.perms);
        f.Push(data);
        f.Check(lua_pcall(L, 2, 1, 0));
        lua_pop(L, 1);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, data);
    Report(state, (double)f.stream.size());
}

// Baseline: copies tables, keeps every other value; the memo table keeps
// shared tables shared.
void CopyValue(lua_State* L, int memo) {
    if (!lua_istable(L, -1)) return;
    lua_pushvalue(L, -1);
    lua_rawget(L, memo);
    if (!lua_isnil(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    const int src = lua_gettop(L);
    lua_newtable(L);
    const int dst = src + 1;
    lua_pushvalue(L, src);
    lua_pushvalue(L, dst);
    lua_rawset(L, memo);
    lua_pushnil(L);
    while (lua_next(L, src)) {
        lua_pushvalue(L, -2);
        CopyValue(L, memo);
        lua_insert(L, -2);
        CopyValue(L, memo);
        lua_rawset(L, dst);
    }
    lua_remove(L, src);
}

void BM_BaselineDeepCopy(benchmark::State& state) {
    Fixture& f = Shared(state);
    lua_State* L = f.L;
    for (auto _ : state) {
        lua_newtable(L);
        const int memo = lua_gettop(L);
        f.Push(f.graph);
        CopyValue(L, memo);
        lua_pop(L, 2);
    }
    ReportObjects(state);
}

// Baseline: a chunk whose constants hold the same names and numbers.
// Made once per fixture: a function returning such a table.
int DumpChunk(Fixture& f) {
    if (f.dumpChunk == LUA_NOREF) {
        lua_State* L = f.L;
        std::string src = "return function() return {";
        for (int i = 1; i <= f.nodes; i++) src += "{name = \"node" + std::to_string(i) + "\", v = " + std::to_string(i) + "},";
        src += "} end";
        f.Check(luaL_loadbuffer(L, src.data(), src.size(), "=data"));
        f.Check(lua_pcall(L, 0, 1, 0));
        f.dumpChunk = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    return f.dumpChunk;
}

int Writer(lua_State*, const void* p, size_t n, void* ud) {
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
    return 0;
}

std::string Dump(lua_State* L, int fn) {
    std::string out;
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
    lua_dump(L, Writer, &out);
    lua_pop(L, 1);
    return out;
}

void BM_BaselineStringDump(benchmark::State& state) {
    Fixture& f = Shared(state);
    const int fn = DumpChunk(f);
    size_t bytes = 0;
    for (auto _ : state) bytes = Dump(f.L, fn).size();
    state.SetBytesProcessed((int64_t)bytes * state.iterations());
    state.counters["MB"] = (double)bytes / 1e6;
}

void BM_BaselineLoadBinary(benchmark::State& state) {
    Fixture& f = Shared(state);
    const std::string chunk = Dump(f.L, DumpChunk(f));
    for (auto _ : state) {
        f.Check(luaL_loadbufferx(f.L, chunk.data(), chunk.size(), "=data", "b"));
        lua_pop(f.L, 1);
    }
    state.SetBytesProcessed((int64_t)chunk.size() * state.iterations());
    state.counters["MB"] = (double)chunk.size() / 1e6;
}

#define PERSIST_BENCHMARK(fn)                                                                  \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Arg(kMillionObjects)->Arg( \
        kThreeMillionObjects)

PERSIST_BENCHMARK(BM_Persist);
PERSIST_BENCHMARK(BM_Unpersist);
PERSIST_BENCHMARK(BM_BaselineDeepCopy);
PERSIST_BENCHMARK(BM_BaselineStringDump);
PERSIST_BENCHMARK(BM_BaselineLoadBinary);

}  // namespace

BENCHMARK_MAIN();
