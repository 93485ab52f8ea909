#pragma once
// Replaying inputs through the fuzz targets' loaders: a loader by the name
// of its fuzz target's folder, a byte string handed to it, files read whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace loader_replay {

using Loader = bool (*)(const uint8_t*, size_t);

struct NamedLoader {
    const char* folder;
    Loader load;
};

inline bool LoadText(Loader load, const std::string& text) {
    return load(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of a folder, sorted; none when there is no such folder.
inline std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder))
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace loader_replay
