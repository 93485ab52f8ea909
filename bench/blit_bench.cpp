// The software rasteriser next to pixman doing the same pixels, with SDL2's
// software renderer as a second peer and a plain memcpy as the limit of an
// opaque copy. Every draw form: normal and additive blends, colour
// modulation, nearest stretch, bilinear rotation with scaling up and down,
// the stretchable box and a large opaque image, with 32x32 and 256x256
// soft-alpha sprites, onto an opaque and onto a translucent 1024x768 ARGB
// target.
//
// Before timing, each case is drawn once by the layer and by pixman onto
// equal targets and the pictures compared in premultiplied form: pixman works
// on premultiplied pixels and rounds at other steps than the layer's
// straight-alpha rules, so each channel, weighted by its alpha, may differ by
// 2 at most (column "diff"). SDL is only timed: its rules differ more.
//
// The closing table gives nanoseconds per draw for each side and pixman's
// and SDL's times over the layer's (above 1: the layer is faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "SideBySide.h"
#include "platform/Blitters.h"
#include "platform/Graphics.h"
#include "platform/MemoryImage.h"
#include "platform/Transform2D.h"

using namespace Sexy;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kOpaqueTarget = 0xFF203040u, kTranslucentTarget = 0x80203040u;
// Colour-modulated draws.
constexpr uint32_t kTint = 0xC8FFB45Au;  // (255, 180, 90, 200)

enum Form { kNormal, kAdditive, kModulated, kStretched, kRotated, kBox, kOpaqueImage };

struct Case {
    const char* name;
    Form form;
    int sprite;          // side of the square sprite; the opaque image is kW x kH
    bool translucent;    // target alpha 128 instead of 255
    double angle, scale; // rotated draws
    int boxW, boxH;      // box and stretched destination
    int perIteration;    // draws timed per iteration
};

const Case kCases[] = {
    {"normal_32", kNormal, 32, false, 0, 1, 0, 0, 200},
    {"normal_256", kNormal, 256, false, 0, 1, 0, 0, 10},
    {"normal_32_onto_a128", kNormal, 32, true, 0, 1, 0, 0, 200},
    {"normal_256_onto_a128", kNormal, 256, true, 0, 1, 0, 0, 10},
    {"additive_32", kAdditive, 32, false, 0, 1, 0, 0, 200},
    {"additive_256", kAdditive, 256, false, 0, 1, 0, 0, 10},
    {"modulated_32", kModulated, 32, false, 0, 1, 0, 0, 200},
    {"modulated_256", kModulated, 256, false, 0, 1, 0, 0, 10},
    {"modulated_256_onto_a128", kModulated, 256, true, 0, 1, 0, 0, 10},
    {"stretched_256_to_384", kStretched, 256, false, 0, 1, 384, 384, 10},
    {"rotated30_x1.2_32", kRotated, 32, false, 30, 1.2, 0, 0, 200},
    {"rotated30_x1.2_256", kRotated, 256, false, 30, 1.2, 0, 0, 10},
    {"rotated30_x1.2_256_onto_a128", kRotated, 256, true, 30, 1.2, 0, 0, 10},
    {"rotated45_x0.75_256", kRotated, 256, false, 45, 0.75, 0, 0, 10},
    {"box_256_to_400x300", kBox, 256, false, 0, 1, 400, 300, 10},
    {"opaque_1024x768", kOpaqueImage, 0, false, 0, 1, 0, 0, 1},
};
constexpr int kCaseCount = static_cast<int>(sizeof kCases / sizeof kCases[0]);

// A disc whose alpha falls off towards the rim, over a colour gradient; the
// opaque image is a gradient of alpha 255.
std::vector<uint32_t> MakeSource(const Case& c, int& w, int& h) {
    if (c.form == kOpaqueImage) {
        w = kW;
        h = kH;
        std::vector<uint32_t> px(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[static_cast<size_t>(y) * w + x] = Color(x & 255, y & 255, (x + y) & 255, 255).ToARGB();
        return px;
    }
    w = h = c.sprite;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    // The outermost pixels stay clear, so that pixman's repeated edge (see
    // PixmanSide) adds nothing around the picture.
    const double mid = w / 2.0, r = mid - 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = x + 0.5 - mid, dy = y + 0.5 - mid;
            double d = std::sqrt(dx * dx + dy * dy) / r;
            int a = d >= 1 ? 0 : std::min(255, static_cast<int>(300 * (1 - d * d)));
            px[static_cast<size_t>(y) * w + x] =
                Color(x * 255 / w, y * 255 / h, 255 - x * 127 / w, a).ToARGB();
        }
    return px;
}

std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& px) {
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        uint32_t p = px[i], a = p >> 24;
        out[i] = (a << 24) | (blit::Mul((p >> 16) & 0xFF, a) << 16) |
                 (blit::Mul((p >> 8) & 0xFF, a) << 8) | blit::Mul(p & 0xFF, a);
    }
    return out;
}

// Device size of a draw, for spreading the draws over the target.
void DestSize(const Case& c, int sw, int sh, int& w, int& h) {
    switch (c.form) {
        case kStretched:
        case kBox:
            w = c.boxW;
            h = c.boxH;
            break;
        case kRotated: {
            double t = c.angle * kPi / 180, s = c.scale;
            w = static_cast<int>(std::ceil(s * (sw * std::fabs(std::cos(t)) + sh * std::fabs(std::sin(t))))) + 2;
            h = static_cast<int>(std::ceil(s * (sw * std::fabs(std::sin(t)) + sh * std::fabs(std::cos(t))))) + 2;
            break;
        }
        default:
            w = sw;
            h = sh;
    }
}

// Top-left corners spread over the target, the same sequence on every side.
void Position(int i, int w, int h, int& x, int& y) {
    x = w >= kW ? 0 : (i * 197) % (kW - w);
    y = h >= kH ? 0 : (i * 131) % (kH - h);
}

// The stretchable box's pieces, cut as the layer cuts them.
struct Piece {
    int sx, sy, sw, sh, dx, dy, dw, dh;
};
std::vector<Piece> BoxPieces(int sw, int sh, int x, int y, int w, int h) {
    int cw = sw / 3, ch = sh / 3;
    int dcw = std::min(cw, w / 2), dch = std::min(ch, h / 2);
    int sx[4] = {0, cw, sw - cw, sw}, sy[4] = {0, ch, sh - ch, sh};
    int dx[4] = {x, x + dcw, x + w - dcw, x + w}, dy[4] = {y, y + dch, y + h - dch, y + h};
    std::vector<Piece> out;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            out.push_back({sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j], dx[i], dy[j],
                           dx[i + 1] - dx[i], dy[j + 1] - dy[j]});
    return out;
}

// ---- this layer ----

struct LayerSide {
    MemoryImage target{kW, kH};
    MemoryImage source;
    std::unique_ptr<Graphics> g;
    Transform2D turn;
    uint32_t fill;
    const Case& c;

    explicit LayerSide(const Case& cs) : c(cs) {
        int w, h;
        std::vector<uint32_t> px = MakeSource(c, w, h);
        source.Create(w, h);
        std::copy(px.begin(), px.end(), source.GetBits());
        source.BitsChanged();
        fill = c.translucent ? kTranslucentTarget : kOpaqueTarget;
        Refill();
        g.reset(new Graphics(&target));
        if (c.form == kModulated) {
            g->SetColorizeImages(true);
            g->SetColor(Color((kTint >> 16) & 0xFF, (kTint >> 8) & 0xFF, kTint & 0xFF, kTint >> 24));
        }
        if (c.form == kAdditive) g->SetDrawMode(DRAWMODE_ADDITIVE);
        turn.RotateRad(c.angle * kPi / 180).Scale(c.scale, c.scale);
    }
    void Refill() {
        std::fill(target.GetBits(), target.GetBits() + kW * kH, fill);
        target.BitsChanged();
    }
    void Draw(int x, int y) {
        const int sw = source.GetWidth(), sh = source.GetHeight();
        switch (c.form) {
            case kStretched:
                g->DrawImage(&source, Rect(x, y, c.boxW, c.boxH), Rect(0, 0, sw, sh));
                break;
            case kRotated: {
                int w, h;
                DestSize(c, sw, sh, w, h);
                g->DrawImageTransform(&source, turn, x + w / 2.0f, y + h / 2.0f);
                break;
            }
            case kBox:
                g->DrawImageBox(Rect(x, y, c.boxW, c.boxH), &source);
                break;
            default:
                g->DrawImage(&source, x, y);
        }
    }
};

// ---- pixman ----

struct PixmanSide {
    std::vector<uint32_t> targetBits, sourceBits, tintBits;
    pixman_image_t* target = nullptr;
    pixman_image_t* source = nullptr;
    pixman_image_t* tint = nullptr;     // modulation colour, per channel
    pixman_image_t* tinted = nullptr;   // the modulated source of one draw
    int sw = 0, sh = 0;
    uint32_t fill;
    const Case& c;

    explicit PixmanSide(const Case& cs) : c(cs) {
        std::vector<uint32_t> px = MakeSource(c, sw, sh);
        sourceBits = Premultiplied(px);
        source = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, sourceBits.data(), sw * 4);
        // The target holds premultiplied pixels.
        fill = Premultiplied({c.translucent ? kTranslucentTarget : kOpaqueTarget})[0];
        targetBits.assign(static_cast<size_t>(kW) * kH, fill);
        target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, targetBits.data(), kW * 4);
        if (c.form == kModulated) {
            // Straight modulation of every channel, alpha included, is the
            // premultiplied source times the premultiplied colour per
            // channel; pixman does that as a component-alpha IN into a
            // scratch picture, then blends the scratch.
            uint32_t k = Premultiplied({kTint})[0];
            auto w16 = [](uint32_t b) { return static_cast<uint16_t>(b * 257); };
            pixman_color_t col = {w16((k >> 16) & 0xFF), w16((k >> 8) & 0xFF), w16(k & 0xFF), w16(k >> 24)};
            tint = pixman_image_create_solid_fill(&col);
            pixman_image_set_component_alpha(tint, 1);
            tintBits.assign(static_cast<size_t>(sw) * sh, 0);
            tinted = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, tintBits.data(), sw * 4);
        }
        if (c.form == kRotated) {
            // Device pixel centres map back into the source, which is
            // sampled bilinearly; its edge pixels repeat outwards, as the
            // layer clamps to them.
            pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
        } else if (c.form == kStretched || c.form == kBox) {
            pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
        }
    }
    ~PixmanSide() {
        for (pixman_image_t* i : {target, source, tint, tinted})
            if (i) pixman_image_unref(i);
    }
    void Refill() { std::fill(targetBits.begin(), targetBits.end(), fill); }

    // The layer's nearest sampling, x = sx + ((i * step + step / 2) >> 16),
    // as a pixman transform: pixman rounds the transformed pixel centre and
    // then steps back by its smallest unit, so an even step needs that unit
    // back.
    static pixman_fixed_t NearestOffset(int s, int step) {
        return pixman_int_to_fixed(s) + (step % 2 == 0 ? 1 : 0);
    }

    void Stretch(const Piece& p) {
        int stepX = static_cast<int>((static_cast<int64_t>(p.sw) << 16) / p.dw);
        int stepY = static_cast<int>((static_cast<int64_t>(p.sh) << 16) / p.dh);
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = stepX;
        t.matrix[0][2] = NearestOffset(p.sx, stepX);
        t.matrix[1][1] = stepY;
        t.matrix[1][2] = NearestOffset(p.sy, stepY);
        pixman_image_set_transform(source, &t);
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, p.dx, p.dy,
                                 p.dw, p.dh);
    }

    void Draw(int x, int y) {
        switch (c.form) {
            case kNormal:
            case kOpaqueImage:
                pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, x, y, sw, sh);
                break;
            case kAdditive:
                pixman_image_composite32(PIXMAN_OP_ADD, source, nullptr, target, 0, 0, 0, 0, x, y, sw, sh);
                break;
            case kModulated:
                pixman_image_composite32(PIXMAN_OP_SRC, source, tint, tinted, 0, 0, 0, 0, 0, 0, sw, sh);
                pixman_image_composite32(PIXMAN_OP_OVER, tinted, nullptr, target, 0, 0, 0, 0, x, y, sw, sh);
                break;
            case kStretched:
                Stretch({0, 0, sw, sh, x, y, c.boxW, c.boxH});
                break;
            case kBox:
                for (const Piece& p : BoxPieces(sw, sh, x, y, c.boxW, c.boxH)) Stretch(p);
                break;
            case kRotated: {
                int w, h;
                DestSize(c, sw, sh, w, h);
                // device = M (p - centre) + pivot, so p = M^-1 (device - pivot) + centre.
                double t = c.angle * kPi / 180, s = c.scale;
                double px = x + w / 2.0, py = y + h / 2.0;
                pixman_f_transform_t f;
                double cs = std::cos(t) / s, sn = std::sin(t) / s;
                f.m[0][0] = cs;
                f.m[0][1] = sn;
                f.m[0][2] = sw / 2.0 - (cs * px + sn * py);
                f.m[1][0] = -sn;
                f.m[1][1] = cs;
                f.m[1][2] = sh / 2.0 - (-sn * px + cs * py);
                f.m[2][0] = f.m[2][1] = 0;
                f.m[2][2] = 1;
                pixman_transform_t fixed;
                pixman_transform_from_pixman_f_transform(&fixed, &f);
                pixman_image_set_transform(source, &fixed);
                // The transform takes device coordinates.
                pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, x, y, 0, 0, x, y, w, h);
                break;
            }
        }
    }
};

// ---- SDL2 software renderer, filtering as the layer does ----

struct SdlSide {
    SDL_Surface* screen = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* sprite = nullptr;
    uint32_t fill;
    const Case& c;
    int sw = 0, sh = 0;

    explicit SdlSide(const Case& cs) : c(cs) {
        screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = screen ? SDL_CreateSoftwareRenderer(screen) : nullptr;
        std::vector<uint32_t> px = MakeSource(c, sw, sh);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s) {
            for (int y = 0; y < sh; ++y)
                std::memcpy(static_cast<char*>(s->pixels) + y * s->pitch, px.data() + y * sw, sw * 4);
            if (renderer) sprite = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
        }
        fill = c.translucent ? kTranslucentTarget : kOpaqueTarget;
        Refill();
        if (!sprite) return;
        // Bilinear where the layer samples bilinearly, nearest elsewhere.
        SDL_SetTextureScaleMode(sprite, c.form == kRotated ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(sprite, c.form == kAdditive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        if (c.form == kModulated) {
            SDL_SetTextureColorMod(sprite, (kTint >> 16) & 0xFF, (kTint >> 8) & 0xFF, kTint & 0xFF);
            SDL_SetTextureAlphaMod(sprite, kTint >> 24);
        }
    }
    ~SdlSide() {
        if (sprite) SDL_DestroyTexture(sprite);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (screen) SDL_FreeSurface(screen);
    }
    void Refill() {
        if (screen) SDL_FillRect(screen, nullptr, fill);
    }
    void Draw(int x, int y) {
        switch (c.form) {
            case kStretched: {
                SDL_Rect dst{x, y, c.boxW, c.boxH};
                SDL_RenderCopy(renderer, sprite, nullptr, &dst);
                break;
            }
            case kBox:
                for (const Piece& p : BoxPieces(sw, sh, x, y, c.boxW, c.boxH)) {
                    SDL_Rect src{p.sx, p.sy, p.sw, p.sh}, dst{p.dx, p.dy, p.dw, p.dh};
                    SDL_RenderCopy(renderer, sprite, &src, &dst);
                }
                break;
            case kRotated: {
                int w, h;
                DestSize(c, sw, sh, w, h);
                int dw = static_cast<int>(std::lround(sw * c.scale));
                int dh = static_cast<int>(std::lround(sh * c.scale));
                SDL_Rect dst{x + (w - dw) / 2, y + (h - dh) / 2, dw, dh};
                SDL_RenderCopyEx(renderer, sprite, nullptr, &dst, c.angle, nullptr, SDL_FLIP_NONE);
                break;
            }
            default: {
                SDL_Rect dst{x, y, sw, sh};
                SDL_RenderCopy(renderer, sprite, nullptr, &dst);
            }
        }
    }
    void Finish() { SDL_RenderFlush(renderer); }
};

// ---- memcpy of the same rows ----

struct MemcpySide {
    std::vector<uint32_t> targetBits, sourceBits;
    int sw = 0, sh = 0;
    explicit MemcpySide(const Case& c) {
        sourceBits = MakeSource(c, sw, sh);
        targetBits.assign(static_cast<size_t>(kW) * kH, kOpaqueTarget);
    }
    void Refill() {}
    void Draw(int x, int y) {
        const int w = std::min(sw, kW - x), h = std::min(sh, kH - y);
        for (int j = 0; j < h; ++j)
            std::memcpy(&targetBits[static_cast<size_t>(y + j) * kW + x], &sourceBits[static_cast<size_t>(j) * sw],
                        static_cast<size_t>(w) * 4);
    }
};

template <typename Side>
void Run(benchmark::State& state, Side& side, const Case& c, int sw, int sh) {
    int w, h;
    DestSize(c, sw, sh, w, h);
    int i = 0;
    for (auto _ : state) {
        if (c.translucent) {
            // Blending makes the target opaque where it lands: start each
            // round from the translucent target again, untimed.
            state.PauseTiming();
            side.Refill();
            state.ResumeTiming();
        }
        for (int k = 0; k < c.perIteration; ++k, ++i) {
            int x, y;
            Position(i, w, h, x, y);
            side.Draw(x, y);
        }
        if constexpr (std::is_same<Side, SdlSide>::value) side.Finish();
        benchmark::ClobberMemory();
    }
    state.counters["draws_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * c.perIteration, benchmark::Counter::kIsRate);
}

void BM_Layer(benchmark::State& state, const Case* c) {
    LayerSide side(*c);
    Run(state, side, *c, side.source.GetWidth(), side.source.GetHeight());
}

void BM_Pixman(benchmark::State& state, const Case* c) {
    PixmanSide side(*c);
    Run(state, side, *c, side.sw, side.sh);
}

void BM_Sdl(benchmark::State& state, const Case* c) {
    SdlSide side(*c);
    if (!side.sprite) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Run(state, side, *c, side.sw, side.sh);
}

void BM_Memcpy(benchmark::State& state, const Case* c) {
    MemcpySide side(*c);
    Run(state, side, *c, side.sw, side.sh);
}

// Largest difference of any channel, each weighted by its pixel's alpha,
// between the layer's picture and pixman's of one draw of the case.
int PixelDifference(const Case& c) {
    LayerSide layer(c);
    PixmanSide pix(c);
    int w, h;
    DestSize(c, layer.source.GetWidth(), layer.source.GetHeight(), w, h);
    int x = (kW - w) / 2 + 3, y = (kH - h) / 2 + 1;
    if (w >= kW) x = 0;
    if (h >= kH) y = 0;
    layer.Draw(x, y);
    pix.Draw(x, y);
    std::vector<uint32_t> ours(layer.target.GetBits(), layer.target.GetBits() + kW * kH);
    ours = Premultiplied(ours);
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        for (int s = 0; s < 32; s += 8) {
            int a = static_cast<int>((ours[i] >> s) & 0xFF);
            int b = static_cast<int>((pix.targetBits[i] >> s) & 0xFF);
            worst = std::max(worst, std::abs(a - b));
        }
    return worst;
}

std::string Name(const char* side, const Case& c) { return std::string(side) + "/" + c.name; }

void RegisterAll() {
    for (const Case& c : kCases) {
        // Interleaved so each case's sides run back to back.
        benchmark::RegisterBenchmark(Name("layer", c).c_str(), BM_Layer, &c);
        benchmark::RegisterBenchmark(Name("pixman", c).c_str(), BM_Pixman, &c);
        benchmark::RegisterBenchmark(Name("sdl2", c).c_str(), BM_Sdl, &c);
        if (c.form == kOpaqueImage) benchmark::RegisterBenchmark(Name("memcpy", c).c_str(), BM_Memcpy, &c);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // --rows=baseline|avx2|avx512 times the layer with that loop set.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--rows=", 0) != 0) continue;
        std::string set = a.substr(7);
        blit::RowSet want = set == "avx512" ? blit::kRowsAvx512
                            : set == "avx2" ? blit::kRowsAvx2
                                            : blit::kRowsBaseline;
        if (!blit::UseRowSet(want)) {
            std::fprintf(stderr, "this processor has no %s loops\n", set.c_str());
            return 2;
        }
    }
    RegisterAll();
    int diffs[kCaseCount];
    for (int i = 0; i < kCaseCount; ++i) diffs[i] = PixelDifference(kCases[i]);
    bench_support::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nns per draw; ratios are the peer's time over the layer's (above 1: the layer is faster)\n");
    std::printf("%-30s %10s %10s %10s %10s %8s %8s %8s %5s\n", "case", "layer", "pixman", "sdl2",
                "memcpy", "pixman/", "sdl2/", "memcpy/", "diff");
    double worst = 1e30;
    const char* worstName = "";
    bool mismatch = false;
    for (int i = 0; i < kCaseCount; ++i) {
        const Case& c = kCases[i];
        double n = c.perIteration;
        double a = reporter.Median(Name("layer", c)) / n, p = reporter.Median(Name("pixman", c)) / n;
        double s = reporter.Median(Name("sdl2", c)) / n, m = reporter.Median(Name("memcpy", c)) / n;
        auto ratio = [&](double v) { return a > 0 && v > 0 ? v / a : 0.0; };
        char mc[16] = "-", mr[16] = "-";
        if (m > 0) {
            std::snprintf(mc, sizeof mc, "%.0f", m);
            std::snprintf(mr, sizeof mr, "%.2f", ratio(m));
        }
        std::printf("%-30s %10.0f %10.0f %10.0f %10s %8.2f %8.2f %8s %5d%s\n", c.name, a, p, s, mc,
                    ratio(p), ratio(s), mr, diffs[i], diffs[i] > 2 ? " MISMATCH" : "");
        if (a > 0 && p > 0 && ratio(p) < worst) {
            worst = ratio(p);
            worstName = c.name;
        }
        mismatch = mismatch || diffs[i] > 2;
    }
    std::printf("row loops: %s; slowest against pixman: %s at %.2f\n", blit::RowSetName(), worstName, worst);
    benchmark::Shutdown();
    return mismatch ? 1 : 0;
}
