#pragma once

namespace platform {

// Headless mode: SDL's dummy drivers, the manual clock, recorded (non-blocking)
// message boxes, URL opens and minimise requests. Set by PYX_HEADLESS=1 or by
// SetHeadless(true) before the application is created.
bool IsHeadless();
void SetHeadless(bool headless);

}  // namespace platform
