#include "platform/AppClock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

namespace {
std::atomic<bool> g_manual{false};
std::atomic<uint32_t> g_manualTime{0};
}  // namespace

uint32_t AppClock::GetTickCount() {
    if (g_manual)
        return g_manualTime;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
}

void AppClock::Sleep(uint32_t ms) {
    if (g_manual) {
        g_manualTime += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool AppClock::IsManual() { return g_manual; }

void AppClock::SetManual(bool manual) {
    g_manual = manual;
    g_manualTime = 0;
}

void AppClock::Advance(uint32_t ms) { g_manualTime += ms; }
void AppClock::SetManualTime(uint32_t ms) { g_manualTime = ms; }

}  // namespace platform
