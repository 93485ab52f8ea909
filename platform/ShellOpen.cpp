#include "platform/ShellOpen.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/Headless.h"
#include "platform/PathResolver.h"

extern char** environ;

namespace platform {

namespace {

constexpr size_t kMaxArgument = 2048;
const char kHandler[] = "xdg-open";

std::mutex g_logMutex;
std::vector<std::string> g_log;

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (CodePage::ToLower(static_cast<uint8_t>(text[i])) != static_cast<uint8_t>(prefix[i]))
            return false;
    return true;
}

bool Acceptable(const std::string& text) {
    if (text.empty() || text.size() > kMaxArgument || text[0] == '-')
        return false;
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            return false;
    }
    return true;
}

// The UTF-8 argument for the handler, or empty when the target is refused.
std::string HandlerArgument(const std::string& file) {
    if (!Acceptable(file))
        return "";
    if (StartsWithIgnoringCase(file, "http://") || StartsWithIgnoringCase(file, "https://") ||
        StartsWithIgnoringCase(file, "file:"))
        return CodePage::ToUtf8(file);
    if (!FileExists(file) && !FolderExists(file))
        return "";
    const std::string resolved = ResolvePath(file, PathAccess::ForRead);
    if (resolved.empty() || resolved[0] == '-')
        return "";
    return resolved;
}

// The candidates execvp would try, worked out before forking: between fork
// and exec only async-signal-safe calls are allowed.
std::vector<std::string> HandlerCandidates() {
    const char* path = std::getenv("PATH");
    const std::string search = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> candidates;
    size_t start = 0;
    while (start <= search.size()) {
        size_t end = search.find(':', start);
        if (end == std::string::npos)
            end = search.size();
        std::string folder = search.substr(start, end - start);
        if (folder.empty())
            folder = ".";
        candidates.push_back(folder + "/" + kHandler);
        start = end + 1;
    }
    return candidates;
}

// Double fork, so the handler is adopted by init and never left a zombie. A
// close-on-exec pipe tells whether exec succeeded: it reaches end-of-file on
// exec, or carries errno when every candidate failed.
bool Launch(const std::string& argument) {
    const std::vector<std::string> candidates = HandlerCandidates();
    std::vector<const char*> paths;
    for (const std::string& c : candidates)
        paths.push_back(c.c_str());
    char* const argv[] = {const_cast<char*>(kHandler), const_cast<char*>(argument.c_str()), nullptr};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (null > 2)
                ::close(null);
        }
        // Nothing else of the game's reaches the handler.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        int error = ENOENT;
        for (const char* p : paths) {
            ::execve(p, argv, environ);
            if (errno != ENOENT && errno != ENOTDIR)
                error = errno;
        }
        ssize_t ignored = ::write(report[1], &error, sizeof error);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t n;
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
    ::close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    if (n > 0) {
        std::fprintf(stderr, "platform: cannot start %s: %s\n", kHandler, std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace

bool ShellOpen(const std::string& file, const std::string& /*parameters*/) {
    const std::string argument = HandlerArgument(file);
    if (argument.empty()) {
        // Text with control characters is not echoed into the log.
        const std::string shown = Acceptable(file) ? CodePage::ToUtf8(file) : "(unsafe text)";
        std::fprintf(stderr, "platform: refused to open \"%s\"\n", shown.c_str());
        return false;
    }
    if (IsHeadless()) {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_log.push_back(file);
        return true;
    }
    return Launch(argument);
}

std::vector<std::string> GetShellOpenLog() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_log;
}

void ClearShellOpenLog() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.clear();
}

}  // namespace platform
