// The main of every test binary: sets the headless environment before anything
// reads it, and the sanitizers' defaults, so a test binary behaves the same run
// by ctest, by hand or under a debugger.
#include <gtest/gtest.h>

#include <cstdlib>

// Leaks inside system libraries that the program cannot free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2\n"
           "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libdbus\n"
           "leak:libX11\n";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
    setenv("PYX_HEADLESS", "1", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
