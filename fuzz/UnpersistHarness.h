// Runs one input through pluto.unpersist the way the fuzz target does, so the
// regression test replays stored inputs exactly as they were found.
//
// The state offers the safe part of the standard library as permanents
// (base functions without loaders, coroutine, string, table, math) and a
// bounded budget of memory and instructions, because a stream may carry
// functions that run (as "__persist" constructors, or when the harness
// calls what it read).
#pragma once

#include "framework/lua/LuaPersistence.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace unpersist_harness {

struct Budget {
    size_t used = 0;
    size_t limit = 64u << 20;
};

inline void* BudgetAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    Budget* b = static_cast<Budget*>(ud);
    const size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        free(ptr);
        b->used -= old;
        return nullptr;
    }
    if (nsize > old && b->used - old + nsize > b->limit) return nullptr;
    void* p = realloc(ptr, nsize);
    if (p != nullptr) b->used = b->used - old + nsize;
    return p;
}

inline void BudgetHook(lua_State* L, lua_Debug*) { luaL_error(L, "instruction budget used up"); }

// Keeps the permanents both ways: object -> name for persist, name -> object
// for unpersist.
const char* const kSetup = R"lua(
    for _, name in ipairs{"dofile", "load", "loadfile", "loadstring", "require",
                          "module", "print", "package", "io", "os", "debug"} do
        _G[name] = nil
    end
    local out, into = {}, {}
    local function add(v, name)
        if (type(v) == "function" or type(v) == "table") and out[v] == nil then
            out[v] = name
            into[name] = v
        end
    end
    add(_G, "_G")
    for k, v in pairs(_G) do
        if type(k) == "string" then
            add(v, k)
            if type(v) == "table" and v ~= _G then
                for k2, v2 in pairs(v) do
                    if type(k2) == "string" then add(v2, k .. "." .. k2) end
                end
            end
        end
    end
    add(getmetatable(""), "string metatable")
    return out, into
)lua";

class State {
public:
    State() {
        L_ = lua_newstate(BudgetAlloc, &budget_);
        luaL_requiref(L_, "_G", luaopen_base, 1);
        luaL_requiref(L_, LUA_COLIBNAME, luaopen_coroutine, 1);
        luaL_requiref(L_, LUA_STRLIBNAME, luaopen_string, 1);
        luaL_requiref(L_, LUA_TABLIBNAME, luaopen_table, 1);
        luaL_requiref(L_, LUA_MATHLIBNAME, luaopen_math, 1);
        lua_settop(L_, 0);
        if (luaL_loadstring(L_, kSetup) != LUA_OK || lua_pcall(L_, 0, 2, 0) != LUA_OK) {
            fprintf(stderr, "harness setup failed: %s\n", lua_tostring(L_, -1));
            abort();
        }
        into_ = luaL_ref(L_, LUA_REGISTRYINDEX);
        out_ = luaL_ref(L_, LUA_REGISTRYINDEX);
        luaopen_pluto(L_);
        lua_settop(L_, 0);
    }
    ~State() { lua_close(L_); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    lua_State* L() const { return L_; }
    void PushPermanentsForPersist() const { lua_rawgeti(L_, LUA_REGISTRYINDEX, out_); }
    void PushPermanentsForUnpersist() const { lua_rawgeti(L_, LUA_REGISTRYINDEX, into_); }

    // Unpersists `data`; on success exercises what it read (calls functions,
    // resumes coroutines, walks tables, persists it again). Returns whether
    // unpersist succeeded; *error receives its message otherwise.
    bool Run(const uint8_t* data, size_t size, std::string* error = nullptr) {
        lua_settop(L_, 0);
        lua_sethook(L_, BudgetHook, LUA_MASKCOUNT, kInstructionBudget);
        lua_pushcfunction(L_, pluto_unpersist);
        PushPermanentsForUnpersist();
        lua_pushlstring(L_, reinterpret_cast<const char*>(data), size);
        const bool ok = lua_pcall(L_, 2, 1, 0) == LUA_OK;
        if (!ok) {
            if (error != nullptr) {
                const char* msg = lua_tostring(L_, -1);
                *error = msg ? msg : "(non-string error)";
            }
        } else {
            lua_pushcfunction(L_, ExerciseEntry);
            lua_pushvalue(L_, 1);
            lua_pcall(L_, 1, 0, 0);
            lua_settop(L_, 1);
            lua_sethook(L_, BudgetHook, LUA_MASKCOUNT, kInstructionBudget);
            lua_pushcfunction(L_, pluto_persist);
            PushPermanentsForPersist();
            lua_pushvalue(L_, 1);
            lua_pcall(L_, 2, 1, 0);
        }
        lua_sethook(L_, nullptr, 0, 0);
        lua_settop(L_, 0);
        lua_gc(L_, LUA_GCCOLLECT, 0);
        return ok;
    }

private:
    static const int kInstructionBudget = 200000;

    // Runs protected: Lua errors raised while walking end the walk.
    static int ExerciseEntry(lua_State* L) {
        Exercise(L, 1, 2);
        return 0;
    }

    static void Exercise(lua_State* L, int idx, int depth) {
        luaL_checkstack(L, 8, nullptr);
        lua_sethook(L, BudgetHook, LUA_MASKCOUNT, kInstructionBudget);
        switch (lua_type(L, idx)) {
        case LUA_TFUNCTION:
            lua_pushvalue(L, idx);
            lua_pcall(L, 0, 0, 0);
            lua_settop(L, idx);
            break;
        case LUA_TTHREAD: {
            lua_State* co = lua_tothread(L, idx);
            for (int i = 0; i < 4; i++) {
                const int st = lua_status(co);
                if (st != LUA_YIELD && (st != LUA_OK || lua_gettop(co) == 0)) break;
                if (!lua_checkstack(co, 1)) break;
                lua_sethook(co, BudgetHook, LUA_MASKCOUNT, kInstructionBudget);
                lua_pushinteger(co, i);
                const int rc = lua_resume(co, L, 1);
                lua_settop(co, 0);
                if (rc != LUA_YIELD) break;
            }
            break;
        }
        case LUA_TTABLE:
            if (depth > 0) {
                int n = 0;
                lua_pushnil(L);
                while (n++ < 16 && lua_next(L, idx)) {
                    Exercise(L, lua_gettop(L), depth - 1);
                    lua_pop(L, 1);
                }
                lua_settop(L, idx);
            }
            break;
        default:
            break;
        }
    }

    Budget budget_;
    lua_State* L_ = nullptr;
    int out_ = LUA_NOREF;
    int into_ = LUA_NOREF;
};

// Valid streams that start the fuzzer off: each chunk returns a value that is
// persisted with the harness's permanents.
const char* const kSeedChunks[] = {
    "return nil",
    "return true",
    "return 3.25",
    "return 'abc'",
    "local t = {1, 2, 'x', y = false, [2.5] = 'z'} t.self = t return t",
    "local s = {} return {s, s, {s}}",
    "return setmetatable({a = 1}, {__persist = true, __index = function(t, k) return k end})",
    "return setmetatable({}, {__persist = function(t) local v = 42 return function() return {v} end end})",
    "local n = 0 local function inc() n = n + 1 return n end local function get() return n end "
    "return {inc, get}",
    "local function fact(n) if n <= 1 then return 1 end return n * fact(n - 1) end return fact",
    "return function(...) local t = {...} local s = 0 for i = 1, #t do s = s + t[i] end return s end",
    "return function(t) local r = {} for k, v in pairs(t or {a = 1}) do r[#r + 1] = k end return r end",
    "return function() local t = {1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,"
    "21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,"
    "49,50,51,52,53,54,55} return #t end",
    "return function(a, b) if a < b and a ~= b or a <= b then return a .. b end return -a % b ^ 2 end",
    "return coroutine.create(function(a) local b = coroutine.yield(a + 1) return a + b end)",
    "local co = coroutine.create(function(a) local x = 10 local f = function() x = x + 1 return x end "
    "for i = 1, 3 do coroutine.yield(f()) end return x end) coroutine.resume(co, 1) return co",
    "local co = coroutine.create(function() local function inner(n) local s = 0 "
    "for i = 1, n do s = s + coroutine.yield(i) end return s end return inner(5) end) "
    "coroutine.resume(co) coroutine.resume(co, 2) return co",
    "local mt = {__index = function(t, k) return coroutine.yield(k) end} "
    "local co = coroutine.create(function() local t = setmetatable({}, mt) return t.a .. t.b end) "
    "coroutine.resume(co) return co",
    "local co = coroutine.create(function() return {1, 2, coroutine.yield()} end) "
    "coroutine.resume(co) return co",
    "local co = coroutine.create(function(...) for k, v in pairs({a = 1, b = 2}) do "
    "coroutine.yield(k, ...) end end) coroutine.resume(co, 'x', 'y') return co",
    "local co = coroutine.create(function() return 1 end) coroutine.resume(co) return co",
    "local co = coroutine.create(function() error('boom') end) coroutine.resume(co) return co",
    "local co co = coroutine.create(function() local me = co coroutine.yield() return me end) "
    "coroutine.resume(co) return {co, co}",
    "local t = {} for i = 1, 40 do t[i] = {i, tostring(i), function() return i end} end return t",
};

// Persists every seed chunk; returns the streams (or aborts on a failure,
// since the seeds are the harness's own).
inline std::vector<std::string> SeedStreams(State& s) {
    std::vector<std::string> out;
    lua_State* L = s.L();
    for (const char* chunk : kSeedChunks) {
        lua_settop(L, 0);
        lua_pushcfunction(L, pluto_persist);
        s.PushPermanentsForPersist();
        if (luaL_loadstring(L, chunk) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK ||
            lua_pcall(L, 2, 1, 0) != LUA_OK) {
            fprintf(stderr, "seed failed: %s\n%s\n", chunk, lua_tostring(L, -1));
            abort();
        }
        size_t n;
        const char* p = lua_tolstring(L, -1, &n);
        out.emplace_back(p, n);
    }
    lua_settop(L, 0);
    return out;
}

}  // namespace unpersist_harness
