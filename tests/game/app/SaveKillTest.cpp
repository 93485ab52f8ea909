// A save killed at any moment: a child process writes a save and its
// scripts' companion over and over and is killed at random moments; after
// each kill both files on disk are whole (the old save or the new one, never
// a mixture or a torso) and load.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/string.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "SaveTestSupport.h"
#include "framework/lua/LuaPersistence.h"
#include "game/app/ArchiveChecks.h"
#include "game/app/CArchiveFile.h"
#include "platform/LuaFileHooks.h"
#include "support/TempDir.h"

namespace {

using tg::CArchiveFile;

// Large enough that a write takes a while, so kills land inside writes.
const size_t kBlobSize = 384 * 1024;

std::string Blob(int32_t n) {
    std::string blob(kBlobSize, '\0');
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<char>((i * 31 + static_cast<size_t>(n)) & 0xff);
    return blob;
}

std::string Payload(int32_t n) {
    std::ostringstream stream(std::ios::binary);
    {
        boost::archive::binary_oarchive ar(stream, 0);
        const std::string blob = Blob(n);
        ar << n << blob;
    }
    return stream.str();
}

// The save's number; fails the test unless the whole save loads.
int32_t LoadSave(const std::string& folder) {
    std::string payload;
    const CArchiveFile::Result result = CArchiveFile::Read(folder, "saves\\1", payload);
    EXPECT_TRUE(result) << result.message;
    if (!result)
        return -1;
    int32_t n = -1;
    std::string blob;
    try {
        tg::LoadCheckedArchive(payload, [&](auto& ar) { ar >> n >> blob; });
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return -1;
    }
    EXPECT_TRUE(blob == Blob(n)) << "save " << n << " is not the one written under its number";
    return n;
}

lua_State* NewMachine() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    platform::InstallLuaFileHooks(L);
    luaopen_pluto(L);
    lua_pop(L, 1);
    return L;
}

// The scripts' side: the companion written with io.open and the
// persistence library, as the game's lua_save does.
const char kCompanionScript[] = R"(
function blob(n) return string.rep(string.char(n % 256), 200000) .. n end
function lua_save(path, n)
  local file = assert(io.open(path, "wb"))
  file:write(pluto.persist({}, { n = n, blob = blob(n) }))
  assert(file:close())
end
function lua_load(path)
  local file = assert(io.open(path, "rb"))
  local data = file:read("*a")
  file:close()
  local t = pluto.unpersist({}, data)
  assert(t.blob == blob(t.n), "the companion's parts belong to different saves")
  return t.n
end
)";

int32_t LoadCompanion(lua_State* L, const std::string& path) {
    lua_getglobal(L, "lua_load");
    lua_pushstring(L, path.c_str());
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
        ADD_FAILURE() << lua_tostring(L, -1);
        lua_pop(L, 1);
        return -1;
    }
    const int32_t n = static_cast<int32_t>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return n;
}

[[noreturn]] void SaveForever(const std::string& folder, int32_t first) {
    lua_State* L = NewMachine();
    if (luaL_dostring(L, kCompanionScript) != LUA_OK)
        _exit(2);
    const std::string companion = folder + "saves\\1.lua";
    for (int32_t n = first;; ++n) {
        if (!CArchiveFile::Write(folder, "saves\\1", Payload(n)))
            _exit(3);
        lua_getglobal(L, "lua_save");
        lua_pushstring(L, companion.c_str());
        lua_pushinteger(L, n);
        if (lua_pcall(L, 2, 0, 0) != LUA_OK)
            _exit(4);
    }
}

// A temporary file beside either target: a write was killed part-way.
bool TemporaryLeft(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder + "saves")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("1.tmp", 0) == 0 || name.rfind("1.lua.tmp", 0) == 0)
            return true;
    }
    return false;
}

TEST(SaveKill, AKilledSaveLeavesTheOldOrTheNewFileAndBothLoad) {
    save_fixtures::TempDataFolder data;
    const std::string folder = data.Path();
    lua_State* L = NewMachine();
    ASSERT_EQ(LUA_OK, luaL_dostring(L, kCompanionScript));
    // Save 0 is there before the first kill.
    ASSERT_TRUE(CArchiveFile::Write(folder, "saves\\1", Payload(0)));
    lua_getglobal(L, "lua_save");
    lua_pushstring(L, (folder + "saves\\1.lua").c_str());
    lua_pushinteger(L, 0);
    ASSERT_EQ(LUA_OK, lua_pcall(L, 2, 0, 0));

    std::mt19937 random(2026);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int32_t save = 0, companion = 0;
    int rounds = 0, advanced = 0, midWrite = 0;
    while (std::chrono::steady_clock::now() < deadline && rounds < 200) {
        ++rounds;
        const int32_t first = std::max(save, companion) + 1;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever(folder, first);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 80000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: status " << status;

        const int32_t nowSave = LoadSave(folder);
        const int32_t nowCompanion = LoadCompanion(L, folder + "saves/1.lua");
        ASSERT_GE(nowSave, 0) << "round " << rounds;
        ASSERT_GE(nowCompanion, 0) << "round " << rounds;
        // The old save or one the child finished; never an older one.
        EXPECT_TRUE(nowSave == save || nowSave >= first) << nowSave << " after " << save;
        EXPECT_TRUE(nowCompanion == companion || nowCompanion >= first)
            << nowCompanion << " after " << companion;
        if (nowSave != save || nowCompanion != companion)
            ++advanced;
        if (TemporaryLeft(folder))
            ++midWrite;
        save = nowSave;
        companion = nowCompanion;
    }
    lua_close(L);
    std::printf("%d kills, %d inside a write, %d after a finished save\n", rounds, midWrite, advanced);
    EXPECT_GT(advanced, 0) << "no child got a save done: the test proved nothing";
    EXPECT_GT(midWrite, 0) << "no kill fell inside a write: the test proved little";

    // What killed writes left is cleared by the next write of the same file.
    ASSERT_TRUE(CArchiveFile::Write(folder, "saves\\1", Payload(1)));
    lua_State* writer = NewMachine();
    ASSERT_EQ(LUA_OK, luaL_dostring(writer, kCompanionScript));
    lua_getglobal(writer, "lua_save");
    lua_pushstring(writer, (folder + "saves\\1.lua").c_str());
    lua_pushinteger(writer, 1);
    ASSERT_EQ(LUA_OK, lua_pcall(writer, 2, 0, 0));
    lua_close(writer);
    EXPECT_FALSE(TemporaryLeft(folder));
}

}  // namespace
