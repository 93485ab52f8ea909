#include <luabind/luabind.hpp>

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "LuaTestSupport.h"
#include "support/TempDir.h"

using kv::lua::CLua;
using lua_test::GlobalNumber;
using lua_test::GlobalString;
using lua_test::GlobalType;
using testing_support::TempDir;

namespace {

class CLuaMachineTest : public lua_test::LuaTest {};

// Switches the working folder for one test, so that scripts are found by
// the relative, backslashed paths the game uses.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& path) {
        char buffer[4096];
        mPrevious = getcwd(buffer, sizeof buffer) ? buffer : ".";
        EXPECT_EQ(0, chdir(path.c_str()));
    }
    ~WorkingFolder() { (void)!chdir(mPrevious.c_str()); }

private:
    std::string mPrevious;
};

// Counts Bind per state, to show that it runs once for every new state.
class CCountingLua : public CLua {
public:
    using CLua::CLua;
    void Bind(lua_State* state) override {
        ++binds;
        lastBound = state;
    }
    int binds = 0;
    lua_State* lastBound = nullptr;
};

}  // namespace

TEST_F(CLuaMachineTest, DuplicateIdThrowsAndKeepsTheFirstMachine) {
    CLua first("duplicate id");
    try {
        CLua second("duplicate id");
        FAIL() << "a second machine with the same id was created";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Creating kv::lua::CLua with non-unique id - \"duplicate id\"", e.what());
    }
    EXPECT_EQ(&first, CLua::FindById("duplicate id"));
}

TEST_F(CLuaMachineTest, AnonymousMachinesCoexistAndAreNotFindable) {
    CLua a;
    CLua b("", true);
    EXPECT_NE(nullptr, a.GetState());
    EXPECT_NE(nullptr, b.GetState());
    EXPECT_NE(a.GetState(), b.GetState());
    EXPECT_EQ(nullptr, CLua::FindById(""));
}

TEST_F(CLuaMachineTest, FindByIdAfterDestructionIsNullAndTheIdIsFreeAgain) {
    {
        CLua machine("short lived");
        EXPECT_EQ(&machine, CLua::FindById("short lived"));
    }
    EXPECT_EQ(nullptr, CLua::FindById("short lived"));
    CLua again("short lived");
    EXPECT_EQ(&again, CLua::FindById("short lived"));
}

TEST_F(CLuaMachineTest, OpensTheLibrariesScriptsExpectAndNothingElse) {
    CLua machine;
    struct Case {
        const char* expression;
        const char* type;
    };
    const Case cases[] = {
        {"coroutine", "table"},       {"coroutine.create", "function"},
        {"coroutine.yield", "function"}, {"string.format", "function"},
        {"table.insert", "function"}, {"math.floor", "function"},
        {"io.open", "function"},      {"os.time", "function"},
        {"loadfile", "function"},     {"dofile", "function"},
        {"pcall", "function"},        {"debug", "nil"},
        {"require", "nil"},           {"package", "nil"},
        {"module", "nil"},            {"loadlib", "nil"},
        {"bit32", "nil"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(machine.DoString(std::string("probe = type(") + c.expression + ")"));
        EXPECT_EQ(c.type, GlobalString(machine, "probe")) << c.expression;
    }
    EXPECT_TRUE(Boxes().empty());
}

// luabind places objects that need 16-byte alignment in userdata.
TEST_F(CLuaMachineTest, UserdataIsAlignedForLuabindObjects) {
    CLua machine;
    lua_State* L = machine.GetState();
    for (size_t size : {1u, 8u, 24u, 100u}) {
        void* block = lua_newuserdata(L, size);
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % 16) << size;
        lua_pop(L, 1);
    }
}

TEST_F(CLuaMachineTest, CoroutinesRun) {
    CLua machine;
    ASSERT_TRUE(machine.DoString(
        "local co = coroutine.create(function(a)\n"
        "  local b = coroutine.yield(a + 1)\n"
        "  return b * 2\n"
        "end)\n"
        "local ok1, first = coroutine.resume(co, 1)\n"
        "local ok2, second = coroutine.resume(co, 10)\n"
        "trace = tostring(ok1) .. ' ' .. first .. ' ' .. tostring(ok2) .. ' ' .. second ..\n"
        "        ' ' .. coroutine.status(co)"));
    EXPECT_EQ("true 2 true 20 dead", GlobalString(machine, "trace"));
}

TEST_F(CLuaMachineTest, LoadScriptRunsTheFileOnTheSameState) {
    TempDir dir;
    const std::string first = dir.Write("first.lua", "value = 7\nfunction twice(x) return 2 * x end\n");
    const std::string second = dir.Write("second.lua", "value = twice(value)\n");
    CLua machine;
    machine.LoadScript(first);
    machine.LoadScript(second);
    EXPECT_EQ(14, GlobalNumber(machine, "value"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ((std::set<std::string>{first, second}), machine.GetLoadedScripts());
}

TEST_F(CLuaMachineTest, SyntaxErrorShowsOneBoxNamingThePathAndKeepsTheStack) {
    TempDir dir;
    dir.Write("scripts/init.lua", "x = = 1\n");
    dir.Write("scripts/next.lua", "after = 'loaded'\n");
    WorkingFolder folder(dir.Path());
    CLua machine;
    lua_State* L = machine.GetState();
    lua_pushinteger(L, 5);  // a caller's value that must survive
    const int height = lua_gettop(L);

    machine.LoadScript("scripts\\init.lua");

    EXPECT_EQ(height, lua_gettop(L));
    EXPECT_EQ(5, lua_tointeger(L, -1));
    const auto boxes = Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Lua Error!", boxes[0].caption);
    EXPECT_EQ(0u, boxes[0].text.find("scripts\\init.lua:1:")) << boxes[0].text;

    machine.LoadScript("scripts\\next.lua");
    EXPECT_EQ(1u, Boxes().size());
    EXPECT_EQ("loaded", GlobalString(machine, "after"));
}

TEST_F(CLuaMachineTest, ScriptErrorsEndInOneLuaErrorBox) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* content;  // null: the file does not exist
        const char* expected;
    };
    const Case cases[] = {
        {"missing.lua", nullptr, "missing.lua"},
        {"runtime.lua", "error('script failed', 0)\n", "script failed"},
        {"table_error.lua", "error({})\n", ""},
    };
    CLua machine;
    for (const Case& c : cases) {
        platform::ClearMessageBoxLog();
        const std::string path = c.content ? dir.Write(c.name, c.content) : dir / c.name;
        const int height = lua_gettop(machine.GetState());
        machine.LoadScript(path);
        EXPECT_EQ(height, lua_gettop(machine.GetState())) << c.name;
        const auto boxes = Boxes();
        ASSERT_EQ(1u, boxes.size()) << c.name;
        EXPECT_EQ("Lua Error!", boxes[0].caption);
        if (*c.expected)
            EXPECT_NE(std::string::npos, boxes[0].text.find(c.expected)) << boxes[0].text;
        else
            EXPECT_EQ("", boxes[0].text);
    }
}

TEST_F(CLuaMachineTest, DoStringReportsFailures) {
    CLua machine;
    struct Case {
        const char* code;
        bool ok;
        const char* boxText;  // part of the "Lua Error!" text; null: no box
    };
    const Case cases[] = {
        {"answer = 42", true, nullptr},
        {"answer = = 1", false, "unexpected symbol"},
        {"error('from DoString', 0)", false, "from DoString"},
        {"local t = nil; t.field = 1", false, "attempt to index"},
    };
    for (const Case& c : cases) {
        platform::ClearMessageBoxLog();
        const int height = lua_gettop(machine.GetState());
        EXPECT_EQ(c.ok, machine.DoString(c.code)) << c.code;
        EXPECT_EQ(height, lua_gettop(machine.GetState())) << c.code;
        const auto boxes = Boxes();
        if (!c.boxText) {
            EXPECT_TRUE(boxes.empty()) << c.code;
            continue;
        }
        ASSERT_EQ(1u, boxes.size()) << c.code;
        EXPECT_EQ("Lua Error!", boxes[0].caption);
        EXPECT_NE(std::string::npos, boxes[0].text.find(c.boxText)) << boxes[0].text;
    }
    EXPECT_EQ(42, GlobalNumber(machine, "answer"));
}

TEST_F(CLuaMachineTest, CloseDropsTheStateAndLoadScriptMakesANewOne) {
    TempDir dir;
    const std::string script = dir.Write("fresh.lua", "fresh = true\n");
    CCountingLua machine;
    ASSERT_TRUE(machine.DoString("old = 1"));
    machine.Close();
    EXPECT_EQ(nullptr, machine.GetState());
    EXPECT_FALSE(machine.IsBound());
    EXPECT_FALSE(machine.DoString("old = 2"));  // no state: nothing runs
    EXPECT_TRUE(Boxes().empty());

    machine.LoadScript(script);
    ASSERT_NE(nullptr, machine.GetState());
    EXPECT_EQ("nil", GlobalType(machine, "old"));
    EXPECT_EQ("boolean", GlobalType(machine, "fresh"));
    EXPECT_EQ(1, machine.binds);
    EXPECT_EQ(machine.GetState(), machine.lastBound);
}

TEST_F(CLuaMachineTest, BindRunsOncePerState) {
    TempDir dir;
    const std::string script = dir.Write("noop.lua", "");
    CCountingLua machine;
    EXPECT_EQ(0, machine.binds);  // not before the first script
    machine.LoadScript(script);
    machine.LoadScript(script);
    EXPECT_EQ(1, machine.binds);

    machine.CreateState();
    EXPECT_FALSE(machine.IsBound());
    machine.EnsureBound();
    machine.EnsureBound();
    EXPECT_EQ(2, machine.binds);
    EXPECT_EQ(machine.GetState(), machine.lastBound);
}

TEST_F(CLuaMachineTest, ScriptsOpenFilesThroughThePathResolver) {
    TempDir dir;
    dir.Write("data/file.txt", "resolved");
    WorkingFolder folder(dir.Path());
    CLua machine;
    ASSERT_TRUE(machine.DoString(
        "local f = assert(io.open('DATA\\\\File.TXT', 'r'))\n"
        "content = f:read('*a')\n"
        "f:close()\n"));
    EXPECT_EQ("resolved", GlobalString(machine, "content"));
}

// A C++ exception thrown by a bound function must become a Lua error in the
// calling script instead of unwinding through Lua.
namespace {
void ThrowRuntimeError() { throw std::runtime_error("thrown by C++"); }
}  // namespace

TEST_F(CLuaMachineTest, CppExceptionInBoundFunctionBecomesLuaError) {
    CLua machine;
    luabind::module(machine.GetState())[luabind::def("throw_from_cpp", &ThrowRuntimeError)];

    ASSERT_TRUE(machine.DoString(
        "local ok\nok, message = pcall(throw_from_cpp)\nstatus = tostring(ok)\nafter = 'continued'"));
    EXPECT_EQ("false", GlobalString(machine, "status"));
    EXPECT_NE(std::string::npos, GlobalString(machine, "message").find("thrown by C++"));
    EXPECT_EQ("continued", GlobalString(machine, "after"));

    const int height = lua_gettop(machine.GetState());
    EXPECT_FALSE(machine.DoString("throw_from_cpp()"));
    EXPECT_EQ(height, lua_gettop(machine.GetState()));
    const auto boxes = Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Lua Error!", boxes[0].caption);
    EXPECT_NE(std::string::npos, boxes[0].text.find("thrown by C++"));
}

namespace {

// A precompiled chunk and a damaged copy of it, in files beside a text script.
class BinaryChunkTest : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        ASSERT_TRUE(machine.DoString("chunk = string.dump(function() ran = 'binary' return 42 end)\n"
                                     "damaged = chunk:sub(1, 20) .. string.rep('\\255', 40) .. chunk:sub(61)"));
        lua_State* L = machine.GetState();
        for (const char* name : {"chunk", "damaged"}) {
            lua_getglobal(L, name);
            size_t length = 0;
            const char* bytes = lua_tolstring(L, -1, &length);
            mDir.Write(std::string(name) + ".luac", std::string(bytes, length));
            lua_pop(L, 1);
        }
        luabind::globals(L)["chunk_path"] = mDir / "chunk.luac";
        luabind::globals(L)["damaged_path"] = mDir / "damaged.luac";
        luabind::globals(L)["text_path"] = mDir.Write("text.lua", "ran = 'text' return 7");
    }

    TempDir mDir;
    CLua machine;
};

}  // namespace

// Every way a script or the program runs a chunk refuses precompiled ones: a
// damaged one would crash the machine, and a sound one is no script text.
TEST_F(BinaryChunkTest, BinaryChunksAreRefusedThroughEveryEntryPoint) {
    struct Case {
        const char* name;
        std::string code;  // leaves `result` ("true" when refused) and `message`
    };
    auto viaLoad = [](const std::string& call) {
        return "local f, m = " + call + "\nresult = tostring(f == nil)\nmessage = tostring(m)";
    };
    auto viaDoFile = [](const std::string& path) {
        return "local ok, m = pcall(dofile, " + path + ")\nresult = tostring(not ok)\nmessage = tostring(m)";
    };
    const Case cases[] = {
        {"load", viaLoad("load(chunk)")},
        {"load, damaged", viaLoad("load(damaged)")},
        {"load asking for binary", viaLoad("load(chunk, 'c', 'b')")},
        {"load asking for both", viaLoad("load(chunk, 'c', 'bt', {})")},
        {"load from a reader", viaLoad("load(function() local c = chunk chunk_read = (chunk_read or 0) + 1 "
                                       "if chunk_read == 1 then return c end end)")},
        {"loadstring", viaLoad("loadstring(chunk)")},
        {"loadfile", viaLoad("loadfile(chunk_path)")},
        {"loadfile asking for binary", viaLoad("loadfile(damaged_path, 'b')")},
        {"dofile", viaDoFile("chunk_path")},
        {"dofile, damaged", viaDoFile("damaged_path")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(machine.DoString("ran = nil result = nil message = nil chunk_read = nil\n" + c.code));
        EXPECT_EQ("true", GlobalString(machine, "result"));
        EXPECT_NE(std::string::npos, GlobalString(machine, "message").find("binary chunk"))
            << GlobalString(machine, "message");
        EXPECT_EQ("nil", lua_test::GlobalType(machine, "ran"));
        EXPECT_TRUE(Boxes().empty());
    }

    // The machine's own entry points report through its error box.
    const std::string paths[] = {mDir / "chunk.luac", mDir / "damaged.luac"};
    for (const std::string& path : paths) {
        platform::ClearMessageBoxLog();
        machine.LoadScript(path);
        ASSERT_EQ(1u, Boxes().size()) << path;
        EXPECT_EQ("Lua Error!", Boxes()[0].caption);
        EXPECT_NE(std::string::npos, Boxes()[0].text.find("binary chunk")) << Boxes()[0].text;
    }
    lua_State* L = machine.GetState();
    lua_getglobal(L, "chunk");
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    const std::string chunk(bytes, length);
    lua_pop(L, 1);
    platform::ClearMessageBoxLog();
    EXPECT_FALSE(machine.DoString(chunk));
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_NE(std::string::npos, Boxes()[0].text.find("binary chunk")) << Boxes()[0].text;
    EXPECT_EQ("nil", lua_test::GlobalType(machine, "ran"));
}

TEST_F(BinaryChunkTest, TextChunksStillLoadThroughEveryEntryPoint) {
    ASSERT_TRUE(machine.DoString(
        "results = table.concat({load('return 1')(), load('return 2', 'c', 't')(), loadstring('return 3')(),\n"
        "                        loadfile(text_path)(), dofile(text_path)}, ',')"));
    EXPECT_EQ("1,2,3,7,7", GlobalString(machine, "results"));
    ASSERT_TRUE(machine.DoString("ran = nil"));
    machine.LoadScript(mDir / "text.lua");
    EXPECT_EQ("text", GlobalString(machine, "ran"));
    EXPECT_TRUE(Boxes().empty());
}
