// The shipped game on data/ under a long stretch of random but valid mouse
// input, as its own headless process: it must neither crash, nor show a
// message box, nor grow in memory while it plays. CI runs a short stretch;
// PYX_SOAK_TICKS=1000000 runs a long one by hand (PYX_SOAK_SEED picks
// another input).
#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "support/TempDir.h"

using app_test::ProcessResult;
using testing_support::TempDir;

namespace {

// Short enough for CI under the sanitizers; a long run is asked for by hand.
constexpr uint64_t kDefaultTicks = 6000;
constexpr uint32_t kDefaultSeed = 20261231;

uint64_t NumberFromEnvironment(const char* name, uint64_t fallback) {
    const char* value = std::getenv(name);
    if (!value || !*value) return fallback;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(value, &end, 10);
    return *end == '\0' && n > 0 ? n : fallback;
}

struct Rect {
    int x, y, w, h;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The menu's Quit button (and the game screen's Back in the same place):
// a click there ends the run instead of playing it, so random input keeps off.
constexpr Rect kQuitButton{270, 400, 260, 80};
constexpr int kScreenWidth = 800, kScreenHeight = 600;

// Moves, clicks and drags at random points of the screen, one every few
// ticks, the button always released again; the last tick captures a frame,
// which proves the game ran to the end.
std::string RandomInput(uint64_t ticks, uint32_t seed, const std::string& endFrame) {
    std::mt19937 random(seed);
    auto point = [&random](int& x, int& y) {
        do {
            x = std::uniform_int_distribution<int>(0, kScreenWidth - 1)(random);
            y = std::uniform_int_distribution<int>(0, kScreenHeight - 1)(random);
        } while (kQuitButton.Contains(x, y));
    };
    std::ostringstream script;
    uint64_t tick = 1;
    while (tick + 8 < ticks) {
        int x = 0, y = 0;
        point(x, y);
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        script << tick << " move " << x << ' ' << y << '\n';
        if (kind >= 3) {  // a click, sometimes dragged to another point
            script << tick + 1 << " down " << x << ' ' << y << " 0\n";
            if (kind >= 8) {
                point(x, y);
                script << tick + 2 << " move " << x << ' ' << y << '\n';
            }
            script << tick + 3 << " up " << x << ' ' << y << " 0\n";
        }
        tick += 4 + std::uniform_int_distribution<uint64_t>(0, 8)(random);
    }
    script << ticks - 1 << " capture " << endFrame << '\n';
    return script.str();
}

// The resident set of a running process in KiB, 0 when it cannot be read.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

long Median(std::vector<long> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

TEST(SoakProcess, TheShippedGameTakesRandomInputWithoutCrashBoxOrGrowth) {
    const uint64_t ticks = NumberFromEnvironment("PYX_SOAK_TICKS", kDefaultTicks);
    const uint32_t seed = static_cast<uint32_t>(NumberFromEnvironment("PYX_SOAK_SEED", kDefaultSeed));
    TempDir home, streams;
    const std::string endFrame = streams / "end.png";
    const std::string script = streams.Write("script.txt", RandomInput(ticks, seed, endFrame));

    app_test::GameRun run;
    run.env = {{"PYX_SCRIPT", script}, {"PYX_STEP_LIMIT", std::to_string(ticks)}};
    // Freed memory goes back at once, so that the sanitizer's quarantine
    // does not pass for growth.
    const char* asan = std::getenv("ASAN_OPTIONS");
    run.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "quarantine_size_mb=0";
    // A million ticks take about half an hour under the sanitizers.
    run.timeoutSeconds = static_cast<int>(std::min<uint64_t>(24 * 3600, 120 + ticks / 20));
    std::vector<long> samples;
    auto lastSample = std::chrono::steady_clock::now();
    run.whileRunning = [&samples, &lastSample](pid_t pid) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastSample < std::chrono::milliseconds(100)) return;
        lastSample = now;
        if (const long kb = ResidentKb(pid)) samples.push_back(kb);
    };
    const ProcessResult r = app_test::RunGame(app_test::GameDataDir(), home.Path(), run);

    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(ticks) + " ticks");
    EXPECT_EQ(0, r.status) << r.err.substr(0, 4000);
    EXPECT_EQ(std::string::npos, r.err.find("message box:")) << r.err.substr(0, 4000);
    EXPECT_TRUE(std::filesystem::exists(endFrame)) << "the game ended before its last tick";

    // Flat: the second half of the run holds no more than the second quarter
    // (loading and the first screens are done by then) and some slack for
    // caches that fill once.
    ASSERT_GE(samples.size(), 8u) << "the run was too short to sample its memory";
    const size_t quarter = samples.size() / 4;
    const long settled = Median({samples.begin() + quarter, samples.begin() + 2 * quarter});
    const long late = Median({samples.end() - quarter, samples.end()});
    const long slack = std::max(24L * 1024, settled / 10);
    EXPECT_LE(late, settled + slack) << "resident KiB: " << settled << " settled, " << late << " late, of "
                                     << samples.size() << " samples";
    std::printf("soak: %llu ticks, seed %u, resident %ld KiB settled, %ld KiB late (%zu samples)\n",
                static_cast<unsigned long long>(ticks), seed, settled, late, samples.size());
}

}  // namespace
