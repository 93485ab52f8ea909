#pragma once
#include <cstdint>

namespace platform {

// The main thread's clock. Real: monotonic milliseconds since boot. Manual
// (headless): starts at 0 and only moves when Sleep or Advance moves it, so a
// run repeats exactly. File watchers never use it; they always sleep for real.
class AppClock {
public:
    static uint32_t GetTickCount();
    static void Sleep(uint32_t ms);

    static bool IsManual();
    // Switching to manual resets the manual time to 0.
    static void SetManual(bool manual);
    static void Advance(uint32_t ms);
    static void SetManualTime(uint32_t ms);
};

}  // namespace platform
