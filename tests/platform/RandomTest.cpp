#include <gtest/gtest.h>

#include <vector>

#include "platform/Random.h"

using platform::Rand;
using platform::SRand;

TEST(Random, SeedOneGivesTheClassicSequence) {
    SRand(1);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) got.push_back(Rand());
    EXPECT_EQ(got, (std::vector<int>{16838, 5758, 10113, 17515, 31051, 5627}));
    SRand(1);
    EXPECT_EQ(Rand(), 16838);
}

TEST(Random, StaysWithinFifteenBits) {
    SRand(12345);
    for (int i = 0; i < 1000000; ++i) {
        int v = Rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, platform::kRandMax);
    }
}

// The game's pick int(rand() / 32767.0 * n), limited to n - 1, must reach every
// index and never n over the generator's whole output range.
TEST(Random, ScaledPickCoversEveryIndexBelowN) {
    for (int n = 1; n <= 7; ++n) {
        std::vector<int> hits(n + 1, 0);
        for (int v = 0; v <= platform::kRandMax; ++v) {
            int pick = static_cast<int>(v / 32767.0 * n);
            if (pick > n - 1) pick = n - 1;
            ++hits[pick];
        }
        EXPECT_EQ(hits[n], 0) << n;
        for (int i = 0; i < n; ++i) EXPECT_GT(hits[i], 0) << n << " " << i;
    }
}
