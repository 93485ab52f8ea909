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

// The baseline loops, and the same loops compiled for AVX2 and for AVX-512
// where the compiler can target them, each set in its own namespace. Their
// vector types only ever live inside inlined code, so the note that their
// calling convention differs between the sets is moot.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
namespace base {
#include "platform/BlitRows.inc"
}  // namespace base

#if defined(__GNUC__) && defined(__x86_64__)
#define PYX_BLIT_SETS 1
// Every function of a set, its templates and lambdas included, is compiled
// for the set's instructions; both compilers take a target that spans a
// region of code.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define PYX_BLIT_AVX2 1
namespace avx2 {
#include "platform/BlitRows.inc"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw")
#endif
#define PYX_BLIT_AVX512 1
namespace avx512 {
#include "platform/BlitRows.inc"
}  // namespace avx512
#undef PYX_BLIT_AVX512
#undef PYX_BLIT_AVX2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace {

bool CpuHas(RowSet set) {
    if (set == kRowsBaseline)
        return true;
#ifdef PYX_BLIT_SETS
    // Also asked from a static initialiser, before the compiler's own set-up.
    __builtin_cpu_init();
    if (set == kRowsAvx2)
        return __builtin_cpu_supports("avx2");
    if (set == kRowsAvx512)
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512bw");
#endif
    return false;
}

RowSet BestSet() {
    for (RowSet s : {kRowsAvx512, kRowsAvx2})
        if (CpuHas(s))
            return s;
    return kRowsBaseline;
}

std::atomic<int> gSet{BestSet()};

RowSet Current() { return static_cast<RowSet>(gSet.load(std::memory_order_relaxed)); }

enum { kNormal = base::kNormal, kAdditive = base::kAdditive };
enum { kColNone = base::kColNone, kColAlpha = base::kColAlpha, kColFull = base::kColFull };

}  // namespace

// The call of `name` in the set in use.
#ifdef PYX_BLIT_SETS
#define PYX_DISPATCH(name, ...)                                 \
    do {                                                        \
        switch (Current()) {                                    \
            case kRowsAvx512: return avx512::name(__VA_ARGS__); \
            case kRowsAvx2: return avx2::name(__VA_ARGS__);     \
            default: return base::name(__VA_ARGS__);            \
        }                                                       \
    } while (0)
#else
#define PYX_DISPATCH(name, ...) return base::name(__VA_ARGS__)
#endif

bool UseRowSet(RowSet set) {
    if (!CpuHas(set))
        return false;
    gSet.store(set, std::memory_order_relaxed);
    return true;
}

RowSet RowSetInUse() { return Current(); }

const char* RowSetName() {
    switch (Current()) {
        case kRowsAvx512: return "AVX-512";
        case kRowsAvx2: return "AVX2";
        default: return "baseline";
    }
}

bool UseSimdRows(bool on) {
    RowSet s = on ? BestSet() : kRowsBaseline;
    gSet.store(s, std::memory_order_relaxed);
    return s != kRowsBaseline;
}

bool SimdRowsInUse() { return Current() != kRowsBaseline; }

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
        if (soft)
            return kAlphaSoft;
        if (all != 0xFF)
            binary = true;
    }
    return binary ? kAlphaBinary : kAlphaOpaque;
}

bool RowOpaque(const uint32_t* row, int n) { PYX_DISPATCH(RowOpaqueImpl, row, n); }

namespace {
void PickRowIn(int mode, int col, AlphaKind kind, PickedRows& out) {
    PYX_DISPATCH(PickRowImpl, mode, col, kind, out);
}
void PickFillIn(int mode, uint32_t color, Picked<FillFn>& out) {
    PYX_DISPATCH(PickFillImpl, mode, color, out);
}
void PickCoverageIn(int mode, Picked<CoverageFn>& out) { PYX_DISPATCH(PickCoverageImpl, mode, out); }
}  // namespace

bool PickRow(int mode, bool colorize, uint32_t color, AlphaKind kind, PickedRows& out) {
    int col = kColNone;
    if (colorize) {
        uint32_t ka = color >> 24;
        if (ka == 0)
            return false;
        bool rgbWhite = (color & 0x00FFFFFFu) == 0x00FFFFFFu;
        col = rgbWhite ? (ka == 255 ? kColNone : kColAlpha) : kColFull;
        // Scaling the alpha turns opaque and binary sources soft.
        if (ka != 255)
            kind = kAlphaSoft;
    }
    mode = mode == kAdditive ? kAdditive : kNormal;
    PickRowIn(mode, col, kind, out);
    return true;
}

bool PickFill(int mode, uint32_t color, Picked<FillFn>& out) {
    if ((color >> 24) == 0)
        return false;
    mode = mode == kAdditive ? kAdditive : kNormal;
    PickFillIn(mode, color, out);
    return true;
}

bool PickCoverage(int mode, uint32_t color, Picked<CoverageFn>& out) {
    if ((color >> 24) == 0)
        return false;
    mode = mode == kAdditive ? kAdditive : kNormal;
    PickCoverageIn(mode, out);
    return true;
}

void GatherRow(const uint32_t* row, uint32_t pos, uint32_t step, int n, uint32_t* out) {
    PYX_DISPATCH(GatherImpl, row, pos, step, n, out);
}

void AddPremultipliedRow(uint32_t* dst, const uint32_t* pm, int n) {
    PYX_DISPATCH(AddPremultipliedRowImpl, dst, pm, n);
}

AddFn PickAddPremultiplied() {
    switch (Current()) {
#ifdef PYX_BLIT_SETS
        case kRowsAvx512: return &avx512::AddPremultipliedRowImpl;
        case kRowsAvx2: return &avx2::AddPremultipliedRowImpl;
#endif
        default: return &base::AddPremultipliedRowImpl;
    }
}

void GatherRowMirrored(const uint32_t* last, uint32_t pos, uint32_t step, int n, uint32_t* out) {
    for (int i = 0; i < n; ++i, pos += step)
        out[i] = *(last - static_cast<ptrdiff_t>(pos >> 16));
}

void SampleRow(const uint32_t* src, int pitch, int sw, int sh, int64_t u, int64_t v, int64_t du, int64_t dv,
               int n, uint32_t* out) {
    PYX_DISPATCH(SampleRowImpl, src, pitch, sw, sh, u, v, du, dv, n, out);
}

void PremultiplyPadded(const uint32_t* src, int pitch, int sw, int sh, uint32_t* out) {
    PYX_DISPATCH(PremultiplyPaddedImpl, src, pitch, sw, sh, out);
}

void SamplePremultipliedRow(const uint32_t* pm, int ppitch, int32_t u, int32_t v, int32_t du, int32_t dv,
                            int n, uint32_t* out) {
    PYX_DISPATCH(SamplePremultipliedRowImpl, pm, ppitch, u, v, du, dv, n, out);
}

void SampleOverRow(const uint32_t* pm, int ppitch, int32_t u, int32_t v, int32_t du, int32_t dv, int n,
                   uint32_t* dst) {
    PYX_DISPATCH(SampleOverRowImpl, pm, ppitch, u, v, du, dv, n, dst);
}

}  // namespace blit
}  // namespace Sexy
