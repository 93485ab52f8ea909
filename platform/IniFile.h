#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A Windows initialisation file, read the way the Win32 profile functions
// read it: sections and keys match ignoring ASCII case, keys and values are
// trimmed, lines starting with ';' or '#' are comments, and the first of
// several equal keys wins.
class IniFile {
public:
    // False when the file cannot be read (the file stays empty then).
    bool Load(const std::string& path);
    void Parse(const std::string& text);
    bool Get(const std::string& section, const std::string& key, std::string& value) const;

private:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    std::vector<Entry> mEntries;
};

// The value as a number read as 64 bits and truncated to 32, so "-1" and
// "4294967295" both give 0xFFFFFFFF. A value without digits, or a missing
// file, section or key, gives defaultValue.
uint32_t GetPrivateProfileInt(const std::string& section, const std::string& key, uint32_t defaultValue,
                              const std::string& file);

// The number at the start of text (after blanks, with an optional sign), as
// GetPrivateProfileInt reads it; false when there are no digits.
bool ParseProfileInt(const std::string& text, uint32_t& value);

}  // namespace platform
