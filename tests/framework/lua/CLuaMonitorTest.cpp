#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <luabind/luabind.hpp>

#include "LuaTestSupport.h"
#include "framework/data/CFileMonitor.h"
#include "framework/lua/CLua_lua.h"
#include "support/TempDir.h"

using kv::CFileMonitor;
using kv::lua::CLua;
using lua_test::GlobalNumber;
using lua_test::GlobalString;
using testing_support::TempDir;

namespace {

// Watchers poll quickly here; file times are moved explicitly instead of
// waiting for the clock, so every wait below is short and bounded.
class CLuaMonitorTest : public lua_test::LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        CFileMonitor::SetPollIntervalForTesting(kPollMs);
        script = dir.Write("watched.lua", "loads = (loads or 0) + 1\nfunction greet() return 'v1' end\n");
    }
    void TearDown() override {
        CFileMonitor::SetDisabled(false);
        CFileMonitor::SetPollIntervalForTesting(1000);
        LuaTest::TearDown();
    }

    // Gives a freshly started watcher time to note the file's current time.
    static void LetWatchersStart() { std::this_thread::sleep_for(std::chrono::milliseconds(6 * kPollMs)); }

    // New contents under the old last-write time: the touch that follows is
    // then the one change a watcher can see. (A plain write is a change of
    // its own, which a busy machine's watcher may report after the touch's,
    // as a second reload.)
    void Rewrite(const std::string& content) {
        struct stat st {};
        ASSERT_EQ(0, stat(script.c_str(), &st));
        dir.Write("watched.lua", content);
        timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(0, utimensat(AT_FDCWD, script.c_str(), times, 0));
    }

    // Moves the file's last-write time ten seconds on.
    void Touch() {
        struct stat st {};
        ASSERT_EQ(0, stat(script.c_str(), &st));
        timespec times[2] = {st.st_atim, st.st_mtim};
        times[1].tv_sec += 10;
        ASSERT_EQ(0, utimensat(AT_FDCWD, script.c_str(), times, 0));
    }

    // Touches the script and calls CheckFileChanges until `done` holds. A
    // watcher slowed down by a busy machine may note the touched time as its
    // first one, so the touch is repeated a few times (all waits bounded).
    template <typename Done>
    bool TouchUntil(CLua& machine, Done done) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Touch();
            for (int i = 0; i < 100; ++i) {
                machine.CheckFileChanges();
                if (done())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return false;
    }
    bool TouchUntilLoads(CLua& machine, double expected) {
        return TouchUntil(machine, [&] { return GlobalNumber(machine, "loads") >= expected; });
    }

    static constexpr int kPollMs = 20;
    TempDir dir;
    std::string script;
};

}  // namespace

TEST_F(CLuaMonitorTest, SameScriptTwiceIsWatchedOnceAndReloadedOncePerChange) {
    CLua machine("", true);
    machine.LoadScript(script);
    machine.LoadScript(script);
    EXPECT_EQ(2, GlobalNumber(machine, "loads"));
    EXPECT_EQ(1u, machine.GetFileMonitor().GetFileCount());
    ASSERT_TRUE(machine.DoString("survivor = 'kept'"));
    LetWatchersStart();

    machine.CheckFileChanges();
    EXPECT_EQ(2, GlobalNumber(machine, "loads"));  // nothing changed yet

    Rewrite("loads = (loads or 0) + 1\nfunction greet() return 'v2' end\n");
    ASSERT_TRUE(TouchUntilLoads(machine, 3));
    EXPECT_EQ(3, GlobalNumber(machine, "loads"));
    ASSERT_TRUE(machine.DoString("greeting = greet()"));
    EXPECT_EQ("v2", GlobalString(machine, "greeting"));
    EXPECT_EQ("kept", GlobalString(machine, "survivor"));

    // Until the file changes again, further checks reload nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * kPollMs));
    machine.CheckFileChanges();
    machine.CheckFileChanges();
    EXPECT_EQ(3, GlobalNumber(machine, "loads"));

    ASSERT_TRUE(TouchUntilLoads(machine, 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * kPollMs));
    machine.CheckFileChanges();
    EXPECT_EQ(4, GlobalNumber(machine, "loads"));
    EXPECT_TRUE(Boxes().empty());
}

// A script that checks for changes itself (as the game's main script does)
// must not find its own change again while it is being reloaded.
TEST_F(CLuaMonitorTest, AScriptCheckingForChangesWhileReloadedRunsOncePerChange) {
    CLua machine("", true);
    lua_State* L = machine.GetState();
    luabind::module(L)[kv::lua::LuaBindCLua()];
    luabind::globals(L)["machine"] = &machine;
    dir.Write("watched.lua", "loads = (loads or 0) + 1\nmachine:CheckFileChanges()\n");
    machine.LoadScript(script);
    EXPECT_EQ(1, GlobalNumber(machine, "loads"));
    LetWatchersStart();

    ASSERT_TRUE(TouchUntilLoads(machine, 2));
    EXPECT_EQ(2, GlobalNumber(machine, "loads")) << "reloaded itself from its own check";
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * kPollMs));
    machine.CheckFileChanges();
    EXPECT_EQ(2, GlobalNumber(machine, "loads"));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front().text;
}

TEST_F(CLuaMonitorTest, BrokenEditShowsTheErrorAndKeepsTheOldDefinitions) {
    CLua machine("", true);
    machine.LoadScript(script);
    LetWatchersStart();

    Rewrite("loads = = 1\n");
    ASSERT_TRUE(TouchUntil(machine, [] { return !Boxes().empty(); }));
    const auto boxes = Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Lua Error!", boxes[0].caption);
    EXPECT_EQ(1, GlobalNumber(machine, "loads"));
    ASSERT_TRUE(machine.DoString("greeting = greet()"));
    EXPECT_EQ("v1", GlobalString(machine, "greeting"));
}

TEST_F(CLuaMonitorTest, MachineWithoutMonitoringWatchesNothing) {
    CLua machine("", false);
    machine.LoadScript(script);
    EXPECT_EQ(0u, machine.GetFileMonitor().GetFileCount());
    LetWatchersStart();
    Touch();
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * kPollMs));
    machine.CheckFileChanges();
    EXPECT_EQ(1, GlobalNumber(machine, "loads"));
}

TEST_F(CLuaMonitorTest, DisabledMonitoringNeverReloads) {
    CFileMonitor::SetDisabled(true);
    CLua machine("", true);
    machine.LoadScript(script);
    EXPECT_EQ(0u, machine.GetFileMonitor().GetFileCount());
    LetWatchersStart();
    Touch();
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * kPollMs));
    machine.CheckFileChanges();
    EXPECT_EQ(1, GlobalNumber(machine, "loads"));
}

TEST_F(CLuaMonitorTest, DestroyingTheMachineEndsItsWatchers) {
    const int before = CFileMonitor::GetLiveWatcherCount();
    {
        CLua machine("", true);
        machine.LoadScript(script);
        LetWatchersStart();
        EXPECT_EQ(before + 1, CFileMonitor::GetLiveWatcherCount());
    }
    EXPECT_EQ(before, CFileMonitor::GetLiveWatcherCount());
}
