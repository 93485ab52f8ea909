#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Windows-1251 is the single code page of all program text; UTF-8 appears only
// at the boundaries (SDL, logs, file names). The tables are filled once from
// iconv; a missing WINDOWS-1251 converter is a fatal start-up error.
class CodePage {
public:
    // The Unicode code point of a byte; 0 for the unmapped byte 0x98.
    static uint32_t ToUnicode(uint8_t byte);
    // The byte of a code point, or -1 when the code page has none.
    static int FromUnicode(uint32_t codePoint);

    // Characters the code page lacks become '?'. Invalid UTF-8 sequences too.
    static std::string ToUtf8(const std::string& text);
    static std::string FromUtf8(const std::string& utf8);

    // Case folding over the code page (ASCII and Cyrillic).
    static uint8_t ToLower(uint8_t byte);
    static uint8_t ToUpper(uint8_t byte);

    // Decodes one UTF-8 code point at pos, advancing pos; 0xFFFD on a bad sequence.
    static uint32_t DecodeUtf8(const std::string& s, size_t& pos);
    static void AppendUtf8(std::string& out, uint32_t codePoint);
};

}  // namespace platform
