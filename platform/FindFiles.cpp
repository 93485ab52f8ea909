#include "platform/FindFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/PathResolver.h"

namespace platform {

namespace {

uint8_t Fold(char c) { return CodePage::ToLower(static_cast<uint8_t>(c)); }

bool MatchFrom(const std::string& pattern, const std::string& name) {
    // Iterative matching with one back-track point: linear for the usual
    // patterns, never recursive.
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool LessIgnoringCase(const FoundFile& a, const FoundFile& b) {
    const size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = Fold(a.name[i]), y = Fold(b.name[i]);
        if (x != y)
            return x < y;
    }
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    return a.name < b.name;
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
    if (MatchFrom(pattern, name))
        return true;
    // "name.*" also finds "name": a trailing ".*" stands for an empty extension.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

std::vector<FoundFile> FindFiles(const std::string& pattern) {
    std::vector<FoundFile> found;
    const std::string normalized = NormalizePath(pattern);
    const size_t slash = normalized.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : normalized.substr(0, slash == 0 ? 1 : slash);
    const std::string namePattern = slash == std::string::npos ? normalized : normalized.substr(slash + 1);
    if (namePattern.empty())
        return found;

    const std::string resolved = folder.empty() ? "." : ResolvePath(folder, PathAccess::ForRead);
    DIR* dir = ::opendir(resolved.c_str());
    if (!dir)
        return found;
    for (const char* dots : {".", ".."})
        if (WildcardMatch(namePattern, dots))
            found.push_back({dots, true});
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string utf8 = e->d_name;
        if (utf8 == "." || utf8 == "..")
            continue;
        const std::string name = CodePage::FromUtf8(utf8);
        if (CodePage::ToUtf8(name) != utf8)
            continue;
        if (!WildcardMatch(namePattern, name))
            continue;
        struct stat st;
        const bool isFolder = ::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        found.push_back({name, isFolder});
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), LessIgnoringCase);
    return found;
}

}  // namespace platform
