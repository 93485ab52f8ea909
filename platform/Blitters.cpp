#include "platform/Blitters.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace Sexy {
namespace blit {

// Baseline loops, and the same loops compiled for AVX2 where the compiler
// can target it.
namespace base {
#include "platform/BlitRows.inc"
}  // namespace base

#if defined(__GNUC__) && defined(__x86_64__)
#define PYX_BLIT_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#include "platform/BlitRows.inc"
}  // namespace avx2
#pragma GCC pop_options
#endif

namespace {

bool CpuHasAvx2() {
#ifdef PYX_BLIT_AVX2
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

std::atomic<bool> gSimd{CpuHasAvx2()};

enum { kNormal = base::kNormal, kAdditive = base::kAdditive };
enum { kColNone = base::kColNone, kColAlpha = base::kColAlpha, kColFull = base::kColFull };
constexpr uint32_t kRB = 0x00FF00FFu;

}  // namespace

bool UseSimdRows(bool on) {
    bool can = on && CpuHasAvx2();
    gSimd.store(can, std::memory_order_relaxed);
    return can;
}

bool SimdRowsInUse() { return gSimd.load(std::memory_order_relaxed); }

uint32_t BlendNormal(uint32_t d, uint32_t s) {
    base::PixOverAny(d, s);
    return d;
}

uint32_t BlendAdditive(uint32_t d, uint32_t s) { return base::Add(d, s); }

AlphaKind ClassifyAlpha(const uint32_t* bits, int pitch, int x, int y, int w, int h) {
    bool binary = false;
    for (int j = 0; j < h; ++j) {
        const uint32_t* row = bits + static_cast<size_t>(y + j) * pitch + x;
        // and: all 255 -> 0xFF; or of (alpha - 1) < 254 flags anything soft.
        uint32_t all = 0xFF;
        uint32_t soft = 0;
        for (int i = 0; i < w; ++i) {
            uint32_t a = row[i] >> 24;
            all &= a;
            soft |= static_cast<uint32_t>((a - 1u) < 254u);
        }
        if (soft) return kAlphaSoft;
        if (all != 0xFF) binary = true;
    }
    return binary ? kAlphaBinary : kAlphaOpaque;
}

bool RowOpaque(const uint32_t* row, int n) {
#ifdef PYX_BLIT_AVX2
    if (SimdRowsInUse()) return avx2::RowOpaqueImpl(row, n);
#endif
    return base::RowOpaqueImpl(row, n);
}

bool PickRow(int mode, bool colorize, uint32_t color, AlphaKind kind, Picked<RowFn>& out) {
    int col = kColNone;
    if (colorize) {
        uint32_t ka = color >> 24;
        if (ka == 0) return false;
        bool rgbWhite = (color & 0x00FFFFFFu) == 0x00FFFFFFu;
        col = rgbWhite ? (ka == 255 ? kColNone : kColAlpha) : kColFull;
        // Scaling the alpha turns opaque and binary sources soft.
        if (ka != 255) kind = kAlphaSoft;
    }
    mode = mode == kAdditive ? kAdditive : kNormal;
#ifdef PYX_BLIT_AVX2
    if (SimdRowsInUse()) {
        avx2::PickRowImpl(mode, col, kind, out);
        return true;
    }
#endif
    base::PickRowImpl(mode, col, kind, out);
    return true;
}

bool PickFill(int mode, uint32_t color, Picked<FillFn>& out) {
    if ((color >> 24) == 0) return false;
    mode = mode == kAdditive ? kAdditive : kNormal;
#ifdef PYX_BLIT_AVX2
    if (SimdRowsInUse()) {
        avx2::PickFillImpl(mode, color, out);
        return true;
    }
#endif
    base::PickFillImpl(mode, color, out);
    return true;
}

bool PickCoverage(int mode, uint32_t color, Picked<CoverageFn>& out) {
    if ((color >> 24) == 0) return false;
    mode = mode == kAdditive ? kAdditive : kNormal;
#ifdef PYX_BLIT_AVX2
    if (SimdRowsInUse()) {
        avx2::PickCoverageImpl(mode, out);
        return true;
    }
#endif
    base::PickCoverageImpl(mode, out);
    return true;
}

void GatherRow(const uint32_t* row, uint32_t pos, uint32_t step, int n, uint32_t* out) {
#ifdef PYX_BLIT_AVX2
    if (SimdRowsInUse()) return avx2::GatherImpl(row, pos, step, n, out);
#endif
    base::GatherImpl(row, pos, step, n, out);
}

void GatherRowMirrored(const uint32_t* last, uint32_t pos, uint32_t step, int n, uint32_t* out) {
    for (int i = 0; i < n; ++i, pos += step) out[i] = *(last - static_cast<ptrdiff_t>(pos >> 16));
}

void SampleRow(const uint32_t* src, int pitch, int sw, int sh, int64_t u, int64_t v, int64_t du,
               int64_t dv, int n, uint32_t* out) {
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        // Sample point relative to the pixel centres.
        int64_t su = u - 0x8000, sv = v - 0x8000;
        int x0 = static_cast<int>(su >> 16), y0 = static_cast<int>(sv >> 16);
        uint32_t fx = static_cast<uint32_t>(su >> 8) & 0xFF;
        uint32_t fy = static_cast<uint32_t>(sv >> 8) & 0xFF;
        int x1 = x0 + 1, y1 = y0 + 1;
        if (x0 < 0) x0 = 0;
        if (y0 < 0) y0 = 0;
        if (x1 > sw - 1) x1 = sw - 1;
        if (y1 > sh - 1) y1 = sh - 1;
        if (x0 > sw - 1) x0 = sw - 1;
        if (y0 > sh - 1) y0 = sh - 1;
        const uint32_t* r0 = src + static_cast<ptrdiff_t>(y0) * pitch;
        const uint32_t* r1 = src + static_cast<ptrdiff_t>(y1) * pitch;
        uint32_t p00 = r0[x0], p01 = r0[x1], p10 = r1[x0], p11 = r1[x1];
        uint32_t a00 = p00 >> 24, a01 = p01 >> 24, a10 = p10 >> 24, a11 = p11 >> 24;
        if (a00 == a01 && a00 == a10 && a00 == a11) {
            if (a00 == 0) {
                out[i] = 0;
                continue;
            }
            // Equal alphas: weighting by alpha changes nothing, so blend the
            // colour lanes directly, first across then down.
            uint32_t ifx = 256 - fx, ify = 256 - fy;
            uint32_t t_rb = (((p00 & kRB) * ifx + (p01 & kRB) * fx + 0x00800080u) >> 8) & kRB;
            uint32_t b_rb = (((p10 & kRB) * ifx + (p11 & kRB) * fx + 0x00800080u) >> 8) & kRB;
            uint32_t t_g = (((p00 >> 8) & 0xFF) * ifx + ((p01 >> 8) & 0xFF) * fx + 0x80) >> 8;
            uint32_t b_g = (((p10 >> 8) & 0xFF) * ifx + ((p11 >> 8) & 0xFF) * fx + 0x80) >> 8;
            uint32_t rb = ((t_rb * ify + b_rb * fy + 0x00800080u) >> 8) & kRB;
            uint32_t g = (t_g * ify + b_g * fy + 0x80) >> 8;
            out[i] = (a00 << 24) | rb | (g << 8);
            continue;
        }
        // Weights summing to 65536; colour sums stay below 2^32.
        uint32_t w00 = (256 - fx) * (256 - fy), w01 = fx * (256 - fy);
        uint32_t w10 = (256 - fx) * fy, w11 = fx * fy;
        uint32_t A = w00 * a00 + w01 * a01 + w10 * a10 + w11 * a11;
        if (A == 0) {
            out[i] = 0;
            continue;
        }
        uint32_t q00 = w00 * a00 >> 8, q01 = w01 * a01 >> 8, q10 = w10 * a10 >> 8,
                 q11 = w11 * a11 >> 8;
        uint32_t Q = q00 + q01 + q10 + q11;
        if (Q == 0) {
            out[i] = 0;
            continue;
        }
        auto chan = [&](int shift) {
            uint64_t c = static_cast<uint64_t>(q00) * ((p00 >> shift) & 0xFF) +
                         static_cast<uint64_t>(q01) * ((p01 >> shift) & 0xFF) +
                         static_cast<uint64_t>(q10) * ((p10 >> shift) & 0xFF) +
                         static_cast<uint64_t>(q11) * ((p11 >> shift) & 0xFF);
            return static_cast<uint32_t>((c + Q / 2) / Q);
        };
        uint32_t oa = (A + 32768) >> 16;
        out[i] = (oa << 24) | (chan(16) << 16) | (chan(8) << 8) | chan(0);
    }
}

}  // namespace blit
}  // namespace Sexy
