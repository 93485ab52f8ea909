#include "platform/IniFile.h"

#include "platform/AsciiText.h"
#include "platform/PathResolver.h"

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

}  // namespace

bool IniFile::Load(const std::string& path) {
    mEntries.clear();
    std::string text;
    if (!ReadFile(path, text))
        return false;
    Parse(text);
    return true;
}

void IniFile::Parse(const std::string& text) {
    mEntries.clear();
    std::string section;
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            eol = text.size();
        const std::string line = Trim(text.substr(pos, eol - pos));
        pos = eol + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            section = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        mEntries.push_back({section, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
}

bool IniFile::Get(const std::string& section, const std::string& key, std::string& value) const {
    for (const Entry& e : mEntries) {
        if (EqualIgnoringAsciiCase(e.section, section) && EqualIgnoringAsciiCase(e.key, key)) {
            value = e.value;
            return true;
        }
    }
    return false;
}

bool ParseProfileInt(const std::string& text, uint32_t& value) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    uint64_t number = 0;
    bool digits = false;
    // Unsigned arithmetic wraps instead of overflowing; only the low 32 bits
    // are kept anyway.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + static_cast<uint64_t>(text[i] - '0');
        digits = true;
    }
    if (!digits)
        return false;
    value = static_cast<uint32_t>(negative ? 0 - number : number);
    return true;
}

uint32_t GetPrivateProfileInt(const std::string& section, const std::string& key, uint32_t defaultValue,
                              const std::string& file) {
    IniFile ini;
    std::string text;
    uint32_t value = 0;
    if (ini.Load(file) && ini.Get(section, key, text) && ParseProfileInt(text, value))
        return value;
    return defaultValue;
}

}  // namespace platform
