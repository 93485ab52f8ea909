#include "platform/PathResolver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>
#include <vector>

#include "platform/CodePage.h"

namespace platform {

namespace {

bool EntryExists(const std::string& utf8) {
    struct stat st;
    return ::lstat(utf8.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (CodePage::ToLower(static_cast<uint8_t>(a[i])) != CodePage::ToLower(static_cast<uint8_t>(b[i])))
            return false;
    return true;
}

// Warns once per folder and name, so a path loaded every frame does not flood
// the log.
void WarnAmbiguous(const std::string& folder, const std::string& component, const std::string& chosen) {
    static std::mutex mutex;
    static std::set<std::string> warned;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!warned.insert(folder + '\0' + component).second)
            return;
    }
    std::fprintf(stderr, "platform: several entries of \"%s\" match \"%s\" ignoring case; using \"%s\"\n",
                 folder.empty() ? "." : folder.c_str(), CodePage::ToUtf8(component).c_str(), chosen.c_str());
}

// The entry of folder (UTF-8) whose name equals component (code page) ignoring
// case; names that have no code-page spelling cannot match. Empty when none.
std::string FindCaseMatch(const std::string& folder, const std::string& component) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::vector<std::string> matches;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string cp = CodePage::FromUtf8(name);
        if (CodePage::ToUtf8(cp) != name)
            continue;
        if (SameIgnoringCase(cp, component))
            matches.push_back(name);
    }
    ::closedir(dir);
    if (matches.empty())
        return std::string();
    std::sort(matches.begin(), matches.end());
    if (matches.size() > 1)
        WarnAmbiguous(folder, component, matches.front());
    return matches.front();
}

std::vector<std::string> SplitComponents(const std::string& normalized) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= normalized.size()) {
        size_t end = normalized.find('/', start);
        if (end == std::string::npos)
            end = normalized.size();
        if (end > start)
            parts.push_back(normalized.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::string NormalizePath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\')
            c = '/';
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    return out;
}

std::string ResolvePath(const std::string& path, PathAccess access) {
    const std::string normalized = NormalizePath(path);
    const std::string converted = CodePage::ToUtf8(normalized);
    if (converted.empty() || EntryExists(converted))
        return converted;

    const bool absolute = normalized[0] == '/';
    const bool trailingSlash = normalized.size() > 1 && normalized.back() == '/';
    const std::vector<std::string> parts = SplitComponents(normalized);
    std::string current = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const std::string exact = Join(current, CodePage::ToUtf8(part));
        if (part == "." || part == ".." || EntryExists(exact)) {
            current = exact;
            continue;
        }
        const std::string match = FindCaseMatch(current, part);
        if (!match.empty()) {
            current = Join(current, match);
        } else if (access == PathAccess::ForWrite && i + 1 == parts.size()) {
            current = exact;
        } else {
            return converted;
        }
    }
    if (trailingSlash && !current.empty() && current.back() != '/')
        current += '/';
    return current;
}

FILE* OpenFile(const std::string& path, const char* mode) {
    if (!mode || !*mode) {
        errno = EINVAL;
        return nullptr;
    }
    int flags = 0;
    const char base = mode[0];
    bool plus = false, exclusive = false;
    for (const char* m = mode + 1; *m; ++m) {
        switch (*m) {
            case '+': plus = true; break;
            case 'x': exclusive = true; break;
            case 'b':
            case 't':
            case 'e': break;
            default: errno = EINVAL; return nullptr;
        }
    }
    switch (base) {
        case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
        case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
        case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
        default: errno = EINVAL; return nullptr;
    }
    if (exclusive) {
        if (base == 'r') {
            errno = EINVAL;
            return nullptr;
        }
        flags |= O_EXCL;
    }
    const bool writing = base != 'r' || plus;
    if (writing)
        flags |= O_NOFOLLOW;
    flags |= O_CLOEXEC;

    const std::string resolved = ResolvePath(path, writing ? PathAccess::ForWrite : PathAccess::ForRead);
    if (resolved.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const int fd = ::open(resolved.c_str(), flags, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    if (error) {
        ::close(fd);
        errno = error;
        return nullptr;
    }
    char streamMode[3] = {base, plus ? '+' : '\0', '\0'};
    FILE* file = ::fdopen(fd, streamMode);
    if (!file) {
        const int cause = errno;
        ::close(fd);
        errno = cause;
    }
    return file;
}

bool ReadFile(const std::string& path, std::string& contents) {
    FILE* file = OpenFile(path, "rb");
    if (!file)
        return false;
    std::string data;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.append(buffer, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (ok)
        contents.swap(data);
    return ok;
}

}  // namespace platform
