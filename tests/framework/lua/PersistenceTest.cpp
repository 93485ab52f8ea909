// pluto.persist / pluto.unpersist: the stream's layout, the writer's errors,
// and round trips (shared upvalues, "__persist", permanents, suspended
// coroutines, large graphs) into the same and into fresh states.

#include "PersistenceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace persistence_test {
namespace {

// Test-only C functions: userdata and light userdata cannot be made in Lua.
int MakeUserdata(lua_State* L) {
    size_t n;
    const char* bytes = luaL_checklstring(L, 1, &n);
    void* u = lua_newuserdata(L, n);
    memcpy(u, bytes, n);
    return 1;
}

int UserdataBytes(lua_State* L) {
    luaL_checktype(L, 1, LUA_TUSERDATA);
    lua_pushlstring(L, static_cast<const char*>(lua_touserdata(L, 1)), lua_rawlen(L, 1));
    return 1;
}

int MakeLight(lua_State* L) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(luaL_checkinteger(L, 1))));
    return 1;
}

int LightValue(lua_State* L) {
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    lua_pushinteger(L, static_cast<lua_Integer>(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1))));
    return 1;
}

class PersistenceTest : public ::testing::Test {
protected:
    static void Prepare(LuaState& s) {
        lua_State* L = s.get();
        lua_register(L, "make_userdata", MakeUserdata);
        lua_register(L, "userdata_bytes", UserdataBytes);
        lua_register(L, "make_light", MakeLight);
        lua_register(L, "light_value", LightValue);
        ASSERT_EQ("", s.Run(kPrelude));
    }
    void SetUp() override {
        Prepare(a);
        Prepare(b);
    }
    // Persists what `code` returns in state `s` with the standard permanents.
    static std::string PersistIn(LuaState& s, const std::string& code) {
        return s.RunString("local root = (function() " + code + " end)() "
                           "return pluto.persist(perms_out, root)");
    }
    LuaState a, b;
};

// --- The layout of the stream -------------------------------------------

struct LayoutCase {
    const char* name;
    const char* root;   // Lua expression
    std::string bytes;  // expected stream
};

std::vector<LayoutCase> LayoutCases() {
    return {
        {"nil", "nil", Bytes().Nil().str()},
        {"number", "1.5", Bytes().Number(1, 1.5).str()},
        {"string", "'abc'", Bytes().Str(1, "abc").str()},
        {"boolean", "true", Bytes().Head(1, 1).Int(1).str()},
        {"table that contains itself",
         "(function() local t = {} t.self = t return t end)()",
         Bytes().Head(1, 5).Int(0).Nil().Str(2, "self").Ref(1).Nil().str()},
        {"same object by two paths, in depth-first order",
         "(function() local s = {} return {s, s} end)()",
         Bytes()
             .Head(1, 5).Int(0).Nil()
             .Number(2, 1).Head(3, 5).Int(0).Nil().Nil()
             .Number(4, 2).Ref(3)
             .Nil()
             .str()},
        {"equal numbers are one object", "{7, 7}",
         Bytes().Head(1, 5).Int(0).Nil().Number(2, 1).Number(3, 7).Number(4, 2).Ref(3).Nil().str()},
        {"permanent written as its key", "print", Bytes().Head(1, 101).Str(2, "print").str()},
        {"literal table with its metatable", "setmetatable({}, {__persist = true})",
         Bytes()
             .Head(1, 5).Int(0)
             .Head(2, 5).Int(0).Nil().Str(3, "__persist").Head(4, 1).Int(1).Nil()
             .Nil()
             .str()},
    };
}

TEST_F(PersistenceTest, StreamLayoutOfTheDocumentedCases) {
    for (const LayoutCase& c : LayoutCases()) {
        SCOPED_TRACE(c.name);
        std::string got = a.RunString(std::string("return pluto.persist({[print] = 'print'}, ") + c.root + ")");
        EXPECT_EQ(c.bytes, got);
        // And reading the expected bytes gives an equal value back.
        a.SetString("data", c.bytes);
        EXPECT_EQ(a.RunString(std::string("return show(") + c.root + ")"),
                  a.RunString("return show(pluto.unpersist({print = print}, data))"));
    }
}

TEST_F(PersistenceTest, SelfReferenceIsTheSameTableAfterReading) {
    a.SetString("data", Bytes().Head(1, 5).Int(0).Nil().Str(2, "self").Ref(1).Nil().str());
    EXPECT_EQ("true", a.RunString("local t = pluto.unpersist({}, data) return tostring(t.self == t)"));
}

TEST_F(PersistenceTest, ValuesRoundTrip) {
    const char* code = R"lua(
        local big = ("x\0y"):rep(3000)
        local v = {0, -0.0, 1/0, -1/0, 0/0, 2^53, -2^31, 1e-300, "", big, true, false,
                   [1.5] = "f", ["k\0z"] = "zero"}
        v[20] = v[5]                       -- NaN again
        local r = pluto.unpersist({}, pluto.persist({}, v))
        assert(r[1] == 0 and 1 / r[2] == -1/0 and r[3] == 1/0 and r[4] == -1/0)
        assert(r[5] ~= r[5] and r[20] ~= r[20])
        assert(r[6] == 2^53 and r[7] == -2^31 and r[8] == 1e-300)
        assert(r[9] == "" and r[10] == big and r[11] == true and r[12] == false)
        assert(r[1.5] == "f" and r["k\0z"] == "zero")
        return "ok"
    )lua";
    EXPECT_EQ("ok", a.RunString(code));
}

TEST_F(PersistenceTest, UserdataAndLightUserdataRoundTripIntoAFreshState) {
    std::string data = a.RunString(R"lua(
        local mt = {__persist = true, tag = "point"}
        local u = debug.setmetatable(make_userdata("hello\0world"), mt)
        debug.setuservalue(u, {x = 1})
        return pluto.persist({}, {u = u, u2 = u, light = make_light(123456789)})
    )lua");
    b.SetString("data", data);
    EXPECT_EQ("hello\\0world|point|1|true|123456789", b.RunString(R"lua(
        local r = pluto.unpersist({}, data)
        local bytes = userdata_bytes(r.u):gsub("%z", "\\0")
        return table.concat({bytes, getmetatable(r.u).tag, debug.getuservalue(r.u).x,
                             tostring(r.u == r.u2), light_value(r.light)}, "|")
    )lua"));
}

// --- The writer's errors -------------------------------------------------

struct ErrorCase {
    const char* name;
    const char* code;  // returns the error message
    const char* message;
};

const ErrorCase kWriteErrors[] = {
    {"metatable forbids", "return select(2, pcall(pluto.persist, {}, setmetatable({}, {__persist = false})))",
     "Metatable forbade persistence"},
    {"__persist of another type", "return select(2, pcall(pluto.persist, {}, setmetatable({}, {__persist = 5})))",
     "__persist not nil, boolean, or function"},
    {"__persist returning no function",
     "return select(2, pcall(pluto.persist, {}, setmetatable({}, {__persist = function() return 5 end})))",
     "__persist function did not return a function"},
    {"__persist raising its own error",
     "return select(2, pcall(pluto.persist, {}, setmetatable({}, {__persist = function() error('mine', 0) end})))",
     "mine"},
    {"C function", "return select(2, pcall(pluto.persist, {}, print))", "Attempt to persist a C function"},
    {"C function deep inside", "return select(2, pcall(pluto.persist, {}, {a = {b = string.len}}))",
     "Attempt to persist a C function"},
    {"userdata without metatable", "return select(2, pcall(pluto.persist, {}, make_userdata('x')))",
     "Type not literally persistable by default"},
    {"userdata whose metatable says nothing", "return select(2, pcall(pluto.persist, {}, io.stdout))",
     "Type not literally persistable by default"},
    {"the running thread", "return select(2, pcall(pluto.persist, {}, (coroutine.running())))",
     "Can't persist currently running thread"},
    {"the running coroutine",
     "local co = coroutine.create(function() return select(2, pcall(pluto.persist, {}, (coroutine.running()))) end) "
     "return select(2, coroutine.resume(co))",
     "Can't persist currently running thread"},
    {"the thread that resumed the running one",
     "local main = coroutine.running() "
     "local co = coroutine.create(function() return select(2, pcall(pluto.persist, perms_out, main)) end) "
     "return select(2, coroutine.resume(co))",
     "Can't persist currently running thread"},
    {"coroutine suspended inside pcall",
     "local co = coroutine.create(function() pcall(function() coroutine.yield() end) end) coroutine.resume(co) "
     "return select(2, pcall(pluto.persist, perms_out, co))",
     "Can't persist thread: coroutine suspended across a C call"},
    {"coroutine suspended by pcall(coroutine.yield)",
     "local co = coroutine.create(function() pcall(coroutine.yield) end) coroutine.resume(co) "
     "return select(2, pcall(pluto.persist, perms_out, co))",
     "Can't persist thread: coroutine suspended across a C call"},
    {"coroutine suspended where Lua itself cannot resume it",
     "local mt = {__le = function() return coroutine.yield() end} "
     "local co = coroutine.create(function() local o = setmetatable({}, mt) return 10 <= o end) "
     "coroutine.resume(co) return select(2, pcall(pluto.persist, perms_out, co))",
     "with a constant left operand"},
    {"permanents not a table", "return select(2, pcall(pluto.persist, 5, {}))", "bad argument #1"},
    {"unpersist data not a string", "return select(2, pcall(pluto.unpersist, {}, 5))", "bad argument #2"},
    {"unpersist permanents not a table", "return select(2, pcall(pluto.unpersist, 5, 'x'))", "bad argument #1"},
};

TEST_F(PersistenceTest, WriterErrors) {
    for (const ErrorCase& c : kWriteErrors) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(std::string::npos, a.RunString(c.code).find(c.message)) << a.RunString(c.code);
    }
}

// A value that cannot be written is named by the way from the root to it,
// after the error's own text, so that it can be found in a large graph.
TEST_F(PersistenceTest, WriterErrorsNameWhereTheValueWasMet) {
    const ErrorCase cases[] = {
        {"nested table key", "return {players = {alice = {callback = print}}}",
         "Attempt to persist a C function at root.players.alice.callback"},
        {"array index", "return {list = {1, 2, {4, string.len}}}",
         "Attempt to persist a C function at root.list[3][2]"},
        {"keys that are no names", "return {['two words'] = {[true] = {[1.5] = {[{}] = print}}}}",
         "Attempt to persist a C function at root[\"two words\"][true][1.5][<table>]"},
        {"a key itself", "return {t = {[print] = 1}}", "Attempt to persist a C function at root.t<key>"},
        {"upvalue", "local cb = print\nreturn {f = function() return cb end}",
         "Attempt to persist a C function at root.f<upvalue 'cb' of function at [string \"test\"]:2>"},
        {"metatable", "return {obj = setmetatable({}, {__index = {get = print}})}",
         "Attempt to persist a C function at root.obj<metatable>.__index.get"},
        {"metatable forbidding", "return {a = {setmetatable({}, {__persist = false})}}",
         "Metatable forbade persistence at root.a[1]"},
        {"__persist result", "return {s = setmetatable({}, {__persist = function() return print end})}",
         "Attempt to persist a C function at root.s<__persist>"},
        {"userdata", "return {u = {make_userdata('x')}}",
         "Type not literally persistable by default at root.u[1]"},
        {"coroutine stack",
         "local yield = coroutine.yield\n"
         "local co = coroutine.create(function(f) yield() end)\n"
         "coroutine.resume(co, print)\nreturn {co = co}",
         "Attempt to persist a C function at root.co<stack slot 2>"},
        {"the root itself", "return print", "Attempt to persist a C function at root"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        a.SetString("code", c.code);
        EXPECT_EQ(c.message, a.RunString("local root = load(code, '=[string \"test\"]')() "
                                         "local perms = {[coroutine.yield] = 'yield'} "
                                         "return select(2, pcall(pluto.persist, perms, root))"));
    }
}

// A very deep way is shortened in the middle rather than spelled out.
TEST_F(PersistenceTest, WriterErrorInADeepGraphGivesAShortenedWay) {
    const std::string message = a.RunString(R"lua(
        local root = {}
        local t = root
        for i = 1, 5000 do t.next = {} t = t.next end
        t.fn = print
        return select(2, pcall(pluto.persist, {}, root))
    )lua");
    EXPECT_EQ(0u, message.find("Attempt to persist a C function at root.next.next")) << message;
    EXPECT_NE(std::string::npos, message.find("...")) << message;
    EXPECT_NE(std::string::npos, message.find(".next.next.fn")) << message;
    EXPECT_LT(message.size(), 600u);
}

// The writer holds the collector off while it runs; afterwards the collector
// is as it was, also when writing failed, and a stopped one stays stopped.
TEST_F(PersistenceTest, CollectorIsAsBeforeAfterPersisting) {
    EXPECT_EQ("false true false true", a.RunString(R"lua(
        local seen = {}
        local probe = setmetatable({}, {__persist = function()
            seen[#seen + 1] = tostring(collectgarbage("isrunning"))
            return function() return {} end
        end})
        pluto.persist(perms_out, {probe})
        seen[#seen + 1] = tostring(collectgarbage("isrunning"))
        collectgarbage("stop")
        pluto.persist(perms_out, {1, 2})
        seen[#seen + 1] = tostring(collectgarbage("isrunning"))
        collectgarbage("restart")
        pcall(pluto.persist, perms_out, {setmetatable({}, {__persist = false})})
        seen[#seen + 1] = tostring(collectgarbage("isrunning"))
        return table.concat(seen, " ")
    )lua"));
}

// Code that runs while a coroutine is written (here a "__persist" function
// met on its stack) cannot resume it; afterwards it resumes as before.
TEST_F(PersistenceTest, CoroutineCannotRunWhileItIsWritten) {
    EXPECT_EQ("false cannot resume dead coroutine | dead | suspended | true 8 | true 8", a.RunString(R"lua(
        local co
        local seen = {}
        local probe = setmetatable({}, {__persist = function()
            local ok, e = coroutine.resume(co)
            seen[1] = tostring(ok) .. " " .. e
            seen[2] = coroutine.status(co)
            return function() return {} end
        end})
        co = coroutine.create(function() local keep = probe return coroutine.yield() + 1 end)
        coroutine.resume(co)
        local data = pluto.persist(perms_out, co)
        seen[3] = coroutine.status(co)
        local ok, v = coroutine.resume(co, 7)
        seen[4] = tostring(ok) .. " " .. v
        ok, v = coroutine.resume(pluto.unpersist(perms_in, data), 7)
        seen[5] = tostring(ok) .. " " .. v
        return table.concat(seen, " | ")
    )lua"));
}

TEST_F(PersistenceTest, CoroutineWrittenWhenAnErrorStopsPersistingStaysResumable) {
    EXPECT_EQ("suspended true 5", a.RunString(R"lua(
        local bad = setmetatable({}, {__persist = false})
        local co = coroutine.create(function() local keep = bad return coroutine.yield() + 1 end)
        coroutine.resume(co)
        assert(not pcall(pluto.persist, perms_out, co))
        return coroutine.status(co) .. " " .. tostring(coroutine.resume(co, 4)) .. " " ..
               select(2, coroutine.resume(coroutine.create(function() return 5 end)))
    )lua"));
}

// --- Round trips ----------------------------------------------------------

TEST_F(PersistenceTest, SharedUpvaluesAreSharedAgainInAFreshState) {
    b.SetString("data", PersistIn(a, R"lua(
        local function counter()
            local n = 0
            return function() n = n + 1 return n end, function() return n end,
                   function(v) n = v end
        end
        local inc, get, set = counter()
        local inc2 = counter()
        return {inc = inc, get = get, set = set, inc2 = inc2}
    )lua"));
    EXPECT_EQ("11 11 1 12", b.RunString(R"lua(
        local r = pluto.unpersist(perms_in, data)
        r.set(10)
        local x = r.inc()
        return x .. " " .. r.get() .. " " .. r.inc2() .. " " .. r.inc()
    )lua"));
}

TEST_F(PersistenceTest, PersistFunctionRebuildsTheTable) {
    b.SetString("data", PersistIn(a, R"lua(
        local mt = {}
        mt.__persist = function(obj)
            local state = obj.state
            return function() return setmetatable({state = state, rebuilt = true}, mt) end
        end
        local obj = setmetatable({state = "kept", scratch = "dropped"}, mt)
        return {obj, obj}
    )lua"));
    EXPECT_EQ("kept true nil true", b.RunString(R"lua(
        local r = pluto.unpersist(perms_in, data)
        return r[1].state .. " " .. tostring(r[1].rebuilt) .. " " .. tostring(r[1].scratch) ..
               " " .. tostring(r[1] == r[2])
    )lua"));
}

TEST_F(PersistenceTest, PermanentsStandForCFunctionsAndTheGlobals) {
    a.Run("marker = 'a'");
    b.SetString("data", a.RunString(R"lua(
        local upper = string.upper
        local f = function(s) return upper(s) .. marker end
        assert(f("x") == "Xa")
        return pluto.persist({[_G] = "G", [upper] = "upper"}, f)
    )lua"));
    EXPECT_EQ("U:xb", b.RunString(R"lua(
        marker = "b"
        local f = pluto.unpersist({G = _G, upper = function(s) return "U:" .. s end}, data)
        return f("x")
    )lua"));
}

TEST_F(PersistenceTest, MissingPermanentReadsAsNil) {
    a.SetString("data", a.RunString("return pluto.persist({[print] = 'print'}, {f = print})"));
    EXPECT_EQ("nil", a.RunString("return tostring(pluto.unpersist({}, data).f)"));
}

TEST_F(PersistenceTest, LiteralTableKeepsItsMetatable) {
    b.SetString("data", PersistIn(a, R"lua(
        return setmetatable({10}, {__persist = true, __index = function(t, k) return k * 2 end})
    )lua"));
    EXPECT_EQ("10 42", b.RunString("local t = pluto.unpersist(perms_in, data) return t[1] .. ' ' .. t[21]"));
}

// The entries were written raw, so they are stored raw: a "__newindex" of the
// restored metatable (here one that refuses every store) does not see them.
TEST_F(PersistenceTest, RestoredEntriesBypassNewindex) {
    b.SetString("data", PersistIn(a, R"lua(
        local t = {a = 1, b = 2}
        return setmetatable(t, {__persist = true, __newindex = function() error("read-only") end})
    )lua"));
    EXPECT_EQ("1 2 false", b.RunString(R"lua(
        local t = pluto.unpersist(perms_in, data)
        return t.a .. " " .. t.b .. " " .. tostring(pcall(function() t.c = 3 end))
    )lua"));
}

// Real compiler output of every kind must pass the code checks and run the
// same after reading.
TEST_F(PersistenceTest, RestoredFunctionsRunTheSameCode) {
    const char* functions = R"lua(
        local up = 3
        local fs = {
            function(a, b) return a + b * up - a / b % 2 ^ 2, -a, not a, #"abc" .. a end,
            function(...) local t = {...} local n = select("#", ...) return n, t[n], ... end,
            function(n) local s = 0 for i = n, 1, -1 do s = s + i end return s end,
            function(t) local keys = {} for k, v in ipairs(t) do keys[#keys + 1] = k * v end return keys end,
            function(x) if x > 1 and x < 5 or x == 9 then return "in" elseif x <= 0 then return "neg" end return "out" end,
            function(x) local r = x ~= nil and x or "default" while x and x > 0 do x = x - 1 end repeat x = (x or 0) + 1 until x > 3 return r, x end,
            function() local t = {1, 2, 3, n = {4, 5}, [10] = 6, select(2, 7, 8, 9)} return #t, t.n[2], t[10], t[4], t[5] end,
            function(n) local fs = {} for i = 1, n do fs[i] = function() return i * up end end return fs[1]() + fs[n]() end,
            function(s) local out = {} for w in s:gmatch("%a+") do out[#out + 1] = w:upper() end return table.concat(out, ",") end,
            function(x) local t = setmetatable({}, {__index = function(_, k) return k .. x end}) return t.a, t[1] end,
            function(n) for i = 1, n do if i % 2 == 0 then goto continue end up = up + i ::continue:: end return up end,
            function(a, ...) local f = function(...) return select("#", ...), ... end return f(a, ...) end,
            function(n) local function fib(k) if k < 2 then return k end return fib(k - 1) + fib(k - 2) end return fib(n) end,
            function(x) return tostring(x), type(x), x == nil end,
        }
        local args = {{7, 3}, {1, nil, 3}, {10}, {{4, 5, 6}}, {3}, {2}, {}, {4}, {"ab cd ef"}, {"!"}, {6}, {1, 2, 3}, {15}, {false}}
        return fs, args
    )lua";
    ASSERT_EQ("", a.Run(std::string("fs, args = (function() ") + functions + " end)()"));
    std::string data = a.RunString("return pluto.persist(perms_out, {fs, args})");
    const char* call_all = R"lua(
        local fs, args = table.unpack(root)
        local out = {}
        for i = 1, #fs do out[#out + 1] = show(table.pack(pcall(fs[i], table.unpack(args[i], 1, 3)))) end
        return table.concat(out, "\n")
    )lua";
    // The functions change their shared upvalue, so both copies start from
    // the persisted state.
    a.SetString("data", data);
    b.SetString("data", data);
    std::string want = a.RunString(std::string("root = pluto.unpersist(perms_in, data) ") + call_all);
    EXPECT_EQ(want, b.RunString(std::string("root = pluto.unpersist(perms_in, data) ") + call_all));
    EXPECT_EQ(want, a.RunString(std::string("root = {fs, args} ") + call_all));
}

// More than 2^18 constants and more than 511 batches of 50 elements: the
// compiler uses LOADKX and SETLIST with EXTRAARG.
TEST_F(PersistenceTest, HugeConstructorUsesExtendedArguments) {
    std::string code = "return function() return {";
    for (int i = 1; i <= 270000; i++) code += std::to_string(i) + ".5,";
    code += "} end";
    ASSERT_EQ("", a.Run(code, 1));
    lua_setglobal(a.get(), "f");
    b.SetString("data", a.RunString("return pluto.persist(perms_out, f)"));
    EXPECT_EQ("270000 270000.5 1.5", b.RunString(R"lua(
        local t = pluto.unpersist(perms_in, data)()
        return #t .. " " .. t[270000] .. " " .. t[1]
    )lua"));
}

TEST_F(PersistenceTest, LargeGraphRoundTripsValueByValue) {
    ASSERT_EQ("", a.Run(R"lua(
        local shared = {0}
        local function make(i)
            local count = i
            return function(d) count = count + d shared[1] = shared[1] + 1 return count end,
                   function() return count end
        end
        graph = {list = {}, byname = {}, shared = shared}
        for i = 1, 4000 do
            local inc, get = make(i)
            local node = {id = i, name = "node" .. i, weight = i / 7, even = i % 2 == 0,
                          inc = inc, get = get, tags = {"a" .. (i % 13), "b" .. (i % 5)}}
            graph.list[i] = node
            graph.byname[node.name] = node
            if i > 1 then node.prev = graph.list[i - 1] graph.list[i - 1].next = node end
        end
        graph.list[1].prev = graph.list[4000]
        graph.self = graph
    )lua"));
    std::string data = a.RunString("return pluto.persist(perms_out, graph)");
    a.SetString("data", data);
    EXPECT_EQ("true", a.RunString("return tostring(same(graph, pluto.unpersist(perms_in, data)))"));
    // In a fresh state: the same text, and the closures still share what
    // they shared.
    b.SetString("data", data);
    const char* fields = "local n = g.list[17] "
                         "return show({n.id, n.name, n.weight, n.even, n.tags, n.next.id, n.prev.id, "
                         "n.get()}) .. show(g.byname.node3999.tags)";
    EXPECT_EQ(a.RunString(std::string("local g = graph ") + fields),
              b.RunString(std::string("local g = pluto.unpersist(perms_in, data) ") + fields));
    EXPECT_EQ("105 105 2 true", b.RunString(R"lua(
        local g = pluto.unpersist(perms_in, data)
        local n = g.list[100]
        n.inc(5)
        g.byname.node7.inc(1)
        return n.get() .. " " .. g.byname.node100.get() .. " " .. g.shared[1] .. " " ..
               tostring(g.list[4000].next == nil and g.list[1].prev == g.list[4000])
    )lua"));
}

TEST_F(PersistenceTest, DeepNestingWithinTheLimitRoundTrips) {
    EXPECT_EQ("3000", a.RunString(R"lua(
        local head = {}
        local t = head
        for i = 1, 3000 do t.next = {} t = t.next end
        local r = pluto.unpersist({}, pluto.persist({}, head))
        local n = 0
        while r.next do n = n + 1 r = r.next end
        return tostring(n)
    )lua"));
}

TEST_F(PersistenceTest, DeeperNestingIsRefusedWithAnError) {
    EXPECT_NE(std::string::npos, a.RunString(R"lua(
        local head = {}
        local t = head
        for i = 1, 100000 do t.next = {} t = t.next end
        return select(2, pcall(pluto.persist, {}, head))
    )lua").find("nested too deeply"));
    // A stream nesting tables 100000 deep.
    Bytes deep;
    deep.Head(1, 5).Int(0).Nil().Str(2, "next");
    for (int i = 0; i < 100000; i++) deep.Head(3 + i, 5).Int(0).Nil().Ref(2);
    a.SetString("data", deep.str());
    EXPECT_NE(std::string::npos,
              a.RunString("return select(2, pcall(pluto.unpersist, {}, data))").find("nested too deeply"));
}

// --- Suspended coroutines ---------------------------------------------------

struct CoroutineCase {
    const char* name;
    const char* setup;  // sets `root`, typically a coroutine resumed part-way
    const char* run;    // function(root) returning a text of what happens next
};

const char* const kDrive = "return function(co) return drive(co, {1, 2, 3, 4, 5, 6}) end";

const CoroutineCase kCoroutineCases[] = {
    {"yield inside nested Lua calls and a numeric loop",
     "local function inner(n) local s = 0 for i = 1, n do s = s + coroutine.yield(i) end return s end "
     "local co = coroutine.create(function(a) local x = inner(a) return x * 2, 'done' end) "
     "coroutine.resume(co, 4) coroutine.resume(co, 10) root = co",
     kDrive},
    {"open upvalue shared with a closure outside",
     "local bump "
     "local co = coroutine.create(function() local n = 0 bump = function(d) n = n + d return n end "
     "  while true do local cmd = coroutine.yield(n) if cmd == 'stop' then return n end end end) "
     "coroutine.resume(co) root = {co = co, bump = bump}",
     "return function(r) return table.concat({r.bump(5), show({coroutine.resume(r.co, 'go')}), r.bump(1), "
     "show({coroutine.resume(r.co, 'stop')}), r.bump(1), coroutine.status(r.co)}, ';') end"},
    {"several open upvalues in two frames",
     "local get "
     "local co = coroutine.create(function() local a, b = 1, 2 "
     "  local function inner() local c = 10 get = function() return a + b + c end "
     "    c = c + coroutine.yield('inner') return c end "
     "  local r = inner() a = a + coroutine.yield('outer') return a + b + r end) "
     "coroutine.resume(co) root = {co = co, get = function() return get() end}",
     "return function(r) return table.concat({r.get(), show({coroutine.resume(r.co, 5)}), r.get(), "
     "show({coroutine.resume(r.co, 100)}), r.get()}, ';') end"},
    {"yield inside __index", 
     "local mt = {__index = function(t, k) return coroutine.yield(k) end} "
     "local co = coroutine.create(function() local t = setmetatable({}, mt) local a = t.x local b = t.y return a .. b end) "
     "coroutine.resume(co) root = co",
     kDrive},
    {"yield inside arithmetic and unary metamethods",
     "local mt = {__add = function(a, b) return coroutine.yield('add') end, "
     "            __unm = function(a) return coroutine.yield('unm') end, "
     "            __len = function(a) return coroutine.yield('len') end} "
     "local co = coroutine.create(function() local o = setmetatable({}, mt) local v = o + 1 "
     "  return v * 2, -o, #o end) "
     "coroutine.resume(co) root = co",
     kDrive},
    {"yield inside __concat with several operands",
     "local mt = {__concat = function(a, b) return coroutine.yield('cat') end} "
     "local co = coroutine.create(function() local o = setmetatable({}, mt) local s = 'x' "
     "  return 'a' .. o .. 'b' .. s .. 'c' end) "
     "coroutine.resume(co) root = co",
     kDrive},
    {"yield inside comparisons",
     "local mt = {} "
     "mt.__lt = function(a, b) return coroutine.yield('lt') end "
     "mt.__le = function(a, b) return coroutine.yield('le') end "
     "mt.__eq = function(a, b) return coroutine.yield('eq') end "
     "local co = coroutine.create(function() local x, y = setmetatable({}, mt), setmetatable({}, mt) "
     "  local r = {} if x < y then r[1] = 'lt' end if x <= y then r[2] = 'le' end "
     "  if x == y then r[3] = 'eq' end return r[1], r[2], r[3] end) "
     "coroutine.resume(co) root = co",
     "return function(co) return drive(co, {true, false, true, 9}) end"},
    {"yield inside __newindex and __call",
     "local mt = {__newindex = function(t, k, v) rawset(t, k, coroutine.yield('set ' .. k)) end, "
     "            __call = function(self, v) return coroutine.yield('call ' .. v) end} "
     "local co = coroutine.create(function() local o = setmetatable({}, mt) o.k = 1 "
     "  return o.k, o(7) + 1 end) "
     "coroutine.resume(co) root = co",
     kDrive},
    {"yield inside a table constructor",
     "local co = coroutine.create(function() local a, b = 'x', 'y' "
     "  local t = {a, b, coroutine.yield('mid'), 4} local u = {a, b, coroutine.yield('last')} "
     "  return #t, t[3], #u, u[3], u[4] end) "
     "coroutine.resume(co) root = co",
     "return function(co) return drive(co, {'m', 'l'}) .. ' ' .. drive(coroutine.create(function() "
     "  return {1, coroutine.yield()} end), {1, 2}) end"},
    {"yield from a vararg function",
     "local co = coroutine.create(function(...) local t = {...} local s = 0 "
     "  for i = 1, select('#', ...) do s = s + coroutine.yield(t[i], ...) end return s, ... end) "
     "coroutine.resume(co, 10, 20, 30) root = co",
     kDrive},
    {"yield inside a generic-for iterator",
     "local function it(s, i) i = i + 1 if i > 3 then return nil end coroutine.yield('it' .. i) return i, s end "
     "local co = coroutine.create(function() local acc = 0 for i, s in it, 'st', 0 do acc = acc + i end return acc end) "
     "coroutine.resume(co) root = co",
     kDrive},
    {"yield as a tail call",
     "local co = coroutine.create(function(a) local b = a * 2 return coroutine.yield(b) end) "
     "coroutine.resume(co, 21) root = co",
     kDrive},
    {"not started yet",
     "root = coroutine.create(function(a) local b = coroutine.yield(a * 2) return a + b end)",
     kDrive},
    {"finished and failed coroutines",
     "local done = coroutine.create(function() return 1 end) coroutine.resume(done) "
     "local failed = coroutine.create(function() error('x') end) coroutine.resume(failed) "
     "root = {done, failed}",
     "return function(r) return drive(r[1], {1}) .. ' ' .. drive(r[2], {1}) end"},
    {"a C function as the coroutine's body",
     "local co = coroutine.create(coroutine.yield) coroutine.resume(co, 'a') root = co",
     kDrive},
    {"deep recursion before the yield",
     "local function down(n) if n == 0 then return coroutine.yield('bottom') end return n + down(n - 1) end "
     "local co = coroutine.create(function() return down(150) end) coroutine.resume(co) root = co",
     kDrive},
    {"a coroutine suspended while resuming another",
     "local inner = coroutine.create(function() local x = coroutine.yield('in1') return x * 3 end) "
     "local outer = coroutine.create(function() local _, v = coroutine.resume(inner) "
     "  local w = coroutine.yield(v) local _, r = coroutine.resume(inner, w) return r end) "
     "coroutine.resume(outer) root = {outer, inner}",
     "return function(r) return drive(r[1], {7}) .. ' ' .. coroutine.status(r[2]) end"},
    {"a coroutine that holds itself",
     "local co co = coroutine.create(function() local me = co local n = coroutine.yield() "
     "  return coroutine.status(me), n end) coroutine.resume(co) root = {co, co}",
     "return function(r) assert(r[1] == r[2]) return drive(r[1], {'n'}) end"},
};

TEST_F(PersistenceTest, SuspendedCoroutinesResumeInAFreshStateLikeTheOriginal) {
    for (const CoroutineCase& c : kCoroutineCases) {
        SCOPED_TRACE(c.name);
        LuaState original, fresh;
        Prepare(original);
        Prepare(fresh);
        ASSERT_EQ("", original.Run(c.setup));
        std::string data = original.RunString("return pluto.persist(perms_out, root)");
        ASSERT_FALSE(data.empty());
        std::string want = original.RunString(std::string("return (function() ") + c.run + " end)()(root)");
        fresh.SetString("data", data);
        EXPECT_EQ(want, fresh.RunString(std::string("local root = pluto.unpersist(perms_in, data) "
                                                     "return (function() ") + c.run + " end)()(root)"));
    }
}

TEST_F(PersistenceTest, RestoredCoroutineCanBePersistedAgain) {
    b.SetString("data", PersistIn(a, R"lua(
        local co = coroutine.create(function() local n = 0
            while true do n = n + coroutine.yield(n) end end)
        coroutine.resume(co) coroutine.resume(co, 5)
        return co
    )lua"));
    EXPECT_EQ("true 12", b.RunString(R"lua(
        local co = pluto.unpersist(perms_in, data)
        coroutine.resume(co, 1)
        local again = pluto.unpersist(perms_in, pluto.persist(perms_out, co))
        local ok, v = coroutine.resume(again, 6)
        return tostring(ok) .. " " .. v
    )lua"));
}

}  // namespace
}  // namespace persistence_test
