#include "fuzz/FuzzInputFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz_support {

FuzzInputFile::FuzzInputFile(const char* pattern, const char* name) {
    std::string folder(pattern);
    std::vector<char> buffer(folder.begin(), folder.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    mFolder = buffer.data();
    mFile = mFolder + "/" + name;
}

FuzzInputFile::~FuzzInputFile() {
    std::remove(mFile.c_str());
    ::rmdir(mFolder.c_str());
}

const std::string& FuzzInputFile::Write(const uint8_t* data, size_t size) const {
    FILE* f = std::fopen(mFile.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size)) {
        std::perror(mFile.c_str());
        std::abort();
    }
    std::fclose(f);
    return mFile;
}

}  // namespace fuzz_support
