#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tg {

// The container of every save file the program writes ("saves\state", game
// saves, player files). The archive bytes (the payload) follow a small
// header that is checked before a byte of them is parsed:
//
//   offset size  field
//   0      8     magic "PYXSAVE" and 0x1A
//   8      4     format version (1), little-endian
//   12     4     CRC-32 (IEEE, as zlib's crc32) of the payload
//   16     8     payload length in bytes
//   24     ...   the payload
//
// Writing never harms the previous file: the bytes go to a temporary file
// beside the target, are flushed to disk, and only then renamed over it; the
// folder is flushed after the rename. A crash, a kill, a full disk or an
// error part-way leaves the old file as it was.
//
// Names are relative to the data folder (or the working folder when it is
// empty), written the program's way ("saves\state"); a name that would reach
// outside that folder is refused.
class CArchiveFile {
public:
    enum class Status {
        Ok,
        Missing,      // no such file (not an error for the callers that load)
        Damaged,      // the file is there but is not a whole, intact save
        RefusedName,  // the name leaves the data folder, or is a symbolic link
        IoError       // the system refused to read or write
    };

    struct Result {
        Status status = Status::Ok;
        std::string message;  // for the log or a message box; empty when Ok
        explicit operator bool() const { return status == Status::Ok; }
    };

    static constexpr char kMagic[8] = {'P', 'Y', 'X', 'S', 'A', 'V', 'E', '\x1a'};
    static constexpr uint32_t kFormatVersion = 1;
    static constexpr size_t kHeaderSize = 24;
    // Larger files are refused as damaged rather than read into memory.
    static constexpr uint64_t kMaxPayload = 256ull << 20;

    // Writes header and payload to dataFolder + name, replacing any previous
    // file only once the new one is complete on disk. Missing folders on the
    // way are created (mode 0700); the file gets mode 0600.
    static Result Write(const std::string& dataFolder, const std::string& name, const std::string& payload);
    // Reads and checks the file; on Ok, payload holds its archive bytes.
    static Result Read(const std::string& dataFolder, const std::string& name, std::string& payload);

    // The bytes of a file holding the payload, and their check (for tests
    // and for callers that keep saves elsewhere than on disk).
    static std::string Encode(const std::string& payload);
    static Result Decode(const std::string& bytes, std::string& payload);

    static uint32_t Crc32(const void* data, size_t length);

    // The file's path for dataFolder + name, or RefusedName.
    static Result ResolveName(const std::string& dataFolder, const std::string& name, std::string& path);
};

}  // namespace tg
