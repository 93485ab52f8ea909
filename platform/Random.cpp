#include "platform/Random.h"

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {
uint32_t g_state = 1;
}

void SRand(unsigned seed) {
    g_state = seed;
    std::srand(seed);
}

int Rand() {
    g_state = g_state * 1103515245u + 12345u;
    return static_cast<int>((g_state / 65536u) % 32768u);
}

}  // namespace platform
