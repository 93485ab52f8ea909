#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/LuaFileHooks.h"
#include "ScopedWorkingFolder.h"

namespace {

class LuaFileHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        platform::InstallLuaFileHooks(L);
        ::mkdir("saves", 0700);
        Dir().Write("Scripts/Data.txt", "first\nsecond\n");
    }
    void TearDown() override { lua_close(L); }

    // Runs a chunk; returns "" on success or the error message.
    std::string Run(const std::string& code) {
        const int top = lua_gettop(L);
        std::string error;
        if (luaL_dostring(L, code.c_str()) != LUA_OK) error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, top);
        return error;
    }
    std::string Global(const char* name) {
        lua_getglobal(L, name);
        const char* s = lua_tostring(L, -1);
        std::string value = s ? s : "<nil>";
        lua_pop(L, 1);
        return value;
    }
    const testing_support::TempDir& Dir() const { return mFolder.Dir(); }

    ScopedWorkingFolder mFolder;
    lua_State* L = nullptr;
};

TEST_F(LuaFileHooksTest, LoadLuaFileNamesTheChunkAsWritten) {
    Dir().Write("Scripts/Init.lua", "x = 1\nlocal = = 2\n");
    const int top = lua_gettop(L);
    EXPECT_EQ(platform::LoadLuaFile(L, "scripts\\init.lua"), LUA_ERRSYNTAX);
    const std::string message = lua_tostring(L, -1);
    EXPECT_EQ(message.rfind("scripts\\init.lua:2:", 0), 0u) << message;
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), top);
}

// A precompiled chunk is refused unless the caller names a binary mode.
TEST_F(LuaFileHooksTest, LoadLuaFileTakesTextOnlyUnlessToldOtherwise) {
    ASSERT_EQ(Run("local f = io.open('Scripts/Bin.luac', 'wb') f:write(string.dump(function() end)) f:close()"), "");
    EXPECT_EQ(platform::LoadLuaFile(L, "scripts\\bin.luac"), LUA_ERRSYNTAX);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("attempt to load a binary chunk"), std::string::npos)
        << lua_tostring(L, -1);
    lua_pop(L, 1);
    EXPECT_EQ(platform::LoadLuaFile(L, "scripts\\bin.luac", "b"), LUA_OK);
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaFileHooksTest, LoadLuaFileRuntimeErrorsAndMissingFiles) {
    // A first line starting with '#' and a byte-order mark are skipped, line
    // numbers stay right.
    Dir().Write("Scripts/Run.lua", "\xEF\xBB\xBF#!/usr/bin/lua\nvalue = 5\nerror('boom')\n");
    ASSERT_EQ(platform::LoadLuaFile(L, "SCRIPTS\\run.lua"), LUA_OK);
    ASSERT_NE(lua_pcall(L, 0, 0, 0), LUA_OK);
    EXPECT_EQ(std::string(lua_tostring(L, -1)), "SCRIPTS\\run.lua:3: boom");
    lua_pop(L, 1);
    EXPECT_EQ(Global("value"), "5");

    EXPECT_EQ(platform::LoadLuaFile(L, "scripts\\none.lua"), LUA_ERRFILE);
    EXPECT_EQ(std::string(lua_tostring(L, -1)).rfind("cannot open scripts\\none.lua: ", 0), 0u) << lua_tostring(L, -1);
    lua_pop(L, 1);
    EXPECT_EQ(platform::LoadLuaFile(L, "scripts"), LUA_ERRFILE);
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaFileHooksTest, IoOpenReadsAndWritesThroughTheResolver) {
    EXPECT_EQ(Run("local f = assert(io.open('scripts\\\\DATA.TXT', 'r'))\n"
                  "read = f:read('*l') .. '+' .. f:read('*l')\n"
                  "f:close()\n"
                  "local w = assert(io.open('Saves\\\\3.lua', 'wb'))\n"
                  "w:write('persisted')\n"
                  "w:close()\n"),
              "");
    EXPECT_EQ(Global("read"), "first+second");
    EXPECT_EQ(testing_support::ReadWholeFile(Dir() / "saves/3.lua"), "persisted");
    struct stat st;
    ASSERT_EQ(::stat("saves/3.lua", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Append mode and io.type see a real file handle.
    EXPECT_EQ(Run("local a = assert(io.open('saves\\\\3.LUA', 'a+b'))\n"
                  "kind = io.type(a)\n"
                  "a:write('!')\n"
                  "a:close()\n"
                  "closed = io.type(a)\n"),
              "");
    EXPECT_EQ(Global("kind"), "file");
    EXPECT_EQ(Global("closed"), "closed file");
    EXPECT_EQ(testing_support::ReadWholeFile(Dir() / "saves/3.lua"), "persisted!");
}

TEST_F(LuaFileHooksTest, IoOpenRefusesASymlinkForWritingAndReportsFailures) {
    Dir().Write("other.txt", "keep");
    ASSERT_EQ(::symlink((Dir() / "other.txt").c_str(), "saves/4.lua"), 0);
    EXPECT_EQ(Run("f, message, code = io.open('saves\\\\4.lua', 'wb')\n"
                  "ok = tostring(f)\n"),
              "");
    EXPECT_EQ(Global("ok"), "nil");
    EXPECT_EQ(Global("message").rfind("saves\\4.lua: ", 0), 0u) << Global("message");
    EXPECT_EQ(Global("code"), std::to_string(ELOOP));
    EXPECT_EQ(testing_support::ReadWholeFile(Dir() / "other.txt"), "keep");

    EXPECT_EQ(Run("f, missing = io.open('saves\\\\none.lua')"), "");
    EXPECT_EQ(Global("missing").rfind("saves\\none.lua: ", 0), 0u);
    EXPECT_NE(Run("io.open('saves\\\\x', 'rw')").find("invalid mode"), std::string::npos);
    // Garbage collection of a failed handle must not close anything.
    EXPECT_EQ(Run("for i = 1, 50 do io.open('none' .. i) end collectgarbage()"), "");
}

// A script's save companion must never be left half written: a file opened
// with "w" replaces the old one only when it is closed.
TEST_F(LuaFileHooksTest, AFileOpenedForWritingReplacesTheOldOneOnlyWhenClosed) {
    Dir().Write("saves/5.lua", "old");
    auto leftovers = [this] {
        int n = 0;
        for (const char* name : {"5.lua", "6.lua"}) {
            const std::string prefix = std::string(name) + ".tmp";
            for (const auto& e : std::filesystem::directory_iterator(Dir() / "saves"))
                n += e.path().filename().string().rfind(prefix, 0) == 0;
        }
        return n;
    };
    ASSERT_EQ(Run("w = assert(io.open('saves\\\\5.lua', 'wb')) w:write('new')"), "");
    EXPECT_EQ(testing_support::ReadWholeFile(Dir() / "saves/5.lua"), "old") << "not yet closed";
    ASSERT_EQ(Run("assert(w:close()) kind = io.type(w)"), "");
    EXPECT_EQ(Global("kind"), "closed file");
    EXPECT_EQ(testing_support::ReadWholeFile(Dir() / "saves/5.lua"), "new");
    struct stat st;
    ASSERT_EQ(::stat("saves/5.lua", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(leftovers(), 0);

    // A script failing part-way, and a handle dropped unclosed, leave the old file.
    EXPECT_NE(Run("local f = assert(io.open('saves\\\\5.lua', 'wb')) f:write('half') error('boom')"), "");
    ASSERT_EQ(Run("local f = assert(io.open('saves\\\\5.lua', 'w')) f:write('dropped') f = nil"), "");
    ASSERT_EQ(Run("collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(testing_support::ReadWholeFile(Dir() / "saves/5.lua"), "new");
    EXPECT_EQ(leftovers(), 0) << "the dropped handles' temporary files are gone";

    // "w+" reads back what it wrote; a new file appears only when closed.
    ASSERT_EQ(Run("local f = assert(io.open('saves\\\\6.lua', 'w+b')) f:write('abc') f:seek('set') "
                  "got = f:read('*a') exists = tostring(io.open('saves\\\\6.lua') ~= nil) f:close()"),
              "");
    EXPECT_EQ(Global("got"), "abc");
    EXPECT_EQ(Global("exists"), "false");
    EXPECT_EQ(testing_support::ReadWholeFile(Dir() / "saves/6.lua"), "abc");
    // A handle still open when the state closes is dropped too (TearDown).
    ASSERT_EQ(Run("pending = assert(io.open('saves\\\\6.lua', 'wb')) pending:write('never')"), "");
}

TEST_F(LuaFileHooksTest, IoLinesInputAndOutputUseTheResolver) {
    EXPECT_EQ(Run("t = {}\n"
                  "for line in io.lines('SCRIPTS\\\\data.txt') do t[#t + 1] = line end\n"
                  "joined = table.concat(t, ',')\n"),
              "");
    EXPECT_EQ(Global("joined"), "first,second");
    const std::string missing = Run("io.lines('scripts\\\\none.txt')");
    EXPECT_NE(missing.find("cannot open file 'scripts\\none.txt'"), std::string::npos) << missing;
    // After the last line the iterator has closed the file.
    EXPECT_NE(Run("local it = io.lines('scripts\\\\data.txt') it() it() it() it()").find("closed"), std::string::npos);

    EXPECT_EQ(Run("io.output('saves\\\\out.txt') io.write('hello') io.close() io.output(io.stdout)\n"
                  "io.input('Saves\\\\OUT.txt') got = io.read('*a') io.close() io.input(io.stdin)\n"),
              "");
    EXPECT_EQ(Global("got"), "hello");
}

TEST_F(LuaFileHooksTest, LoadfileDofileRemoveAndRename) {
    Dir().Write("Scripts/Lib.lua", "local a = ... return (a or 0) + (base or 40) + 2\n");
    Dir().Write("Scripts/Bad.lua", "return (\n");
    EXPECT_EQ(Run("fn = assert(loadfile('scripts\\\\lib.lua'))\n"
                  "r1 = fn(1)\n"
                  "r2 = dofile('SCRIPTS\\\\LIB.lua')\n"
                  "r3 = assert(loadfile('scripts\\\\lib.lua', 't', {base = 100}))()\n"
                  "f, err = loadfile('scripts\\\\bad.lua')\n"
                  "r4 = tostring(f)\n"),
              "");
    EXPECT_EQ(Global("r1"), "43");
    EXPECT_EQ(Global("r2"), "42");
    EXPECT_EQ(Global("r3"), "102");
    EXPECT_EQ(Global("r4"), "nil");
    EXPECT_EQ(Global("err").rfind("scripts\\bad.lua:", 0), 0u) << Global("err");
    EXPECT_EQ(Run("dofile('scripts\\\\none.lua')").rfind("cannot open scripts\\none.lua", 0), 0u);

    Dir().Write("saves/1", "one");
    EXPECT_EQ(Run("assert(os.rename('SAVES\\\\1', 'saves\\\\2'))\n"
                  "gone, why = os.remove('saves\\\\none')\n"
                  "assert(os.remove('Saves\\\\2'))\n"),
              "");
    EXPECT_NE(Global("why").find("saves\\none"), std::string::npos);
    EXPECT_NE(::access("saves/1", F_OK), 0);
    EXPECT_NE(::access("saves/2", F_OK), 0);
}

TEST_F(LuaFileHooksTest, InstallingTwiceChangesNothing) {
    platform::InstallLuaFileHooks(L);
    EXPECT_EQ(Run("t = {} for line in io.lines('scripts\\\\data.txt') do t[#t + 1] = line end n = #t"), "");
    EXPECT_EQ(Global("n"), "2");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(LuaFileHooks, StatesWithoutTheIoLibraryAreLeftAlone) {
    lua_State* L = luaL_newstate();
    luaL_requiref(L, "_G", luaopen_base, 1);
    lua_pop(L, 1);
    platform::InstallLuaFileHooks(L);
    EXPECT_EQ(lua_gettop(L), 0);
    lua_getglobal(L, "io");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_close(L);
}

}  // namespace
