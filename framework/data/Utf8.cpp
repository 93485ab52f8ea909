#include "framework/data/Utf8.h"

#include "platform/CodePage.h"

namespace kv {

std::string Utf8ToAnsi(const std::string& utf8) { return platform::CodePage::FromUtf8(utf8); }

std::string AnsiToUtf8(const std::string& ansi) { return platform::CodePage::ToUtf8(ansi); }

}  // namespace kv
