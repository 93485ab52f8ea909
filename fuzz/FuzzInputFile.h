#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_support {

// The one file the loaders under test read, in a folder of its own under
// /tmp: each input is written over it in turn, and both go when the
// process ends. A folder that cannot be made or a file that cannot be
// written stops the run, since every later input would test nothing.
class FuzzInputFile {
public:
    // pattern: a mkdtemp pattern ending in XXXXXX; name: the file in it.
    FuzzInputFile(const char* pattern, const char* name);
    ~FuzzInputFile();
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    const std::string& Path() const { return mFile; }
    // The bytes as the whole file; returns Path().
    const std::string& Write(const uint8_t* data, size_t size) const;

private:
    std::string mFolder, mFile;
};

}  // namespace fuzz_support
