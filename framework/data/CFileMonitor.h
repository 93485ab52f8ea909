#pragma once
#include <atomic>
#include <list>
#include <string>
#include <thread>
#include <vector>

namespace kv {

// Watches a list of files, each polled by a thread of its own that raises a
// changed flag when the file's last-write time moves. The flags are read and
// cleared on the main thread; no locks are taken, each flag has one writer
// per direction.
class CFileMonitor {
public:
    CFileMonitor();
    ~CFileMonitor();
    CFileMonitor(const CFileMonitor&) = delete;
    CFileMonitor& operator=(const CFileMonitor&) = delete;

    // Nothing when monitoring is disabled or the exact path (byte-wise) is
    // already listed. A file that cannot be opened now is never watched, even
    // if it appears later.
    void AddFile(const std::string& path);
    bool HasChanges() const;
    // The changed paths as they were added, in the order they were added.
    std::vector<std::string> GetChangedFiles() const;
    void ResetChanges();
    // Asks every watcher to end and joins each thread before dropping its
    // entry; the monitor is empty afterwards.
    void Stop();

    // Process-wide switch, set once at start-up from the settings.
    static void SetDisabled(bool disabled);
    static bool IsDisabled();

    // Test-only: how often the watchers read the file time (default 1000 ms;
    // values below 1 count as 1). Watchers pick a new value up on their next
    // wait.
    static void SetPollIntervalForTesting(int milliseconds);
    static int GetPollInterval();
    // Test-only: watcher threads of all monitors still running, and those
    // ever started.
    static int GetLiveWatcherCount();
    static int GetStartedWatcherCount();

    // The number of listed paths, watched or not.
    size_t GetFileCount() const { return mEntries.size(); }

private:
    struct CEntry {
        explicit CEntry(const std::string& p) : path(p) {}
        std::string path;
        std::atomic<uint8_t> running{0};  // written by the watcher
        std::atomic<uint8_t> stop{0};     // written by the main thread
        std::atomic<uint8_t> changed{0};  // set by the watcher, cleared by the main thread
        std::thread thread;
    };

    static void Watch(CEntry* entry);

    // A list, so entries never move while their threads hold pointers to them.
    std::list<CEntry> mEntries;
};

}  // namespace kv
