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

// Builds the permanents both ways into the locals `out` (object -> name, for
// persist) and `into` (name -> object, for unpersist): every global function
// and table, and the members of the global tables as "table.member";
// `add(v, name)` adds more. The persistence tests build theirs with it too.
const char* const kPermanentsLua = R"lua(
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
)lua";

// The state's setup: the unsafe globals go, then the permanents both ways,
// the string metatable and the probe among them. The pieces join without
// extra line breaks: the chunk's line numbers show in the messages it raises.
inline const std::string kSetup = std::string(R"lua(
    for _, name in ipairs{"dofile", "load", "loadfile", "loadstring", "require",
                          "module", "print", "package", "io", "os", "debug"} do
        _G[name] = nil
    end)lua") + kPermanentsLua + R"lua(    add(getmetatable(""), "string metatable")

    -- Metamethods for code read in bytecode mode: every kind that runs Lua
    -- code from inside an instruction, some of them yielding, and garbage
    -- with finalizers to make collection steps run code.
    local probe = {}
    local mt = {}
    local function gcjunk() for i = 1, 8 do setmetatable({}, {__gc = function() end}) end end
    for _, e in ipairs{"__add", "__sub", "__mul", "__div", "__mod", "__pow", "__unm", "__len",
                       "__concat", "__eq", "__lt", "__le"} do
        mt[e] = function(a, b)
            gcjunk()
            if not select(2, coroutine.running()) then coroutine.yield(e) end
            return a
        end
    end
    mt.__index = function(t, k) gcjunk() return k end
    mt.__newindex = function(t, k, v) gcjunk() end
    mt.__call = function(self, ...) gcjunk() return ... end
    setmetatable(probe, mt)
    add(probe, "probe")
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
        if (luaL_loadstring(L_, kSetup.c_str()) != LUA_OK || lua_pcall(L_, 0, 2, 0) != LUA_OK) {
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

    // Runs one fuzz input: one starting with 'C' is bytecode (see
    // BytecodeStream), any other a stream.
    bool RunInput(const uint8_t* data, size_t size) {
        if (size > 0 && data[0] == 'C') {
            const std::string stream = BytecodeStream(data + 1, size - 1);
            return Run(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
        }
        return Run(data, size);
    }

    // A stream of one function whose code is the input: byte 0 its stack
    // size, byte 1 its parameter count, byte 2 its vararg flag, then 4-byte
    // instructions. Its constants are 1.5, "x", true, nil and 2; it holds one
    // nested function capturing register 0; its upvalues are the globals and
    // the harness's probe table with every metamethod.
    static std::string BytecodeStream(const uint8_t* data, size_t size) {
        std::string out;
        auto i32 = [&out](int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        auto u8 = [&out](uint8_t v) { out.push_back(static_cast<char>(v)); };
        auto head = [&](int num, int type) { i32(1); i32(num); i32(type); };
        const uint8_t maxstack = size > 0 ? data[0] : 2;
        const uint8_t params = size > 1 ? data[1] : 0;
        const uint8_t vararg = size > 2 ? data[2] : 0;
        const size_t ncode = size > 3 ? (size - 3) / 4 : 0;
        head(1, 6);
        u8(2);
        head(2, 9);
        i32(5);
        head(3, 3);
        const double k0 = 1.5, k4 = 2;
        out.append(reinterpret_cast<const char*>(&k0), 8);
        head(4, 4);
        i32(1);
        out.push_back('x');
        head(5, 1);
        i32(1);
        i32(0);
        i32(0);
        head(6, 3);
        out.append(reinterpret_cast<const char*>(&k4), 8);
        i32(1);  // one nested function: return, capturing register 0
        head(7, 9);
        i32(0);
        i32(0);
        i32(1);
        i32(0x01000000 | 31);  // RETURN 0 1
        u8(1);
        u8(0);
        u8(0);
        u8(2);
        u8(1);
        u8(0);
        i32(static_cast<int32_t>(ncode));
        out.append(reinterpret_cast<const char*>(data + 3), ncode * 4);
        u8(2);
        u8(params);
        u8(vararg);
        u8(maxstack);
        u8(0);
        u8(0);
        u8(0);
        u8(1);
        head(8, 10);  // upvalue: the globals
        head(9, 101);
        head(10, 4);
        i32(2);
        out += "_G";
        head(11, 10);  // upvalue: the probe
        head(12, 101);
        head(13, 4);
        i32(5);
        out += "probe";
        return out;
    }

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
        case LUA_TFUNCTION: {
            lua_pushvalue(L, idx);
            lua_pushinteger(L, 1);
            lua_pushliteral(L, "a");
            lua_pcall(L, 2, 0, 0);
            lua_settop(L, idx);
            // Again as a coroutine, resumed until it ends, and persisted
            // while suspended.
            lua_State* co = lua_newthread(L);
            lua_pushvalue(L, idx);
            lua_xmove(L, co, 1);
            for (int i = 0; i < 4; i++) {
                lua_sethook(co, BudgetHook, LUA_MASKCOUNT, kInstructionBudget);
                if (!lua_checkstack(co, 2)) break;
                lua_pushinteger(co, i);
                const int rc = lua_resume(co, L, 1);
                lua_settop(co, 0);
                if (rc != LUA_YIELD) break;
                lua_pushcfunction(L, pluto_persist);
                lua_newtable(L);
                lua_pushvalue(L, -3);
                lua_pcall(L, 2, 0, 0);
            }
            lua_settop(L, idx);
            break;
        }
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

// Bytecode-mode inputs that start the fuzzer off (see BytecodeStream):
// stack size 8, one parameter, varargs; constants 1.5, "x", true, nil, 2;
// upvalue 0 the globals, upvalue 1 the probe.
inline std::vector<std::string> CodeSeeds() {
    auto abc = [](int op, int a, int b, int c) {
        return (uint32_t)op | (uint32_t)a << 6 | (uint32_t)c << 14 | (uint32_t)b << 23;
    };
    auto abx = [](int op, int a, int bx) { return (uint32_t)op | (uint32_t)a << 6 | (uint32_t)bx << 14; };
    auto asbx = [&](int op, int a, int sbx) { return abx(op, a, sbx + 131071); };
    enum { LOADK = 1, GETUPVAL = 5, GETTABUP = 6, NEWTABLE = 11, ADD = 13, CONCAT = 22, JMP = 23,
           EQ = 24, LT = 25, LE = 26, CALL = 29, RETURN = 31, FORLOOP = 32, FORPREP = 33,
           SETLIST = 36, CLOSURE = 37, VARARG = 38 };
    const int K = 256;
    const std::vector<std::vector<uint32_t>> programs = {
        {abc(NEWTABLE, 0, 0, 0), abx(LOADK, 1, 0), abx(LOADK, 2, 1), abc(SETLIST, 0, 2, 1), abc(RETURN, 0, 2, 0)},
        {abc(GETUPVAL, 1, 1, 0), abx(LOADK, 2, 1), abc(CONCAT, 0, 1, 2), abc(RETURN, 0, 2, 0)},
        {abx(LOADK, 0, 4), abx(LOADK, 1, 4), abx(LOADK, 2, 0), asbx(FORPREP, 0, 1), abc(ADD, 4, 3, K + 0),
         asbx(FORLOOP, 0, -2), abc(RETURN, 4, 2, 0)},
        {abx(CLOSURE, 1, 0), abc(CALL, 1, 1, 1), abc(GETTABUP, 2, 0, K + 1), abc(RETURN, 2, 2, 0)},
        {abc(GETUPVAL, 0, 1, 0), abc(VARARG, 1, 0, 0), abc(CALL, 0, 0, 0), abc(RETURN, 0, 0, 0)},
        {abc(GETUPVAL, 1, 1, 0), abc(LT, 1, 1, K + 0), asbx(JMP, 0, 1), abx(LOADK, 0, 2), abc(EQ, 0, 1, 1),
         asbx(JMP, 0, 0), abc(LE, 0, 1, K + 4), asbx(JMP, 0, 0), abc(RETURN, 0, 2, 0)},
    };
    std::vector<std::string> out;
    for (const auto& code : programs) {
        std::string in = "C";
        in.push_back(8);
        in.push_back(1);
        in.push_back(1);
        for (uint32_t i : code) in.append(reinterpret_cast<const char*>(&i), 4);
        out.push_back(in);
    }
    return out;
}

}  // namespace unpersist_harness
