#pragma once
// Folders that cannot be made, each with the reason the system gives, for
// tests of what the program reports.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testing_support {

struct UnmakeableFolder {
    std::string name;
    std::string path;    // a folder below one that cannot hold it
    std::string reason;  // strerror of the failing component
};

// A file in the way always; a folder under /sys (a system file tree that
// refuses new entries even to root) when the machine has one; a read-only
// folder when not run as root (root writes anywhere).
inline std::vector<UnmakeableFolder> UnmakeableFolders(TempDir& dir) {
    std::vector<UnmakeableFolder> out;
    dir.Write("blocker", "");
    out.push_back({"a file in the way", dir / "blocker/sub/deeper", std::strerror(ENOTDIR)});
    const std::string sys = "/sys/pyx-test-unmakeable";
    if (::mkdir(sys.c_str(), 0700) != 0) {
        if (errno != ENOENT) out.push_back({"a system folder", sys + "/home", std::strerror(errno)});
    } else {
        ::rmdir(sys.c_str());
    }
    if (::geteuid() != 0) {
        const std::string locked = dir / "locked";
        ::mkdir(locked.c_str(), 0500);
        out.push_back({"a read-only folder", locked + "/home", std::strerror(EACCES)});
    }
    return out;
}

}  // namespace testing_support
