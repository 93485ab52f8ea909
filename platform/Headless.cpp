#include "platform/Headless.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/AppClock.h"

namespace platform {

namespace {
int FromEnvironment() {
    const char* v = std::getenv("PYX_HEADLESS");
    return v && std::strcmp(v, "1") == 0 ? 1 : 0;
}
std::atomic<int> g_headless{-1};
}  // namespace

bool IsHeadless() {
    int h = g_headless.load();
    if (h < 0) {
        int expected = -1;
        g_headless.compare_exchange_strong(expected, FromEnvironment());
        h = g_headless.load();
        if (h == 1)
            AppClock::SetManual(true);
    }
    return h == 1;
}

void SetHeadless(bool headless) {
    g_headless = headless ? 1 : 0;
    AppClock::SetManual(headless);
}

}  // namespace platform
