#include "platform/Blitters.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <type_traits>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Sexy {
namespace blit {

// The baseline loops, and the same loops compiled for AVX2 where the compiler
// can target it. Their vector types only ever live inside inlined code, so
// the note that their calling convention differs between the sets is moot.
#pragma GCC diagnostic ignored "-Wpsabi"
namespace base {
#include "platform/BlitRows.inc"
}  // namespace base

#if defined(__GNUC__) && defined(__x86_64__)
#define PYX_BLIT_AVX2 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define PYX_BLIT_GATHER 1
namespace avx2 {
#include "platform/BlitRows.inc"
}  // namespace avx2
#undef PYX_BLIT_GATHER
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace {

bool CpuHasAvx2() {
#ifdef PYX_BLIT_AVX2
    // Also asked from a static initialiser, before the compiler's own set-up.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

std::atomic<bool> gSimd{CpuHasAvx2()};

enum { kNormal = base::kNormal, kAdditive = base::kAdditive };
enum { kColNone = base::kColNone, kColAlpha = base::kColAlpha, kColFull = base::kColFull };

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
#ifdef PYX_BLIT_AVX2
    if (SimdRowsInUse()) return avx2::SampleRowImpl(src, pitch, sw, sh, u, v, du, dv, n, out);
#endif
    base::SampleRowImpl(src, pitch, sw, sh, u, v, du, dv, n, out);
}

void PremultiplyPadded(const uint32_t* src, int pitch, int sw, int sh, uint32_t* out) {
#ifdef PYX_BLIT_AVX2
    if (SimdRowsInUse()) return avx2::PremultiplyPaddedImpl(src, pitch, sw, sh, out);
#endif
    base::PremultiplyPaddedImpl(src, pitch, sw, sh, out);
}

void SamplePremultipliedRow(const uint32_t* pm, int ppitch, int32_t u, int32_t v, int32_t du,
                            int32_t dv, int n, uint32_t* out) {
#ifdef PYX_BLIT_AVX2
    if (SimdRowsInUse()) return avx2::SamplePremultipliedRowImpl(pm, ppitch, u, v, du, dv, n, out);
#endif
    base::SamplePremultipliedRowImpl(pm, ppitch, u, v, du, dv, n, out);
}

void SampleOverRow(const uint32_t* pm, int ppitch, int32_t u, int32_t v, int32_t du, int32_t dv,
                   int n, uint32_t* dst) {
#ifdef PYX_BLIT_AVX2
    if (SimdRowsInUse()) return avx2::SampleOverRowImpl(pm, ppitch, u, v, du, dv, n, dst);
#endif
    base::SampleOverRowImpl(pm, ppitch, u, v, du, dv, n, dst);
}

}  // namespace blit
}  // namespace Sexy
