#pragma once
#include <cstdint>

// The rasteriser's row loops. Pixels are 0xAARRGGBB with straight alpha. Each
// draw picks its loops once, keyed by draw mode, colourising, whether the
// target row is opaque and what kind of alpha the source has; the loops then
// run without per-pixel mode branches, virtual calls or allocations.
namespace Sexy {
namespace blit {

// round(a * b / 255) for bytes, exact for every pair.
inline uint32_t Mul(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Every channel, alpha included, multiplied by the colour's.
inline uint32_t Colorize(uint32_t s, uint32_t k) {
    return (Mul(s >> 24, k >> 24) << 24) | (Mul((s >> 16) & 0xFF, (k >> 16) & 0xFF) << 16) |
           (Mul((s >> 8) & 0xFF, (k >> 8) & 0xFF) << 8) | Mul(s & 0xFF, k & 0xFF);
}

// The normal and additive blends of one pixel, as the row loops do them.
uint32_t BlendNormal(uint32_t d, uint32_t s);
uint32_t BlendAdditive(uint32_t d, uint32_t s);

enum AlphaKind {
    kAlphaOpaque = 0,  // every alpha is 255
    kAlphaBinary = 1,  // every alpha is 0 or 255
    kAlphaSoft = 2,
};

// Kind of the w x h region at (x, y) of an image whose rows are pitch pixels
// apart; stops at the first soft pixel.
AlphaKind ClassifyAlpha(const uint32_t* bits, int pitch, int x, int y, int w, int h);
// True when every pixel of the row has alpha 255.
bool RowOpaque(const uint32_t* row, int n);

using RowFn = void (*)(uint32_t* dst, const uint32_t* src, int n, uint32_t color);
using FillFn = void (*)(uint32_t* dst, int n, uint32_t color);
using CoverageFn = void (*)(uint32_t* dst, const uint8_t* coverage, int n, uint32_t color);

// A pair of loops for one draw: one for opaque target rows and one for any
// target; the target is only inspected where the two differ, and a row whose
// first pixel is not opaque takes the general loop at once.
template <typename Fn>
struct Picked {
    Fn opaqueTarget = nullptr;
    Fn anyTarget = nullptr;
    bool checkTarget = false;
    Fn For(const uint32_t* dst, int n) const {
        return checkTarget && n > 0 && (dst[0] >> 24) == 0xFF && RowOpaque(dst, n) ? opaqueTarget : anyTarget;
    }
};

// The picked row loops over a w x h block whose rows are dpitch and spitch
// pixels apart, each row taking the loop that For gives it, in one call.
using BlockFn = void (*)(uint32_t* dst, int dpitch, const uint32_t* src, int spitch, int w, int h,
                         uint32_t color);
struct PickedRows : Picked<RowFn> {
    BlockFn block = nullptr;
};

// Loops that blend src pixels (colourised first when asked) onto dst. False
// when the draw would change nothing (colourising with alpha 0).
bool PickRow(int mode, bool colorize, uint32_t color, AlphaKind kind, PickedRows& out);
// Loops that blend the constant colour. False when nothing would change.
bool PickFill(int mode, uint32_t color, Picked<FillFn>& out);
// Loops that blend the colour at alpha mul(coverage, colour alpha).
bool PickCoverage(int mode, uint32_t color, Picked<CoverageFn>& out);

// Nearest-pixel gather of n pixels: out[i] = row[(pos + i * step) >> 16],
// or, mirrored, last[-((pos + i * step) >> 16)].
void GatherRow(const uint32_t* row, uint32_t pos, uint32_t step, int n, uint32_t* out);
void GatherRowMirrored(const uint32_t* last, uint32_t pos, uint32_t step, int n, uint32_t* out);

// Bilinear samples, weighted by alpha and clamped to the sw x sh source whose
// top-left pixel is src (rows pitch pixels apart): the i-th sample is at source
// position (u + i*du, v + i*dv) in 16.16, measured from the source's top-left
// corner, pixel centres at half-integers. Any n.
void SampleRow(const uint32_t* src, int pitch, int sw, int sh, int64_t u, int64_t v, int64_t du, int64_t dv,
               int n, uint32_t* out);

// The same samples from an alpha-weighted copy of the source made once per
// draw, for sources drawn at least about their own size. PremultiplyPadded
// writes (sw + 2) x (sh + 2) pixels: each channel round(c * a / 255), with a
// border repeating the edge pixels, which stands in for the clamping.
// SamplePremultipliedRow reads such a copy through pm, its pixel (0, 0), rows
// ppitch = sw + 2 apart; every sample must lie in [0, sw) x [0, sh) and
// sw, sh, |du|, |dv| must stay below 2^15 pixels.
void PremultiplyPadded(const uint32_t* src, int pitch, int sw, int sh, uint32_t* out);
void SamplePremultipliedRow(const uint32_t* pm, int ppitch, int32_t u, int32_t v, int32_t du, int32_t dv,
                            int n, uint32_t* out);
// The same samples blended onto the n pixels at dst, in the normal mode
// without colourising, exactly as the picked row loop would blend them.
void SampleOverRow(const uint32_t* pm, int ppitch, int32_t u, int32_t v, int32_t du, int32_t dv, int n,
                   uint32_t* dst);

// The additive blend of a source already weighted by its alpha (as
// PremultiplyPadded makes it): each colour byte of dst plus the source's,
// saturating; dst keeps its alpha. The same pixels as the additive row loop
// without colourising gives the straight source.
void AddPremultipliedRow(uint32_t* dst, const uint32_t* pm, int n);
// The same loop, picked once for a whole draw.
using AddFn = void (*)(uint32_t* dst, const uint32_t* pm, int n);
AddFn PickAddPremultiplied();

// The loops come in a baseline set and, on x86-64 processors with AVX2 or
// AVX-512 (F and BW), sets compiled for those; all give the same pixels. The
// widest set the processor has is used by default; tests switch between them
// to compare. UseRowSet is false, changing nothing, for a set the processor
// lacks.
enum RowSet { kRowsBaseline = 0, kRowsAvx2 = 1, kRowsAvx512 = 2 };
bool UseRowSet(RowSet set);
RowSet RowSetInUse();
const char* RowSetName();
// On: the widest set there is; off: the baseline. Returns whether a vector
// set is now in use.
bool UseSimdRows(bool on);
bool SimdRowsInUse();

// Longest run a draw hands to one loop call through a stack buffer.
constexpr int kChunk = 512;

}  // namespace blit
}  // namespace Sexy
