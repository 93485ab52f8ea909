#pragma once
#include <string>

namespace kv {

// Program text is in the ANSI code page (Windows-1251); some data files hold
// UTF-8. A character the code page lacks, or a broken UTF-8 sequence, becomes
// '?', the code page's default character.
std::string Utf8ToAnsi(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);

}  // namespace kv
