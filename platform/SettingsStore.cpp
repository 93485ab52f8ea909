#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/AsciiText.h"
#include "platform/CodePage.h"
#include "platform/PathResolver.h"

namespace platform {

namespace {

const char kFileName[] = "settings.ini";

std::string Trim(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t'))
        ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t'))
        --end;
    return s.substr(begin, end - begin);
}

std::string Escape(const std::string& text, bool name) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '=':
                if (name) {
                    out += "\\=";
                    break;
                }
                out += c;
                break;
            default: out += c;
        }
    }
    return out;
}

// Unescapes text[begin, end); false on an unknown or unfinished escape.
bool Unescape(const std::string& text, size_t begin, size_t end, std::string& out) {
    out.clear();
    for (size_t i = begin; i < end; ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= end)
            return false;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '=': out += '='; break;
            default: return false;
        }
    }
    return true;
}

// Splits "name=value" at the first '=' that is not escaped.
bool ParseValueLine(const std::string& line, std::string& name, std::string& value) {
    size_t eq = std::string::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '=') {
            eq = i;
            break;
        }
    }
    if (eq == std::string::npos)
        return false;
    const std::string rawName = Trim(line.substr(0, eq));
    if (rawName.empty() || !Unescape(rawName, 0, rawName.size(), name))
        return false;
    return Unescape(line, eq + 1, line.size(), value);
}

bool IsSectionHeader(const std::string& trimmed, std::string& section) {
    if (trimmed.size() < 2 || trimmed[0] != '[' || trimmed.back() != ']')
        return false;
    section = Trim(trimmed.substr(1, trimmed.size() - 2));
    return true;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void SettingsStore::Open(const std::string& folder, const std::string& section) {
    mPath = folder;
    if (!mPath.empty() && mPath.back() != '/' && mPath.back() != '\\')
        mPath += '/';
    mPath += kFileName;
    mSection = section;
    mOpen = true;
    mValues.clear();
    mLeading.clear();
    mOtherSections.clear();

    std::string text;
    if (!ReadFile(mPath, text))
        return;
    enum { Leading, Own, Other } where = Leading;
    size_t pos = 0, lineNumber = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string trimmed = Trim(line);
        std::string header;
        if (IsSectionHeader(trimmed, header)) {
            where = EqualIgnoringAsciiCase(header, mSection) ? Own : Other;
            if (where == Other)
                mOtherSections += line + "\n";
            continue;
        }
        if (where == Leading) {
            mLeading += line + "\n";
            continue;
        }
        if (where == Other) {
            mOtherSections += line + "\n";
            continue;
        }
        if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#')
            continue;
        std::string name, value;
        if (!ParseValueLine(line, name, value)) {
            std::fprintf(stderr, "platform: %s:%zu: a broken line is skipped\n",
                         CodePage::ToUtf8(mPath).c_str(), lineNumber);
            continue;
        }
        if (!Find(name))
            mValues.emplace_back(name, value);
    }
}

const std::string* SettingsStore::Find(const std::string& name) const {
    for (const auto& entry : mValues)
        if (EqualIgnoringAsciiCase(entry.first, name))
            return &entry.second;
    return nullptr;
}

bool SettingsStore::ReadString(const std::string& name, std::string& value) const {
    const std::string* found = Find(name);
    if (!found)
        return false;
    value = *found;
    return true;
}

bool SettingsStore::ReadInteger(const std::string& name, int& value) const {
    const std::string* found = Find(name);
    if (!found || found->empty())
        return false;
    const char* begin = found->data();
    const char* end = begin + found->size();
    if (*begin == '+' && end - begin > 1 && begin[1] >= '0' && begin[1] <= '9')
        ++begin;
    int parsed = 0;
    const auto result = std::from_chars(begin, end, parsed);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    value = parsed;
    return true;
}

bool SettingsStore::ReadDouble(const std::string& name, double& value) const {
    const std::string* found = Find(name);
    if (!found || found->empty())
        return false;
    const char* begin = found->data();
    const char* end = begin + found->size();
    if (*begin == '+' && end - begin > 1 && begin[1] >= '0' && begin[1] <= '9')
        ++begin;
    double parsed = 0;
    const auto result = std::from_chars(begin, end, parsed);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    value = parsed;
    return true;
}

bool SettingsStore::ReadBoolean(const std::string& name, bool& value) const {
    const std::string* found = Find(name);
    if (!found)
        return false;
    if (EqualIgnoringAsciiCase(*found, "true")) {
        value = true;
        return true;
    }
    if (EqualIgnoringAsciiCase(*found, "false")) {
        value = false;
        return true;
    }
    int number = 0;
    if (!ReadInteger(name, number))
        return false;
    value = number != 0;
    return true;
}

void SettingsStore::Store(const std::string& name, const std::string& value) {
    bool replaced = false;
    for (auto& entry : mValues) {
        if (EqualIgnoringAsciiCase(entry.first, name)) {
            entry.second = value;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        mValues.emplace_back(name, value);
    Save();
}

void SettingsStore::WriteString(const std::string& name, const std::string& value) { Store(name, value); }

void SettingsStore::WriteInteger(const std::string& name, int value) { Store(name, std::to_string(value)); }

void SettingsStore::WriteDouble(const std::string& name, double value) {
    // to_chars ignores the locale and gives the shortest text that reads back
    // as the same double.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    Store(name, std::string(buffer, result.ptr));
}

void SettingsStore::WriteBoolean(const std::string& name, bool value) { Store(name, value ? "1" : "0"); }

bool SettingsStore::Erase(const std::string& name) {
    for (auto it = mValues.begin(); it != mValues.end(); ++it) {
        if (EqualIgnoringAsciiCase(it->first, name)) {
            mValues.erase(it);
            Save();
            return true;
        }
    }
    return false;
}

void SettingsStore::Save() const {
    if (!mOpen) {
        std::fprintf(
            stderr, "platform: a setting was changed before the settings file was opened; it is not saved\n");
        return;
    }
    std::string text = mLeading;
    text += "[" + mSection + "]\n";
    for (const auto& entry : mValues)
        text += Escape(entry.first, true) + "=" + Escape(entry.second, false) + "\n";
    text += mOtherSections;

    const std::string target = ResolvePath(mPath, PathAccess::ForWrite);
    std::string temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    bool ok = fd >= 0;
    int error = ok ? 0 : errno;
    if (ok) {
        ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
        if (!ok)
            error = errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
            ok = false;
            error = errno;
        }
        if (!ok)
            ::unlink(temporary.c_str());
    }
    if (!ok)
        std::fprintf(stderr, "platform: cannot write the settings file \"%s\": %s\n", target.c_str(),
                     std::strerror(error));
}

}  // namespace platform
