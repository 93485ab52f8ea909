#pragma once
#include <string>
#include <vector>

namespace platform {

// Opens an http, https or file: URL, or an existing local file, with the
// desktop's handler (xdg-open). Refused: anything else, an empty argument, one
// over 2048 bytes, one with control characters, one starting with '-'. The
// handler gets the target as its single UTF-8 argument, with no shell and the
// standard streams on the null device; parameters is ignored. True when the
// handler was started. A headless run only records accepted calls.
bool ShellOpen(const std::string& file, const std::string& parameters);

// The targets of the calls accepted so far (code page, as given).
std::vector<std::string> GetShellOpenLog();
void ClearShellOpenLog();

}  // namespace platform
