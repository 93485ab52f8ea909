#include "framework/data/CFileMonitor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>

#include <sys/stat.h>

#include "platform/FileAccess.h"
#include "platform/PathResolver.h"

namespace kv {

namespace {

std::atomic<bool> gDisabled{false};
std::atomic<int> gPollIntervalMs{1000};
std::atomic<int> gLiveWatchers{0};
std::atomic<int> gStartedWatchers{0};

// The watchers sleep in short slices so that Stop is answered quickly; the
// file time is still read only once per poll interval.
constexpr int kSliceMs = 20;

// Sleeps one poll interval for real (never the application's manual clock);
// false when stop was requested meanwhile.
bool SleepInterval(const std::atomic<uint8_t>& stop) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(gPollIntervalMs.load());
    while (!stop.load()) {
        const auto now = Clock::now();
        if (now >= until) return true;
        std::this_thread::sleep_for(
            std::min<Clock::duration>(until - now, std::chrono::milliseconds(kSliceMs)));
    }
    return false;
}

}  // namespace

CFileMonitor::CFileMonitor() = default;

CFileMonitor::~CFileMonitor() { Stop(); }

void CFileMonitor::SetDisabled(bool disabled) { gDisabled = disabled; }
bool CFileMonitor::IsDisabled() { return gDisabled; }

void CFileMonitor::SetPollIntervalForTesting(int milliseconds) {
    gPollIntervalMs = std::max(1, milliseconds);
}
int CFileMonitor::GetPollInterval() { return gPollIntervalMs; }
int CFileMonitor::GetLiveWatcherCount() { return gLiveWatchers; }
int CFileMonitor::GetStartedWatcherCount() { return gStartedWatchers; }

void CFileMonitor::AddFile(const std::string& path) {
    if (gDisabled) return;
    for (const CEntry& e : mEntries)
        if (e.path == path) return;
    CEntry& entry = mEntries.emplace_back(path);
    try {
        entry.thread = std::thread(&CFileMonitor::Watch, &entry);
    } catch (const std::system_error&) {
        // Left in the list without a watcher, like a file that cannot be opened.
    }
}

bool CFileMonitor::HasChanges() const {
    return std::any_of(mEntries.begin(), mEntries.end(),
                       [](const CEntry& e) { return e.changed.load() != 0; });
}

std::vector<std::string> CFileMonitor::GetChangedFiles() const {
    std::vector<std::string> changed;
    for (const CEntry& e : mEntries)
        if (e.changed.load()) changed.push_back(e.path);
    return changed;
}

void CFileMonitor::ResetChanges() {
    for (CEntry& e : mEntries) e.changed = 0;
}

void CFileMonitor::Stop() {
    for (CEntry& e : mEntries) e.stop = 1;
    // Each entry goes only after its own thread has ended, even one that has
    // not yet reached its first instruction.
    while (!mEntries.empty()) {
        CEntry& e = mEntries.front();
        if (e.thread.joinable()) e.thread.join();
        mEntries.pop_front();
    }
}

void CFileMonitor::Watch(CEntry* entry) {
    ++gLiveWatchers;
    ++gStartedWatchers;
    entry->running = 1;
    // Read-only, so the watcher never stands in a writer's way; the handle
    // stays open and writes through other handles move its time. Only
    // regular files: opening a FIFO would block the thread, and Stop with it.
    struct stat info {};
    const std::string resolved = platform::ResolvePath(entry->path, platform::PathAccess::ForRead);
    FILE* file = stat(resolved.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                     ? platform::OpenFile(entry->path, "rb")
                     : nullptr;
    if (file) {
        const int fd = fileno(file);
        uint64_t last = platform::GetFileTime(fd);
        while (SleepInterval(entry->stop)) {
            const uint64_t now = platform::GetFileTime(fd);
            if (now != last) {
                last = now;
                entry->changed = 1;
            }
        }
        std::fclose(file);
    }
    entry->running = 0;
    --gLiveWatchers;
}

}  // namespace kv
