#pragma once
#include <string>

namespace tg {

// Reopens standard output and standard error as "stdout.txt" and
// "stderr.txt" in the working folder, truncated. A file that cannot be
// opened (a symbolic link, a read-only folder) leaves its stream as it was;
// false then, with the reason in `error`.
bool RedirectStandardStreams(std::string* error = nullptr);

}  // namespace tg
