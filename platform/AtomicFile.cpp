#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

// Temporary files are the target's name, ".tmp" and six characters.
const char kTempSuffix[] = ".tmpXXXXXX";
const size_t kRandomPart = 6;

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a write killed part-way left beside the target.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string prefix = NameOf(target) + ".tmp";
    DIR* dir = ::opendir(ParentOf(target).c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + kRandomPart && name.compare(0, prefix.size(), prefix) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
    RemoveStaleTemporaries(target);
    std::string name = target + kTempSuffix;
    std::vector<char> templ(name.begin(), name.end());
    templ.push_back('\0');
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0)
        return -1;
    temporary.assign(templ.data());
    return fd;
}

void DiscardTemporary(const std::string& temporary) {
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
}

AtomicWriteResult CommitTemporary(const std::string& temporary, const std::string& target) {
    AtomicWriteResult result;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        result.error = errno;
        DiscardTemporary(temporary);
        errno = result.error;
        return result;
    }
    result.replaced = true;
    const int dir = ::open(ParentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        if (::fsync(dir) != 0)
            result.error = errno;
        ::close(dir);
    }
    errno = result.error;
    return result;
}

AtomicWriteResult WriteFileAtomically(const std::string& target, const void* bytes, size_t size) {
    AtomicWriteResult result;
    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    bool ok = WriteAll(fd, static_cast<const char*>(bytes), size) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        DiscardTemporary(temporary);
        result.error = error;
        errno = error;
        return result;
    }
    return CommitTemporary(temporary, target);
}

}  // namespace platform
