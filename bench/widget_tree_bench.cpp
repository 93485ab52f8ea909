// One frame of a widget tree (an update, then a draw) next to a plain loop
// that draws the same sprites at the same places straight through the
// platform layer: the difference is what the tree's walks cost. 2,000 sprite
// widgets sit in 40 compositions of 50 under one root. A closing table gives
// each side's mean time per frame over the repetitions and their ratio.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/CWidgetComposition.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"

namespace {

using kv::gui::CBaseWidget;
using kv::gui::CWidgetComposition;

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kGroups = 40, kPerGroup = 50;
const int kSizes[] = {32, 8};

// A disc whose alpha falls off towards the rim, over a colour gradient.
std::unique_ptr<Sexy::MemoryImage> MakeSprite(int size) {
    auto image = std::make_unique<Sexy::MemoryImage>(size, size);
    uint32_t* px = image->GetBits();
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c) / (size / 2.0);
            const int a = d >= 1 ? 0 : static_cast<int>(255 * (1 - d * d));
            px[y * size + x] = Sexy::Color(x * 255 / size, y * 255 / size, 128, a).ToARGB();
        }
    return image;
}

// The same places on both sides: group g at (gx, gy), sprite i inside it.
void GroupOrigin(int g, int size, int& x, int& y) {
    x = (g * 97) % (kScreenW - 200 - size);
    y = (g * 61) % (kScreenH - 150 - size);
}
void SpriteOffset(int i, int& x, int& y) {
    x = (i * 37) % 200;
    y = (i * 23) % 150;
}

// The bench's own widget: one picture at its position.
class CSpriteWidget : public CBaseWidget {
public:
    CSpriteWidget(Sexy::Image* image, int layer) : CBaseWidget("sprite", layer), mImage(image) {}
    void Draw(Sexy::Graphics* g) override {
        g->DrawImage(mImage, static_cast<int>(GetRect().mX), static_cast<int>(GetRect().mY));
    }

private:
    Sexy::Image* mImage;
};

struct Scene {
    explicit Scene(int size) : sprite(MakeSprite(size)), screen(kScreenW, kScreenH), g(&screen) {
        root = boost::make_shared<CWidgetComposition>("root", 1);
        for (int gi = 0; gi < kGroups; ++gi) {
            auto group = boost::make_shared<CWidgetComposition>("group", 1 + gi % 5);
            int gx, gy;
            GroupOrigin(gi, size, gx, gy);
            group->MoveTo(static_cast<float>(gx), static_cast<float>(gy));
            for (int i = 0; i < kPerGroup; ++i) {
                auto w = boost::make_shared<CSpriteWidget>(sprite.get(), 1 + i % 3);
                int sx, sy;
                SpriteOffset(i, sx, sy);
                w->MoveTo(static_cast<float>(sx), static_cast<float>(sy));
                group->AddWidget(w);
                places.push_back({gx + sx, gy + sy});
            }
            root->AddWidget(group);
        }
    }

    std::unique_ptr<Sexy::MemoryImage> sprite;
    Sexy::MemoryImage screen;
    Sexy::Graphics g;
    boost::shared_ptr<CWidgetComposition> root;
    std::vector<std::pair<int, int>> places;
};

Scene& SceneOf(int size) {
    static std::map<int, std::unique_ptr<Scene>> scenes;
    auto& s = scenes[size];
    if (!s)
        s = std::make_unique<Scene>(size);
    return *s;
}

void BM_Tree(benchmark::State& state) {
    Scene& s = SceneOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.root->Update(10.0f);
        s.root->Draw(&s.g);
        benchmark::DoNotOptimize(s.screen.GetBits()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
}

void BM_PlainLoop(benchmark::State& state) {
    Scene& s = SceneOf(static_cast<int>(state.range(0)));
    Sexy::Image* image = s.sprite.get();
    for (auto _ : state) {
        for (const auto& p : s.places)
            s.g.DrawImage(image, p.first, p.second);
        benchmark::DoNotOptimize(s.screen.GetBits()[0]);
    }
    state.SetItemsProcessed(state.iterations() * kGroups * kPerGroup);
}

// Per benchmark: the sum of the repetitions' times per frame and their count.
std::map<std::string, std::pair<double, int>>& Results() {
    static std::map<std::string, std::pair<double, int>> r;
    return r;
}

// Collects the time per frame of each repetition for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            auto& sum = Results()[r.run_name.function_name];
            sum.first += r.GetAdjustedRealTime();
            ++sum.second;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Interleaved, so each pair runs back to back.
    for (int size : kSizes) {
        const std::string suffix = "/" + std::to_string(size);
        benchmark::RegisterBenchmark(("tree_update_and_draw" + suffix).c_str(), BM_Tree)
            ->Arg(size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("plain_draw_loop" + suffix).c_str(), BM_PlainLoop)
            ->Arg(size)
            ->Unit(benchmark::kMicrosecond);
    }
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-12s %14s %14s %8s\n", "sprite", "tree us/frame", "plain us/frame", "ratio");
    for (int size : kSizes) {
        const std::string suffix = "/" + std::to_string(size);
        double tree = 0, plain = 0;
        for (const auto& kv : Results()) {
            const double mean = kv.second.first / kv.second.second;
            if (kv.first.rfind("tree_update_and_draw" + suffix, 0) == 0)
                tree = mean;
            if (kv.first.rfind("plain_draw_loop" + suffix, 0) == 0)
                plain = mean;
        }
        std::printf("%-12s %14.1f %14.1f %8.3f\n", (std::to_string(size) + "x" + std::to_string(size)).c_str(),
                    tree, plain, plain > 0 ? tree / plain : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
