#pragma once
#include <functional>

namespace tg {

// The entry point's exception handler: runs `body` and returns its status.
// A thrown C string or std::exception is shown in a "Message" box (anything
// else as "Unknown error") and gives status 1: the program's state is then
// unknown, so the caller skips the exit routine.
int RunGuarded(const std::function<int()>& body);

}  // namespace tg
