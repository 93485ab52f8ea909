#include "game/app/CArchiveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/PathResolver.h"

namespace tg {

namespace {

using Result = CArchiveFile::Result;
using Status = CArchiveFile::Status;

Result Fail(Status status, std::string message) { return Result{status, std::move(message)}; }

Result Damaged(const std::string& path, const char* why) {
    return Fail(Status::Damaged, "The save file \"" + path + "\" is damaged (" + why + ") and cannot be loaded.");
}

Result SystemError(const char* what, const std::string& path, int error) {
    return Fail(Status::IoError, std::string(what) + " \"" + path + "\": " + std::strerror(error));
}

void PutLE(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

uint64_t GetLE(const std::string& in, size_t at, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[at + i]);
    return value;
}

std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::string();
    std::string result(real);
    std::free(real);
    return result;
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool Inside(const std::string& folder, const std::string& path) {
    if (folder.empty() || path.empty()) return false;
    if (path == folder) return true;
    const std::string prefix = folder == "/" ? folder : folder + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

// The real folder of the file's parent, which must lie inside the real data
// folder: a symbolic link on the way may not lead out of it. A parent still
// missing is judged by its nearest existing ancestor.
Result CheckParent(const std::string& base, const std::string& path) {
    const std::string realBase = RealPath(base);
    if (realBase.empty()) return Fail(Status::Missing, "The data folder \"" + base + "\" does not exist.");
    const std::string parent = ParentOf(path);
    std::string existing = parent;
    while (RealPath(existing).empty() && existing != "." && existing != "/") existing = ParentOf(existing);
    if (!Inside(realBase, RealPath(existing)))
        return Fail(Status::RefusedName, "The save name \"" + path + "\" leads outside the data folder.");
    if (existing != parent) return Fail(Status::Missing, "The folder of \"" + path + "\" does not exist.");
    return Result{};
}

// The folder as a prefix of its files' paths.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + "/" + name;
}

}  // namespace

uint32_t CArchiveFile::Crc32(const void* data, size_t length) {
    // zlib answers a null buffer with its initial value, 0 as well.
    return static_cast<uint32_t>(::crc32_z(0, static_cast<const Bytef*>(data), length));
}

std::string CArchiveFile::Encode(const std::string& payload) {
    std::string out(kMagic, sizeof kMagic);
    PutLE(out, kFormatVersion, 4);
    PutLE(out, Crc32(payload.data(), payload.size()), 4);
    PutLE(out, payload.size(), 8);
    out += payload;
    return out;
}

Result CArchiveFile::Decode(const std::string& bytes, std::string& payload) {
    const std::string name = "<memory>";
    if (bytes.empty()) return Damaged(name, "the file is empty");
    if (bytes.size() < kHeaderSize) return Damaged(name, "the file is too short");
    if (bytes.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) return Damaged(name, "it is not a save file");
    if (GetLE(bytes, 8, 4) != kFormatVersion) return Damaged(name, "it was written by another version of the game");
    const uint64_t length = GetLE(bytes, 16, 8);
    if (length != bytes.size() - kHeaderSize) return Damaged(name, "its length is wrong");
    if (GetLE(bytes, 12, 4) != Crc32(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize))
        return Damaged(name, "its checksum is wrong");
    payload.assign(bytes, kHeaderSize, std::string::npos);
    return Result{};
}

Result CArchiveFile::ResolveName(const std::string& dataFolder, const std::string& name, std::string& path) {
    const std::string normal = platform::NormalizePath(name);
    auto refuse = [&name](const char* why) {
        return Fail(Status::RefusedName, "The save name \"" + name + "\" is refused: " + why + ".");
    };
    if (normal.empty() || normal.back() == '/') return refuse("it names no file");
    if (normal.front() == '/' || (normal.size() >= 2 && normal[1] == ':')) return refuse("it is an absolute path");
    if (normal.find('\0') != std::string::npos) return refuse("it holds a zero byte");
    size_t start = 0;
    while (start <= normal.size()) {
        size_t end = normal.find('/', start);
        if (end == std::string::npos) end = normal.size();
        if (normal.compare(start, end - start, "..") == 0) return refuse("it leads out of the data folder");
        start = end + 1;
    }
    path = platform::ResolvePath(Join(dataFolder, normal), platform::PathAccess::ForWrite);
    return Result{};
}

Result CArchiveFile::Write(const std::string& dataFolder, const std::string& name, const std::string& payload) {
    std::string path;
    Result result = ResolveName(dataFolder, name, path);
    if (!result) return result;
    const std::string base = dataFolder.empty() ? std::string(".") : dataFolder;
    if (!platform::CreateDirectories(base)) return SystemError("Cannot create the folder", base, errno);
    // No folder is created through a link that leads out of the data folder.
    result = CheckParent(base, path);
    if (!result && result.status != Status::Missing) return result;
    const std::string parent = ParentOf(path);
    if (!platform::CreateDirectories(parent)) return SystemError("Cannot create the folder", parent, errno);
    // Created folders may resolve differently now (letter case).
    path = platform::ResolvePath(Join(dataFolder, platform::NormalizePath(name)), platform::PathAccess::ForWrite);
    result = CheckParent(base, path);
    if (!result) return result;

    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return Fail(Status::RefusedName, "The save file \"" + path + "\" is not a plain file.");

    const std::string bytes = Encode(payload);
    const platform::AtomicWriteResult written =
        platform::WriteFileAtomically(path, bytes.data(), bytes.size());
    if (!written) {
        // The rename itself is only durable once the folder is flushed.
        if (written.replaced)
            return SystemError("Cannot flush the folder of", path, written.error);
        return SystemError("Cannot write the save file", path, written.error);
    }
    return Result{};
}

Result CArchiveFile::Read(const std::string& dataFolder, const std::string& name, std::string& payload) {
    std::string path;
    Result result = ResolveName(dataFolder, name, path);
    if (!result) return result;
    result = CheckParent(dataFolder.empty() ? std::string(".") : dataFolder, path);
    if (!result) return result;

    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Fail(Status::Missing, "The save file \"" + path + "\" does not exist.");
        if (errno == ELOOP)
            return Fail(Status::RefusedName, "The save file \"" + path + "\" is a symbolic link and is not read.");
        return SystemError("Cannot read the save file", path, errno);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(Status::RefusedName, "The save file \"" + path + "\" is not a plain file.");
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxPayload + kHeaderSize) {
        ::close(fd);
        return Damaged(path, "it is far too large");
    }
    std::string bytes;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return SystemError("Cannot read the save file", path, error);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    result = Decode(bytes, payload);
    if (!result) {
        // Name the file in the message.
        const std::string memory = "\"<memory>\"";
        const size_t at = result.message.find(memory);
        if (at != std::string::npos) result.message.replace(at, memory.size(), "\"" + path + "\"");
    }
    return result;
}

}  // namespace tg
