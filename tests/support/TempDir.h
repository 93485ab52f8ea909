#pragma once
#include <string>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with its contents
// when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    // Path() + "/" + relative.
    std::string operator/(const std::string& relative) const { return mPath + "/" + relative; }
    // Writes a file (creating parent folders) and returns its full path.
    std::string Write(const std::string& relative, const std::string& content) const;

private:
    std::string mPath;
};

std::string ReadWholeFile(const std::string& path);
// The project's source folder (for fixtures under tests/ and data/).
std::string SourceDir();

}  // namespace testing_support
