// Sprite throughput of the software rasteriser next to SDL2's own software
// renderer, on the same 64x64 soft-alpha sprite and an 800x600 ARGB target.
// Each case runs on both sides; a table of sprites per second for each side
// is printed after the benchmark output.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/Transform2D.h"

using namespace Sexy;

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kSprite = 64;
constexpr int kPerIteration = 100;
constexpr double kPi = 3.14159265358979323846;

enum Case { kPlain, kModulated, kAdditive, kStretched, kRotated, kBox, kCaseCount };
const char* const kCaseNames[kCaseCount] = {"plain", "modulated", "additive",
                                            "stretched_x1.5", "rotated30_x1.2", "box_200x120"};

// A disc whose alpha falls off towards the rim, over a colour gradient.
void FillSprite(uint32_t* px) {
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            double dx = x - 31.5, dy = y - 31.5;
            double d = std::sqrt(dx * dx + dy * dy) / 32.0;
            int a = d >= 1 ? 0 : static_cast<int>(255 * (1 - d * d));
            px[y * kSprite + x] = Color(x * 4, y * 4, 255 - x * 2, a).ToARGB();
        }
}

// Positions spread over the screen, the same sequence on both sides.
void Position(int i, int w, int h, int& x, int& y) {
    x = (i * 197) % (kScreenW - w);
    y = (i * 131) % (kScreenH - h);
}

int DestW(Case c) { return c == kStretched ? 96 : c == kRotated ? 77 : c == kBox ? 200 : kSprite; }
int DestH(Case c) { return c == kStretched ? 96 : c == kRotated ? 77 : c == kBox ? 120 : kSprite; }

std::map<std::string, double>& Results() {
    static std::map<std::string, double> r;
    return r;
}

void Record(benchmark::State& state) {
    double sprites = static_cast<double>(state.iterations()) * kPerIteration;
    state.counters["sprites_per_s"] = benchmark::Counter(sprites, benchmark::Counter::kIsRate);
}

// ---- this layer ----

void BM_Layer(benchmark::State& state) {
    Case c = static_cast<Case>(state.range(0));
    MemoryImage screen(kScreenW, kScreenH);
    std::fill(screen.GetBits(), screen.GetBits() + kScreenW * kScreenH, 0xFF203040u);
    MemoryImage sprite(kSprite, kSprite);
    FillSprite(sprite.GetBits());
    Graphics g(&screen);
    if (c == kModulated) {
        g.SetColorizeImages(true);
        g.SetColor(Color(255, 180, 90, 200));
    }
    if (c == kAdditive) g.SetDrawMode(DRAWMODE_ADDITIVE);
    Transform2D turn;
    turn.RotateRad(30 * kPi / 180).Scale(1.2, 1.2);
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < kPerIteration; ++k, ++i) {
            int x, y;
            Position(i, DestW(c), DestH(c), x, y);
            switch (c) {
                case kStretched:
                    g.DrawImage(&sprite, Rect(x, y, 96, 96), Rect(0, 0, kSprite, kSprite));
                    break;
                case kRotated:
                    g.DrawImageTransform(&sprite, turn, x + 38.5f, y + 38.5f);
                    break;
                case kBox:
                    g.DrawImageBox(Rect(x, y, 200, 120), &sprite);
                    break;
                default:
                    g.DrawImage(&sprite, x, y);
                    break;
            }
        }
        benchmark::DoNotOptimize(screen.GetBits());
        benchmark::ClobberMemory();
    }
    Record(state);
}

// ---- SDL2 software renderer ----

struct SdlSide {
    SDL_Surface* screen = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* sprite = nullptr;
    SdlSide() {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        screen = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = screen ? SDL_CreateSoftwareRenderer(screen) : nullptr;
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, kSprite, kSprite, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s) {
            FillSprite(static_cast<uint32_t*>(s->pixels));
            if (renderer) sprite = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
        }
        if (screen) SDL_FillRect(screen, nullptr, 0xFF203040u);
    }
    ~SdlSide() {
        if (sprite) SDL_DestroyTexture(sprite);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (screen) SDL_FreeSurface(screen);
    }
};

// Nine copies, cut as the layer cuts a box: corners of a third of the source.
void SdlBox(SDL_Renderer* r, SDL_Texture* t, int x, int y, int w, int h) {
    int cw = kSprite / 3, ch = kSprite / 3;
    int dcw = std::min(cw, w / 2), dch = std::min(ch, h / 2);
    int sx[4] = {0, cw, kSprite - cw, kSprite}, sy[4] = {0, ch, kSprite - ch, kSprite};
    int dx[4] = {x, x + dcw, x + w - dcw, x + w}, dy[4] = {y, y + dch, y + h - dch, y + h};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            SDL_Rect dst{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
            SDL_RenderCopy(r, t, &src, &dst);
        }
}

void BM_SDL(benchmark::State& state) {
    Case c = static_cast<Case>(state.range(0));
    SdlSide sdl;
    if (!sdl.sprite) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(sdl.sprite, c == kAdditive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (c == kModulated) {
        SDL_SetTextureColorMod(sdl.sprite, 255, 180, 90);
        SDL_SetTextureAlphaMod(sdl.sprite, 200);
    }
    int i = 0;
    for (auto _ : state) {
        for (int k = 0; k < kPerIteration; ++k, ++i) {
            int x, y;
            Position(i, DestW(c), DestH(c), x, y);
            SDL_Rect dst{x, y, DestW(c), DestH(c)};
            switch (c) {
                case kRotated:
                    SDL_RenderCopyEx(sdl.renderer, sdl.sprite, nullptr, &dst, 30.0, nullptr,
                                     SDL_FLIP_NONE);
                    break;
                case kBox:
                    SdlBox(sdl.renderer, sdl.sprite, x, y, 200, 120);
                    break;
                default:
                    SDL_RenderCopy(sdl.renderer, sdl.sprite, nullptr, &dst);
                    break;
            }
        }
        SDL_RenderFlush(sdl.renderer);
        benchmark::DoNotOptimize(sdl.screen->pixels);
        benchmark::ClobberMemory();
    }
    Record(state);
}

// Interleaved so each case's pair runs back to back.
void RegisterAll() {
    for (int c = 0; c < kCaseCount; ++c) {
        benchmark::RegisterBenchmark((std::string("layer/") + kCaseNames[c]).c_str(), BM_Layer)
            ->Arg(c);
        benchmark::RegisterBenchmark((std::string("sdl2_software/") + kCaseNames[c]).c_str(), BM_SDL)
            ->Arg(c);
    }
}

// Collects the rate of each run for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = r.counters.find("sprites_per_s");
            if (it != r.counters.end()) Results()[r.benchmark_name()] = it->second.value;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-16s %16s %16s %8s\n", "case", "layer sprites/s", "SDL2 sprites/s", "ratio");
    for (int c = 0; c < kCaseCount; ++c) {
        auto& r = Results();
        auto find = [&](const std::string& prefix) {
            for (auto& kv : r)
                if (kv.first.rfind(prefix + kCaseNames[c], 0) == 0) return kv.second;
            return 0.0;
        };
        double a = find("layer/"), b = find("sdl2_software/");
        std::printf("%-16s %16.0f %16.0f %8.2f\n", kCaseNames[c], a, b, b > 0 ? a / b : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
