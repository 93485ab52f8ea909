#pragma once
// Turns LeakSanitizer off around code whose leaks belong to a library the
// test cannot change (the archive library's half-built objects on a plain
// reader); a no-op without AddressSanitizer.

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define PYX_LSAN_DISABLE() __lsan_disable()
#define PYX_LSAN_ENABLE() __lsan_enable()
#else
// Expressions, so that "if (x) PYX_LSAN_DISABLE();" has a body.
#define PYX_LSAN_DISABLE() ((void)0)
#define PYX_LSAN_ENABLE() ((void)0)
#endif
