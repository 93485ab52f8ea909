// Frame cost of a particle effect next to a plain loop: 10,000 live
// particles, each with a move, a fade and a rotate action, updated and drawn
// per frame; the plain loop does the same arithmetic on flat arrays and draws
// the same sprites at the same places through the platform layer. Heap
// allocations during the measured frames are counted through a replaced
// global operator new. A table with the ratio follows the benchmark output.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "framework/graphics/CColorActions.h"
#include "framework/graphics/CMoveActions.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/graphics/CTransformActions.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/Random.h"
#include "platform/Transform2D.h"

using bench_support::gAllocations;

namespace {

using kv::graphics::CParticleNode;
using NodePtr = CParticleNode::NodePtr;

constexpr int kParticles = 10000;
constexpr int kSprite = 16;
constexpr float kDt = 10;
constexpr float kFadeWindow = 1e7f;  // long enough that no particle finishes

struct Seed {
    float x, y, vx, vy, angle, spin;
};

std::vector<Seed> Seeds() {
    platform::SRand(1);
    std::vector<Seed> seeds(kParticles);
    for (Seed& s : seeds) {
        s.x = static_cast<float>(platform::Rand() % 800);
        s.y = static_cast<float>(platform::Rand() % 600);
        s.vx = static_cast<float>(platform::Rand() % 41 - 20) / 1000;  // barely moving: they stay on screen
        s.vy = static_cast<float>(platform::Rand() % 41 - 20) / 1000;
        s.angle = static_cast<float>(platform::Rand() % 628) / 100;
        s.spin = static_cast<float>(platform::Rand() % 200 - 100) / 100;
    }
    return seeds;
}

Sexy::MemoryImage* Sprite() {
    static Sexy::MemoryImage image(kSprite, kSprite);
    static bool filled = false;
    if (!filled) {
        uint32_t* px = image.GetBits();
        for (int y = 0; y < kSprite; ++y)
            for (int x = 0; x < kSprite; ++x) {
                const double dx = x - 7.5, dy = y - 7.5;
                const double d = std::sqrt(dx * dx + dy * dy) / 8.0;
                const int a = d >= 1 ? 0 : static_cast<int>(255 * (1 - d * d));
                px[y * kSprite + x] = Sexy::Color(255, 160 + x * 4, 40 + y * 8, a).ToARGB();
            }
        filled = true;
    }
    return &image;
}

std::map<std::string, double>& NsPerFrame() {
    static std::map<std::string, double> r;
    return r;
}
std::map<std::string, double>& AllocsPerFrame() {
    static std::map<std::string, double> r;
    return r;
}

void Report(benchmark::State& state, const std::string& name, double seconds, long long allocations) {
    const double frames = static_cast<double>(state.iterations());
    NsPerFrame()[name] = seconds * 1e9 / frames;
    AllocsPerFrame()[name] = static_cast<double>(allocations) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["particles_per_s"] =
        benchmark::Counter(frames * kParticles, benchmark::Counter::kIsRate);
}

void BM_ParticleWidget(benchmark::State& state) {
    Sexy::MemoryImage screen(800, 600);
    Sexy::Graphics g(&screen);
    kv::gui::CParticleWidget widget("fx", 0);
    NodePtr root = boost::make_shared<CParticleNode>();
    root->SetEternal(true);
    widget.AddParticleNode(root);
    for (const Seed& s : Seeds()) {
        NodePtr n = boost::make_shared<CParticleNode>();
        n->SetLifetime(kFadeWindow);
        n->GetImage().SetImage(Sprite());
        n->GetImage().AddFlags(kv::gui::CImage::center_pos);
        n->GetImage().SetCenterPos(kSprite / 2.0f, kSprite / 2.0f);
        n->SetPosition(s.x, s.y);
        n->SetSpeed(s.vx * 1000, s.vy * 1000);
        n->SetAngle(s.angle);
        n->AddAction(boost::make_shared<kv::graphics::CMoveAction>());
        auto fade = boost::make_shared<kv::graphics::CFadeAction>(255, 0);
        fade->EndActionTime(kFadeWindow);
        n->AddAction(fade);
        n->AddAction(boost::make_shared<kv::graphics::CRotateAction>(s.spin));
        root->InsertParticle(n);
    }
    widget.Start();
    widget.Update(kDt);  // warm up: the graphics state stack reaches its depth
    widget.Draw(&g);
    double seconds = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = gAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        widget.Update(kDt);
        widget.Draw(&g);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += gAllocations.load() - before;
    }
    if (root->GetParticleNumber() != kParticles)
        state.SkipWithError("particles died");
    benchmark::DoNotOptimize(screen.GetBits());
    Report(state, "particle_widget", seconds, allocations);
}

// The same motion, fade and turn, kept in flat arrays, drawn the way the
// image wrapper draws a turned, tinted, centred picture.
void BM_PlainLoop(benchmark::State& state) {
    Sexy::MemoryImage screen(800, 600);
    Sexy::Graphics g(&screen);
    std::vector<Seed> p = Seeds();
    Sexy::MemoryImage* sprite = Sprite();
    const Sexy::Rect src(0, 0, kSprite, kSprite);
    float time = 0;
    { Sexy::GraphicsState warm(g); }  // the state stack reaches its depth, as on the other side
    double seconds = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = gAllocations.load();
        const auto start = std::chrono::steady_clock::now();
        time += kDt;
        const int alpha = std::clamp(static_cast<int>((0 - 255) * (time / kFadeWindow) + 255), 0, 255);
        for (Seed& s : p) {
            s.x += s.vx * kDt;
            s.y += s.vy * kDt;
            s.angle += kDt * s.spin / 1000;
            if (s.spin > 0 && s.angle >= 6.283f)
                s.angle -= 6.283f;
            if (s.spin < 0 && s.angle < 0)
                s.angle += 6.283f;
        }
        for (const Seed& s : p) {
            Sexy::GraphicsState saved(g);
            g.SetDrawMode(Sexy::Graphics::DRAWMODE_ADDITIVE);
            g.SetColorizeImages(true);
            g.SetColor(Sexy::Color(255, 255, 255, alpha));
            Sexy::Transform2D t;
            t.RotateRad(s.angle);
            t.Translate(s.x, s.y);
            g.DrawImageTransform(sprite, t, src);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += gAllocations.load() - before;
    }
    benchmark::DoNotOptimize(screen.GetBits());
    Report(state, "plain_loop", seconds, allocations);
}

BENCHMARK(BM_ParticleWidget)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double widget = NsPerFrame()["particle_widget"], plain = NsPerFrame()["plain_loop"];
    std::printf("\n%-18s %14s %18s\n", "side", "ms per frame", "allocs per frame");
    std::printf("%-18s %14.3f %18.2f\n", "particle_widget", widget / 1e6, AllocsPerFrame()["particle_widget"]);
    std::printf("%-18s %14.3f %18.2f\n", "plain_loop", plain / 1e6, AllocsPerFrame()["plain_loop"]);
    std::printf("ratio particle_widget / plain_loop: %.3f (target <= 1.5)\n", plain > 0 ? widget / plain : 0.0);
    benchmark::Shutdown();
    return 0;
}
