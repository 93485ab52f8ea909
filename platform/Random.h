#pragma once

namespace platform {

// The one random generator of the program: the C standard's portable example
// with its classic 15-bit output. The game's picks (int(rand() / 32767.0 * n))
// are written for this range. Main thread only.
constexpr int kRandMax = 32767;

// Also seeds std::srand, so the scripts' math.random is seeded at the same moment.
void SRand(unsigned seed);
int Rand();

}  // namespace platform
