#pragma once
// Shared by the profile and player tests: a throw-away data folder, and
// the damaged variants of an archive the loaders are fed.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace save_fixtures {

// A fresh data folder ending in "/" with a "saves" folder in it.
class TempDataFolder {
public:
    TempDataFolder() {
        char templ[] = "/tmp/pyx-profiles-XXXXXX";
        if (::mkdtemp(templ)) mRoot = templ;
        mFolder = mRoot + "/";
        ::mkdir((mFolder + "saves").c_str(), 0700);
    }
    ~TempDataFolder() {
        if (!mRoot.empty()) std::system(("rm -rf '" + mRoot + "'").c_str());
    }
    const std::string& Path() const { return mFolder; }
    void Touch(const std::string& relative) const { std::ofstream(mFolder + relative) << "x"; }
    bool Exists(const std::string& relative) const {
        struct stat st;
        return ::stat((mFolder + relative).c_str(), &st) == 0;
    }

private:
    std::string mRoot, mFolder;
};

// The first byte where two archives differ: where a field of interest sits.
inline size_t FirstDifference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

// Damaged copies of an archive: bit flips, overwritten bytes with values
// that make lengths and counts huge or negative, truncations, and cut-out
// runs; `count` of them, the same on every run.
inline std::vector<std::string> Mutations(const std::string& good, int count, uint32_t seed = 12345) {
    std::mt19937 random(seed);
    auto below = [&random](size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); };
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(count));
    const unsigned char loud[] = {0x00, 0x01, 0x02, 0x7f, 0x80, 0xfe, 0xff};
    for (int i = 0; i < count; ++i) {
        std::string bytes = good;
        switch (i % 4) {
            case 0:
                for (int flips = 1 + static_cast<int>(below(3)); flips > 0; --flips) {
                    const size_t at = below(bytes.size());
                    bytes[at] = static_cast<char>(bytes[at] ^ (1 << below(8)));
                }
                break;
            case 1: {
                const size_t at = below(bytes.size());
                const size_t run = 1 + below(8);
                for (size_t k = at; k < bytes.size() && k < at + run; ++k)
                    bytes[k] = static_cast<char>(loud[below(sizeof loud)]);
                break;
            }
            case 2:
                bytes.resize(below(bytes.size()));
                break;
            default: {
                const size_t at = below(bytes.size());
                bytes.erase(at, 1 + below(6));
                break;
            }
        }
        out.push_back(bytes);
    }
    return out;
}

}  // namespace save_fixtures
