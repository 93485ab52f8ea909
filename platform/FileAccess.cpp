#include "platform/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <vector>

#include "platform/CodePage.h"
#include "platform/PathResolver.h"

namespace platform {

namespace {

std::atomic<uint64_t> g_testTime{0};

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifference = 11644473600LL;

uint64_t ToFileTime(const timespec& ts) {
    const int64_t seconds = static_cast<int64_t>(ts.tv_sec) + kEpochDifference;
    if (seconds < 0)
        return 0;
    return static_cast<uint64_t>(seconds) * 10000000ULL + static_cast<uint64_t>(ts.tv_nsec) / 100;
}

bool StatResolved(const std::string& path, struct stat& st) {
    const std::string resolved = ResolvePath(path, PathAccess::ForRead);
    return !resolved.empty() && ::stat(resolved.c_str(), &st) == 0;
}

}  // namespace

uint64_t GetFileTime(const std::string& path) {
    struct stat st;
    return StatResolved(path, st) ? ToFileTime(st.st_mtim) : 0;
}

uint64_t GetFileTime(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? ToFileTime(st.st_mtim) : 0;
}

uint64_t GetSystemTimeAsFileTime() {
    const uint64_t forced = g_testTime.load();
    if (forced != 0)
        return forced;
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return ToFileTime(ts);
}

void SetSystemTimeAsFileTimeForTests(uint64_t t) { g_testTime = t; }

bool DeleteFile(const std::string& path) {
    const std::string resolved = ResolvePath(path, PathAccess::ForRead);
    return !resolved.empty() && ::unlink(resolved.c_str()) == 0;
}

bool CreateDirectories(const std::string& path) {
    const std::string normalized = NormalizePath(path);
    if (normalized.empty()) {
        errno = ENOENT;
        return false;
    }
    // Resolve and create one component at a time, so the existing part keeps
    // its spelling on disk and each new folder gets the program's.
    for (size_t end = 1; end <= normalized.size(); ++end) {
        if (end < normalized.size() && normalized[end] != '/')
            continue;
        const std::string prefix = normalized.substr(0, end);
        if (prefix == "/")
            continue;
        const std::string resolved = ResolvePath(prefix, PathAccess::ForWrite);
        struct stat st;
        if (::stat(resolved.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                errno = ENOTDIR;
                return false;
            }
            continue;
        }
        // errno is the caller's answer to "why": nothing may touch it after.
        if (::mkdir(resolved.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return FolderExists(normalized);
}

bool FolderExists(const std::string& path) {
    struct stat st;
    return StatResolved(path, st) && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
    struct stat st;
    return StatResolved(path, st) && !S_ISDIR(st.st_mode);
}

std::string GetCurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return ".";
        buffer.resize(buffer.size() * 2);
    }
    const std::string utf8 = buffer.data();
    const std::string text = CodePage::FromUtf8(utf8);
    // A name the code page cannot spell, or one holding '\' (which the
    // resolver reads as a separator), is reached through "." instead.
    if (CodePage::ToUtf8(text) != utf8 || text.find('\\') != std::string::npos)
        return ".";
    return text;
}

bool GrantAccess(const std::string& path) {
    const std::string resolved = ResolvePath(path, PathAccess::ForRead);
    if (resolved.empty())
        return false;
    struct stat st;
    if (::lstat(resolved.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    // Change the mode through a descriptor opened without following links, so
    // a link swapped in after the check is not followed either.
    const int fd = ::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    bool ok = false;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) {
        if (S_ISDIR(st.st_mode))
            ok = ::fchmod(fd, 0700) == 0;
        else if (S_ISREG(st.st_mode))
            ok = ::fchmod(fd, 0600) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace platform
