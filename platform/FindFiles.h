#pragma once
#include <string>
#include <vector>

namespace platform {

struct FoundFile {
    std::string name;  // code page
    bool isFolder;
};

// Lists the entries of a folder that match a Windows wildcard pattern
// ("saves\3.*", "properties\*"); the folder part resolves like any path.
// Windows rules: '*' and '?' match ignoring case, "." and ".." are listed as
// folders, a trailing ".*" also matches names without a dot, there are no 8.3
// short names. Sorted ignoring case; a name the code page cannot spell is left
// out. Empty when the folder cannot be read or the pattern names no entry.
std::vector<FoundFile> FindFiles(const std::string& pattern);

// pattern and name in the code page; '*' any run, '?' one character.
bool WildcardMatch(const std::string& pattern, const std::string& name);

}  // namespace platform
