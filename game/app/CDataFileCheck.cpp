#include "game/app/CDataFileCheck.h"

#include <sys/stat.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/AsciiText.h"
#include "platform/FileAccess.h"
#include "platform/FindFiles.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"

namespace tg {

namespace {

// Names of the checksum file's format.
const char kSection[] = "crc";
const char kExempt[] = "strings.xml";
const char kDataFolder[] = "properties";

// The checksum's register is the common CRC-32's without its inversions
// before and after; zlib computes the common one.
std::uint32_t UpdateCrc(std::uint32_t crc, std::size_t length, const unsigned char* bytes) {
    // zlib answers a null buffer with its initial value, not with the sum.
    if (length == 0)
        return crc;
    return ~static_cast<std::uint32_t>(::crc32_z(~crc & 0xFFFFFFFFu, bytes, length));
}

enum class ReadResult { Ok, NotFound, ShortRead };

// Reads the file in pieces up to the size the system reports, so a large file
// never needs one buffer of its size.
ReadResult ReadFileCrc(const std::string& path, std::uint32_t& crc) {
    FILE* file = platform::OpenFile(path, "rb");
    if (!file) return ReadResult::NotFound;
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0) {
        std::fclose(file);
        return ReadResult::ShortRead;
    }
    const auto size = static_cast<unsigned long long>(st.st_size);
    unsigned long long done = 0;
    std::uint32_t value = 0;
    std::array<unsigned char, 65536> buffer;
    while (done < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(buffer.size(), size - done));
        const std::size_t got = std::fread(buffer.data(), 1, want, file);
        value = UpdateCrc(value, got, buffer.data());
        done += got;
        if (got < want) break;
    }
    std::fclose(file);
    if (done < size) return ReadResult::ShortRead;
    crc = value;
    return ReadResult::Ok;
}

// A name the initialisation-file form keeps as it is: no '=', no line break,
// no blanks at either end (they are trimmed), no start that reads as a
// section or comment.
bool FitsIniKey(const std::string& name) {
    if (name.empty() || name.find_first_of("=\r\n") != std::string::npos) return false;
    if (name.front() == '[' || name.front() == ';' || name.front() == '#') return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    return !blank(name.front()) && !blank(name.back());
}

void Print(const char* format, const std::string& path) {
    std::printf(format, path.c_str());
    // The line has no break, and a message box may follow; get it out now.
    std::fflush(stdout);
}

}  // namespace

std::uint32_t CalcCrc(std::size_t length, const unsigned char* bytes) { return UpdateCrc(0, length, bytes); }

bool CheckFileCrc(const std::string& path, std::uint32_t expected) {
    std::uint32_t crc = 0;
    switch (ReadFileCrc(path, crc)) {
        case ReadResult::NotFound:
            Print("crc: file not found \"%s\"", path);
            return false;
        case ReadResult::ShortRead:
            Print("crc: file \"%s\" was not read properly", path);
            return false;
        case ReadResult::Ok:
            break;
    }
    if (crc != expected) {
        Print("crc: \"%s\" file crc is not valid", path);
        return false;
    }
    return true;
}

std::vector<std::string> ListCheckedDataFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const platform::FoundFile& entry : platform::FindFiles(folder + "\\*")) {
        if (entry.isFolder || platform::EqualIgnoringAsciiCase(entry.name, kExempt)) continue;
        names.push_back(entry.name);
    }
    return names;
}

bool ParseCrcValue(const std::string& text, std::uint32_t& value) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    if (begin == end) return false;
    std::uint64_t number = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (number > 0xFFFFFFFFull) return false;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
}

bool CheckDataFiles(const std::string& sigName) {
    const std::vector<std::string> names = ListCheckedDataFiles(kDataFolder);
    if (names.empty()) return true;
    // A missing checksum file reads as empty: every expected value is 0.
    platform::IniFile sig;
    sig.Load(platform::GetCurrentDirectory() + "\\" + sigName);
    for (const std::string& name : names) {
        std::string text;
        std::uint32_t expected = 0;
        if (!sig.Get(kSection, name, text) || !ParseCrcValue(text, expected)) expected = 0;
        if (!CheckFileCrc(std::string(kDataFolder) + "\\" + name, expected)) return false;
    }
    return true;
}

bool MakeDataFileSig(const std::string& folder, std::string& text, std::string& error) {
    std::string result = std::string("[") + kSection + "]\n";
    const std::vector<std::string> names = ListCheckedDataFiles(folder);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string path = folder + "\\" + name;
        if (!FitsIniKey(name)) {
            error = path + ": the name cannot be a key of the checksum file";
            return false;
        }
        // Keys match ignoring case and the first of equal keys wins, so a
        // second such name could never be checked against its own value.
        for (std::size_t j = 0; j < i; ++j) {
            if (platform::EqualIgnoringAsciiCase(names[j], name)) {
                error = path + ": differs from \"" + names[j] + "\" only in letter case";
                return false;
            }
        }
        std::uint32_t crc = 0;
        if (ReadFileCrc(path, crc) != ReadResult::Ok) {
            error = path + ": cannot be read";
            return false;
        }
        result += name + "=" + std::to_string(crc) + "\n";
    }
    text.swap(result);
    return true;
}

}  // namespace tg
