// Collections in the middle of persist and unpersist must never free or
// corrupt what is being written or built: the same round trip runs with the
// collector as eager as Lua allows, in both of its modes, and with a full
// collection forced at every allocation that grows memory.

#include "PersistenceGcProbe.h"
#include "PersistenceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace persistence_test {
namespace {

// Fails every other growing allocation while the collector runs; Lua then
// collects everything (an emergency collection) and retries, which succeeds.
struct CollectingAllocator {
    lua_State* L = nullptr;  // armed once the state exists
    bool failNext = true;
    long collections = 0;
};

void* CollectingAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    CollectingAllocator* a = static_cast<CollectingAllocator*>(ud);
    if (nsize == 0) {
        free(ptr);
        return nullptr;
    }
    const size_t old = ptr ? osize : 0;
    if (a->L != nullptr && nsize > old && CollectorRunning(a->L)) {
        a->failNext = !a->failNext;
        if (!a->failNext) {
            a->collections++;
            return nullptr;
        }
    }
    return realloc(ptr, nsize);
}

// Builds a graph with a suspended coroutine (open upvalue, a special object
// on its stack whose "__persist" collects while the coroutine is written),
// shared upvalues, a long list and a long string; persists it; reads it
// twice and drives both copies.
const char* const kScenario = R"lua(
    local shared = 0
    local function inc() shared = shared + 1 return shared end
    local special = setmetatable({n = 3}, {__persist = function(o)
        collectgarbage()
        local n = o.n
        return function()
            collectgarbage()
            local t = {}
            for i = 1, n do t[i] = {i, ("v"):rep(i)} end
            return t
        end
    end})
    local co = coroutine.create(function(a)
        local keep = special
        local acc = a
        local add = function(d) acc = acc + d return acc end
        local t = {}
        for i = 1, 4 do
            t[i] = {i, tostring(i):rep(20)}
            acc = acc + coroutine.yield(add(i), #t, #keep)
        end
        return acc, inc()
    end)
    coroutine.resume(co, 10)
    coroutine.resume(co, 1)
    local list = {}
    for i = 1, 600 do list[i] = {i, "s" .. i, function() return i + shared end} end
    list.self = list
    local data = pluto.persist(perms_out, {inc = inc, co = co, special = special, list = list,
                                           big = ("x"):rep(5000)})
    local out = {}
    for copy = 1, 2 do
        local r = pluto.unpersist(perms_in, data)
        collectgarbage()
        out[#out + 1] = drive(r.co, {5, 6, 7, 8})
        out[#out + 1] = table.concat({r.inc(), #r.special, r.special[3][2], r.list[250][3](),
                                      tostring(r.list.self == r.list), #r.big}, " ")
    end
    return table.concat(out, "\n")
)lua";

struct GcMode {
    const char* name;
    const char* setup;
    bool collectAtEveryAllocation;
};

const GcMode kModes[] = {
    {"incremental, as eager as Lua allows",
     "collectgarbage('incremental') collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000000)", false},
    {"generational", "collectgarbage('generational') collectgarbage('setpause', 0)", false},
    {"collection at every growing allocation", "", true},
    {"collection at every growing allocation, generational", "collectgarbage('generational')", true},
};

std::string RunScenario(LuaState& s, const char* setup) {
    EXPECT_EQ("", s.Run(kPrelude));
    EXPECT_EQ("", s.Run(setup));
    return s.RunString(kScenario);
}

TEST(PersistenceGc, RoundTripSurvivesCollectionsAtEveryStep) {
    LuaState plain;
    const std::string want = RunScenario(plain, "");
    ASSERT_NE(std::string::npos, want.find("dead")) << want;
    for (const GcMode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        CollectingAllocator alloc;
        {
            LuaState s(CollectingAlloc, &alloc);
            if (mode.collectAtEveryAllocation) alloc.L = s.get();
            EXPECT_EQ(want, RunScenario(s, mode.setup));
            alloc.L = nullptr;
        }
        if (mode.collectAtEveryAllocation) {
            EXPECT_GT(alloc.collections, 10000);
        }
    }
}

// The same with the stream read in a fresh state under the same pressure.
TEST(PersistenceGc, FreshStateReadsUnderCollectionAtEveryAllocation) {
    LuaState source;
    ASSERT_EQ("", source.Run(kPrelude));
    const std::string data = source.RunString(R"lua(
        local up = {}
        local co = coroutine.create(function()
            local x = {1, 2, 3}
            local get = function() return #x end
            up.get = get
            while true do x[#x + 1] = coroutine.yield(get()) end
        end)
        coroutine.resume(co)
        return pluto.persist(perms_out, {co = co, up = up})
    )lua");
    CollectingAllocator alloc;
    LuaState fresh(CollectingAlloc, &alloc);
    ASSERT_EQ("", fresh.Run(kPrelude));
    fresh.SetString("data", data);
    alloc.L = fresh.get();
    EXPECT_EQ("3 {1=true,2=4,\"n\"=2} 4 {1=true,2=5,\"n\"=2} 5", fresh.RunString(R"lua(
        local r = pluto.unpersist(perms_in, data)
        local a = r.up.get()
        local b = show(table.pack(coroutine.resume(r.co, "p")))
        local c = r.up.get()
        local d = show(table.pack(coroutine.resume(r.co, "q")))
        return table.concat({a, b, c, d, r.up.get()}, " ")
    )lua"));
    alloc.L = nullptr;
}

}  // namespace
}  // namespace persistence_test
