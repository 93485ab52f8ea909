#include "framework/data/CFileMonitor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "WaitFor.h"
#include "support/TempDir.h"

namespace {

using kv::CFileMonitor;
using testing_support::TempDir;
using testing_support::WaitFor;
using namespace std::chrono_literals;

constexpr int kPollMs = 10;

// Sets a file's last-write time to an explicit second, so changes never hang
// on the file system's time resolution.
void SetFileTime(const std::string& path, time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A few poll intervals: long enough for every watcher to have looked again.
void SeveralPolls() { std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs * 8)); }

class FileMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        CFileMonitor::SetPollIntervalForTesting(kPollMs);
        CFileMonitor::SetDisabled(false);
        mBaseWatchers = CFileMonitor::GetLiveWatcherCount();
        mBaseStarted = CFileMonitor::GetStartedWatcherCount();
        mA = mDir.Write("a.lua", "a = 1");
        mB = mDir.Write("b.lua", "b = 1");
        SetFileTime(mA, 1000000);
        SetFileTime(mB, 1000000);
    }
    void TearDown() override {
        CFileMonitor::SetPollIntervalForTesting(1000);
        CFileMonitor::SetDisabled(false);
    }
    bool WatchersAre(int n) {
        return WaitFor([&] { return CFileMonitor::GetLiveWatcherCount() == mBaseWatchers + n; });
    }
    // Every watcher started so far has ended: none is left to open the file later.
    bool StartedAndEnded(int started) {
        return WaitFor([&] {
            return CFileMonitor::GetStartedWatcherCount() == mBaseStarted + started &&
                   CFileMonitor::GetLiveWatcherCount() == mBaseWatchers;
        });
    }

    TempDir mDir;
    std::string mA, mB;
    int mBaseWatchers = 0;
    int mBaseStarted = 0;
};

TEST_F(FileMonitorTest, TheSamePathTwiceStartsOneWatcher) {
    CFileMonitor monitor;
    monitor.AddFile(mA);
    monitor.AddFile(mA);
    EXPECT_EQ(monitor.GetFileCount(), 1u);
    ASSERT_TRUE(WatchersAre(1));
    SeveralPolls();
    EXPECT_EQ(CFileMonitor::GetLiveWatcherCount(), mBaseWatchers + 1);

    // Paths compare byte-wise: another spelling of the same file is another entry.
    monitor.AddFile(mDir.Path() + "//a.lua");
    EXPECT_EQ(monitor.GetFileCount(), 2u);
    EXPECT_TRUE(WatchersAre(2));
}

TEST_F(FileMonitorTest, AChangeRaisesTheFlagOfItsFileOnce) {
    CFileMonitor monitor;
    monitor.AddFile(mA);
    monitor.AddFile(mB);
    ASSERT_TRUE(WatchersAre(2));
    SeveralPolls();
    EXPECT_FALSE(monitor.HasChanges());

    SetFileTime(mB, 1000010);
    ASSERT_TRUE(WaitFor([&] { return monitor.HasChanges(); }));
    EXPECT_EQ(monitor.GetChangedFiles(), std::vector<std::string>{mB});

    // Saved again before the owner looked: still one change.
    SetFileTime(mB, 1000020);
    SeveralPolls();
    EXPECT_EQ(monitor.GetChangedFiles(), std::vector<std::string>{mB});
    monitor.ResetChanges();
    EXPECT_FALSE(monitor.HasChanges());
    SeveralPolls();
    EXPECT_FALSE(monitor.HasChanges()) << "no new change after the reset";

    // Both changed: reported in the order they were added.
    SetFileTime(mB, 1000030);
    SetFileTime(mA, 1000030);
    ASSERT_TRUE(WaitFor([&] { return monitor.GetChangedFiles().size() == 2; }));
    EXPECT_EQ(monitor.GetChangedFiles(), (std::vector<std::string>{mA, mB}));
}

TEST_F(FileMonitorTest, AWriteThroughAnotherHandleIsSeen) {
    CFileMonitor monitor;
    monitor.AddFile(mA);
    ASSERT_TRUE(WatchersAre(1));
    SeveralPolls();
    {
        std::ofstream out(mA, std::ios::app);
        out << "\nb = 2";
    }
    EXPECT_TRUE(WaitFor([&] { return monitor.HasChanges(); }));
}

TEST_F(FileMonitorTest, APathMissingWhenAddedIsNeverReported) {
    const std::string late = mDir / "late.lua";
    CFileMonitor monitor;
    monitor.AddFile(late);
    EXPECT_EQ(monitor.GetFileCount(), 1u);
    ASSERT_TRUE(StartedAndEnded(1)) << "the watcher ends when the file cannot be opened";

    mDir.Write("late.lua", "x = 1");
    SetFileTime(late, 2000000);
    monitor.AddFile(late);  // listed already: no second watcher
    EXPECT_EQ(monitor.GetFileCount(), 1u);
    SetFileTime(late, 2000010);
    SeveralPolls();
    EXPECT_FALSE(monitor.HasChanges());
    EXPECT_TRUE(monitor.GetChangedFiles().empty());
    EXPECT_EQ(CFileMonitor::GetLiveWatcherCount(), mBaseWatchers);
    EXPECT_EQ(CFileMonitor::GetStartedWatcherCount(), mBaseStarted + 1);
}

TEST_F(FileMonitorTest, AFolderOrFifoIsNotWatched) {
    const std::string fifo = mDir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CFileMonitor monitor;
    monitor.AddFile(fifo);
    monitor.AddFile(mDir.Path());
    EXPECT_TRUE(StartedAndEnded(2));
    // Stop must not hang on a watcher blocked opening the pipe.
    monitor.Stop();
}

TEST_F(FileMonitorTest, StopReturnsOnlyAfterEveryWatcherEnded) {
    CFileMonitor::SetPollIntervalForTesting(60000);  // watchers deep in their sleep
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) files.push_back(mDir.Write("f" + std::to_string(i), "x"));
    CFileMonitor monitor;
    for (const auto& f : files) monitor.AddFile(f);
    monitor.Stop();
    // Right after Stop, including watchers that had not started yet.
    EXPECT_EQ(CFileMonitor::GetLiveWatcherCount(), mBaseWatchers);
    EXPECT_EQ(monitor.GetFileCount(), 0u);

    for (const auto& f : files) monitor.AddFile(f);
    ASSERT_TRUE(WatchersAre(6));
    const auto start = std::chrono::steady_clock::now();
    monitor.Stop();
    EXPECT_EQ(CFileMonitor::GetLiveWatcherCount(), mBaseWatchers);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "stop does not wait out the interval";
}

TEST_F(FileMonitorTest, TheDestructorStopsItsWatchers) {
    {
        CFileMonitor monitor;
        monitor.AddFile(mA);
        monitor.AddFile(mB);
        ASSERT_TRUE(WatchersAre(2));
    }
    EXPECT_EQ(CFileMonitor::GetLiveWatcherCount(), mBaseWatchers);
}

TEST_F(FileMonitorTest, DisabledMonitoringWatchesNothing) {
    CFileMonitor::SetDisabled(true);
    EXPECT_TRUE(CFileMonitor::IsDisabled());
    CFileMonitor monitor;
    monitor.AddFile(mA);
    EXPECT_EQ(monitor.GetFileCount(), 0u);
    SetFileTime(mA, 1000050);
    SeveralPolls();
    EXPECT_FALSE(monitor.HasChanges());
    EXPECT_EQ(CFileMonitor::GetStartedWatcherCount(), mBaseStarted);

    CFileMonitor::SetDisabled(false);
    EXPECT_FALSE(CFileMonitor::IsDisabled());
    monitor.AddFile(mA);
    EXPECT_EQ(monitor.GetFileCount(), 1u);
}

}  // namespace
