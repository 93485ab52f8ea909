#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Blitters.h"
#include "platform/GraphicsRecorder.h"
#include "platform/Image.h"
#include "platform/MemoryImage.h"
#include "platform/Transform2D.h"

namespace Sexy {

namespace {

// Coordinates and sizes are held to +-2^29, far off any target, so that a
// script's absurd numbers can never overflow a sum of the two.
constexpr int kFar = 1 << 29;

int FloorInt(double v) {
    double f = std::floor(v);
    if (!(f > -kFar))
        return -kFar;  // NaN lands here too
    if (f > kFar)
        return kFar;
    return static_cast<int>(f);
}

int Far(int v) { return v < -kFar ? -kFar : v > kFar ? kFar : v; }

Rect Sane(const Rect& r) {
    return Rect(Far(r.mX), Far(r.mY), std::min(r.mWidth, kFar), std::min(r.mHeight, kFar));
}

int CeilInt(double v) { return -FloorInt(-v); }

// std::llround for |v| < 2^62, without the library call.
int64_t RoundHalfAway(double v) {
    int64_t t = static_cast<int64_t>(v);
    double f = v - static_cast<double>(t);  // exact
    if (f >= 0.5)
        ++t;
    else if (f <= -0.5)
        --t;
    return t;
}

// floor(v) for |v| well inside the int range.
double FloorSmall(double v) {
    int t = static_cast<int>(v);
    return static_cast<double>(t - (v < t ? 1 : 0));
}

Rect ImageBounds(const Image* img) { return Rect(0, 0, img->GetWidth(), img->GetHeight()); }

bool Empty(const Rect& r) { return r.mWidth <= 0 || r.mHeight <= 0; }

// An image drawn into itself reads from a copy of the part it draws.
Image* SelfSource(Image* img, const Image* target, Rect& src, std::unique_ptr<MemoryImage>& holder) {
    if (img != target)
        return img;
    holder.reset(new MemoryImage(src.mWidth, src.mHeight));
    const uint32_t* from = static_cast<const Image*>(img)->GetBits();
    uint32_t* to = holder->GetBits();
    for (int j = 0; j < src.mHeight; ++j)
        std::copy_n(from + static_cast<size_t>(src.mY + j) * img->GetWidth() + src.mX, src.mWidth,
                    to + static_cast<size_t>(j) * src.mWidth);
    src = Rect(0, 0, src.mWidth, src.mHeight);
    return holder.get();
}

// Alpha kind of the part r of the bits being read. The image's own kind,
// kept with it, settles an opaque or binary image without reading it; a
// copy made for a self-draw has none.
blit::AlphaKind RegionAlpha(const Image* img, bool kept, const uint32_t* bits, int pitch, const Rect& r) {
    if (kept) {
        auto whole = static_cast<blit::AlphaKind>(img->AlphaKind());
        if (whole != blit::kAlphaSoft || r == ImageBounds(img))
            return whole;
    }
    return blit::ClassifyAlpha(bits, pitch, r.mX, r.mY, r.mWidth, r.mHeight);
}

// An additive draw that does not colourise, or colourises with opaque white.
bool PlainAdditive(int mode, bool colorize, uint32_t color) {
    return mode == DRAWMODE_ADDITIVE && (!colorize || color == 0xFFFFFFFFu);
}

// Largest image that keeps an alpha-weighted copy of itself for draws.
constexpr double kMaxKeptCopy = 1 << 22;

bool CanKeepPremultiplied(const Image* img) {
    return static_cast<double>(img->GetWidth() + 2) * (img->GetHeight() + 2) <= kMaxKeptCopy;
}

}  // namespace

Graphics::Graphics() = default;

Graphics::Graphics(Image* target) : mDestImage(target) { mState.mClipRect = TargetBounds(); }

Graphics::Graphics(const Graphics& other)
    : mDestImage(other.mDestImage), mState(other.mState), mRecorder(other.mRecorder) {}

Graphics::~Graphics() = default;

Rect Graphics::DeviceRect(int x, int y, int w, int h) const {
    return Sane(Rect(FloorInt(static_cast<double>(x) + mState.mTransX),
                     FloorInt(static_cast<double>(y) + mState.mTransY), w, h));
}

Rect Graphics::TargetBounds() const { return mDestImage ? ImageBounds(mDestImage) : Rect(); }

// ---- state ----

void Graphics::PushState() { mStack.push_back(mState); }

void Graphics::PopState() {
    if (mStack.empty())
        return;
    mState = mStack.back();
    mStack.pop_back();
}

void Graphics::Translate(float x, float y) {
    mState.mTransX += x;
    mState.mTransY += y;
}

void Graphics::SetTranslation(float x, float y) {
    mState.mTransX = x;
    mState.mTransY = y;
}

void Graphics::SetClipRect(const Rect& r) {
    mState.mClipRect = TargetBounds().Intersection(DeviceRect(r.mX, r.mY, r.mWidth, r.mHeight));
}

void Graphics::ClipRect(int x, int y, int w, int h) {
    mState.mClipRect = mState.mClipRect.Intersection(DeviceRect(x, y, w, h));
}

// ---- image draws ----

void Graphics::DrawImage(Image* img, int x, int y) {
    if (!img) {
        if (mRecorder)
            mRecorder->DrawImage(*this, img, x, y, Rect());
        return;
    }
    DrawImage(img, x, y, ImageBounds(img));
}

void Graphics::DrawImage(Image* img, int x, int y, const Rect& src) {
    if (mRecorder)
        mRecorder->DrawImage(*this, img, static_cast<float>(x), static_cast<float>(y), src);
    BlitPlain(img, FloorInt(static_cast<double>(x) + mState.mTransX),
              FloorInt(static_cast<double>(y) + mState.mTransY), src);
}

void Graphics::DrawImageF(Image* img, float x, float y) {
    if (!img) {
        if (mRecorder)
            mRecorder->DrawImage(*this, img, x, y, Rect());
        return;
    }
    DrawImageF(img, x, y, ImageBounds(img));
}

void Graphics::DrawImageF(Image* img, float x, float y, const Rect& src) {
    if (mRecorder)
        mRecorder->DrawImage(*this, img, x, y, src);
    BlitPlain(img, FloorInt(static_cast<double>(x) + mState.mTransX + 0.5),
              FloorInt(static_cast<double>(y) + mState.mTransY + 0.5), src);
}

void Graphics::DrawImage(Image* img, const Rect& dest, const Rect& src) {
    if (mRecorder)
        mRecorder->DrawImageStretched(*this, img, dest, src, false);
    Rect d = DeviceRect(dest.mX, dest.mY, dest.mWidth, dest.mHeight);
    BlitStretched(img, d, src, false, false);
}

void Graphics::DrawImage(Image* img, int x, int y, int stretchedWidth, int stretchedHeight) {
    DrawImage(img, Rect(x, y, stretchedWidth, stretchedHeight), img ? ImageBounds(img) : Rect());
}

void Graphics::DrawImageMirror(Image* img, const Rect& dest, const Rect& src) {
    if (mRecorder)
        mRecorder->DrawImageStretched(*this, img, dest, src, true);
    Rect d = DeviceRect(dest.mX, dest.mY, dest.mWidth, dest.mHeight);
    BlitStretched(img, d, src, true, false);
}

void Graphics::DrawImageMirror(Image* img, int x, int y) {
    Rect src = img ? ImageBounds(img) : Rect();
    DrawImageMirror(img, Rect(x, y, src.mWidth, src.mHeight), src);
}

void Graphics::DrawImageBox(const Rect& dest, Image* img) {
    DrawImageBox(img ? ImageBounds(img) : Rect(), dest, img);
}

void Graphics::DrawImageBox(const Rect& src, const Rect& dest, Image* img) {
    if (mRecorder)
        mRecorder->DrawImageBox(*this, img, dest, src);
    Rect d = DeviceRect(dest.mX, dest.mY, dest.mWidth, dest.mHeight);
    BlitBox(img, src, d);
}

void Graphics::DrawImageCel(Image* img, int x, int y, int cel) {
    DrawImage(img, x, y, img ? img->GetCelRect(cel) : Rect());
}

void Graphics::DrawImageCel(Image* img, const Rect& dest, int cel) {
    DrawImage(img, dest, img ? img->GetCelRect(cel) : Rect());
}

void Graphics::DrawImageRotated(Image* img, int x, int y, double angle, const Rect* src) {
    Rect s = src ? *src : img ? ImageBounds(img) : Rect();
    float cx = s.mWidth / 2.0f, cy = s.mHeight / 2.0f;
    if (mRecorder)
        mRecorder->DrawImageRotated(*this, img, static_cast<float>(x), static_cast<float>(y), angle, cx, cy,
                                    s);
    DrawRotatedImpl(img, FloorInt(static_cast<double>(x) + mState.mTransX),
                    FloorInt(static_cast<double>(y) + mState.mTransY), angle, cx, cy, s);
}

void Graphics::DrawImageRotated(Image* img, int x, int y, double angle, const Rect& src) {
    DrawImageRotated(img, x, y, angle, &src);
}

void Graphics::DrawImageRotated(Image* img, int x, int y, double angle, int cx, int cy, const Rect* src) {
    Rect s = src ? *src : img ? ImageBounds(img) : Rect();
    if (mRecorder)
        mRecorder->DrawImageRotated(*this, img, static_cast<float>(x), static_cast<float>(y), angle,
                                    static_cast<float>(cx), static_cast<float>(cy), s);
    DrawRotatedImpl(img, FloorInt(static_cast<double>(x) + mState.mTransX),
                    FloorInt(static_cast<double>(y) + mState.mTransY), angle, cx, cy, s);
}

void Graphics::DrawImageRotatedF(Image* img, float x, float y, double angle, const Rect* src) {
    Rect s = src ? *src : img ? ImageBounds(img) : Rect();
    DrawImageRotatedF(img, x, y, angle, s.mWidth / 2.0f, s.mHeight / 2.0f, &s);
}

void Graphics::DrawImageRotatedF(Image* img, float x, float y, double angle, const Rect& src) {
    DrawImageRotatedF(img, x, y, angle, &src);
}

void Graphics::DrawImageRotatedF(Image* img, float x, float y, double angle, float cx, float cy,
                                 const Rect* src) {
    Rect s = src ? *src : img ? ImageBounds(img) : Rect();
    if (mRecorder)
        mRecorder->DrawImageRotated(*this, img, x, y, angle, cx, cy, s);
    DrawRotatedImpl(img, static_cast<double>(x) + mState.mTransX, static_cast<double>(y) + mState.mTransY,
                    angle, cx, cy, s);
}

void Graphics::DrawImageTransform(Image* img, const Transform2D& t, const Rect& src, float x, float y) {
    if (mRecorder)
        mRecorder->DrawImageTransform(*this, img, t, src, x, y);
    DrawTransformImpl(img, t, src, static_cast<double>(x) + mState.mTransX,
                      static_cast<double>(y) + mState.mTransY);
}

void Graphics::DrawImageTransform(Image* img, const Transform2D& t, float x, float y) {
    DrawImageTransform(img, t, img ? ImageBounds(img) : Rect(), x, y);
}

void Graphics::DrawRotatedImpl(Image* img, double x, double y, double angle, double cx, double cy,
                               const Rect& src) {
    // Turning about (x + cx, y + cy) is the transform draw of a pure rotation
    // with the source centred on (cx, cy) and moved to the pivot.
    Transform2D t;
    t.RotateRad(angle);
    DrawMapped(img, t, src, x + cx, y + cy, cx, cy);
}

void Graphics::DrawTransformImpl(Image* img, const Transform2D& t, const Rect& src, double x, double y) {
    DrawMapped(img, t, src, t.m02 + x, t.m12 + y, src.mWidth / 2.0, src.mHeight / 2.0);
}

void Graphics::DrawMapped(Image* img, const Transform2D& t, const Rect& src, double px, double py, double cx,
                          double cy) {
    if (!img || !mDestImage || Empty(src))
        return;
    // Source-local p lands on M (p - c) + pivot.
    double m[6] = {t.m00, t.m01, px - (t.m00 * cx + t.m01 * cy),
                   t.m10, t.m11, py - (t.m10 * cx + t.m11 * cy)};
    if (!t.HasRotationOrShear()) {
        // Scale and translation only: a nearest-pixel stretch over the device
        // pixels whose centres fall inside the mapped source.
        double x0 = m[2], x1 = m[2] + m[0] * src.mWidth;
        double y0 = m[5], y1 = m[5] + m[4] * src.mHeight;
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
            return;
        bool mirrorX = x1 < x0, mirrorY = y1 < y0;
        if (mirrorX)
            std::swap(x0, x1);
        if (mirrorY)
            std::swap(y0, y1);
        Rect d(CeilInt(x0 - 0.5), CeilInt(y0 - 0.5), 0, 0);
        d.mWidth = CeilInt(x1 - 0.5) - d.mX;
        d.mHeight = CeilInt(y1 - 0.5) - d.mY;
        BlitStretched(img, d, src, mirrorX, mirrorY);
        return;
    }
    BlitTransformed(img, src, m);
}

// ---- blits ----

void Graphics::BlitPlain(Image* img, int dx, int dy, const Rect& srcIn) {
    if (!img || !mDestImage || Empty(srcIn))
        return;
    Rect want = Sane(srcIn);
    Rect src = want.Intersection(ImageBounds(img));
    if (Empty(src))
        return;
    dx = Far(dx + (src.mX - want.mX));
    dy = Far(dy + (src.mY - want.mY));
    Rect dest = Rect(dx, dy, src.mWidth, src.mHeight).Intersection(mState.mClipRect);
    if (Empty(dest))
        return;
    src.mX += dest.mX - dx;
    src.mY += dest.mY - dy;
    src.mWidth = dest.mWidth;
    src.mHeight = dest.mHeight;

    const bool own = img != mDestImage;
    std::unique_ptr<MemoryImage> holder;
    img = SelfSource(img, mDestImage, src, holder);
    const uint32_t* sbits = static_cast<const Image*>(img)->GetBits();
    uint32_t* dbits = mDestImage->GetBits();
    if (!sbits || !dbits)
        return;
    int spitch = img->GetWidth(), dpitch = mDestImage->GetWidth();
    uint32_t color = mState.mColor.ToARGB();

    if (own && PlainAdditive(mState.mDrawMode, mState.mColorizeImages, color) && CanKeepPremultiplied(img)) {
        // The additive blend adds the source weighted by its alpha, which
        // the image keeps at hand.
        const uint32_t* pm = img->PremultipliedBits();
        const int ppitch = img->GetWidth() + 2;
        const blit::AddFn add = blit::PickAddPremultiplied();
        for (int j = 0; j < dest.mHeight; ++j)
            add(dbits + static_cast<size_t>(dest.mY + j) * dpitch + dest.mX,
                pm + static_cast<ptrdiff_t>(src.mY + j) * ppitch + src.mX, dest.mWidth);
        mDestImage->BitsChanged();
        return;
    }

    blit::AlphaKind kind = RegionAlpha(img, own, sbits, spitch, src);
    blit::PickedRows loop;
    if (!blit::PickRow(mState.mDrawMode, mState.mColorizeImages, color, kind, loop))
        return;
    loop.block(dbits + static_cast<size_t>(dest.mY) * dpitch + dest.mX, dpitch,
               sbits + static_cast<size_t>(src.mY) * spitch + src.mX, spitch, dest.mWidth, dest.mHeight,
               color);
    mDestImage->BitsChanged();
}

void Graphics::BlitStretched(Image* img, const Rect& dest, const Rect& srcIn, bool mirrorX, bool mirrorY) {
    if (!img || !mDestImage || Empty(srcIn) || Empty(dest))
        return;
    Rect src = Sane(srcIn).Intersection(ImageBounds(img));
    if (Empty(src))
        return;
    Rect clip = dest.Intersection(mState.mClipRect);
    if (Empty(clip))
        return;

    // The alpha kind is taken over only the source part that the clipped
    // destination samples.
    uint32_t stepX = static_cast<uint32_t>((static_cast<uint64_t>(src.mWidth) << 16) / dest.mWidth);
    uint32_t stepY = static_cast<uint32_t>((static_cast<uint64_t>(src.mHeight) << 16) / dest.mHeight);
    int i0 = clip.mX - dest.mX, j0 = clip.mY - dest.mY;
    auto colAt = [&](int i) {
        int c = static_cast<int>((static_cast<uint64_t>(i) * stepX + stepX / 2) >> 16);
        return mirrorX ? src.mWidth - 1 - c : c;
    };
    auto rowAt = [&](int j) {
        int r = static_cast<int>((static_cast<uint64_t>(j) * stepY + stepY / 2) >> 16);
        return mirrorY ? src.mHeight - 1 - r : r;
    };
    int c0 = colAt(i0), c1 = colAt(i0 + clip.mWidth - 1);
    int r0 = rowAt(j0), r1 = rowAt(j0 + clip.mHeight - 1);
    if (c0 > c1)
        std::swap(c0, c1);
    if (r0 > r1)
        std::swap(r0, r1);
    Rect used(src.mX + c0, src.mY + r0, c1 - c0 + 1, r1 - r0 + 1);

    const bool own = img != mDestImage;
    std::unique_ptr<MemoryImage> holder;
    Rect local = src;
    Image* from = SelfSource(img, mDestImage, local, holder);
    const uint32_t* sbits = static_cast<const Image*>(from)->GetBits();
    uint32_t* dbits = mDestImage->GetBits();
    if (!sbits || !dbits)
        return;
    int spitch = from->GetWidth(), dpitch = mDestImage->GetWidth();
    // Where the source rectangle starts in the bits being read.
    int ox = local.mX, oy = local.mY;
    Rect usedLocal(used.mX - src.mX + ox, used.mY - src.mY + oy, used.mWidth, used.mHeight);

    uint32_t color = mState.mColor.ToARGB();
    blit::PickedRows loop;
    // The additive blend can add the alpha-weighted copy the image keeps.
    const bool addPremultiplied =
        own && PlainAdditive(mState.mDrawMode, mState.mColorizeImages, color) && CanKeepPremultiplied(img);
    if (addPremultiplied) {
        sbits = img->PremultipliedBits();
        spitch = img->GetWidth() + 2;
    } else {
        blit::AlphaKind kind = RegionAlpha(from, own, sbits, spitch, usedLocal);
        if (!blit::PickRow(mState.mDrawMode, mState.mColorizeImages, color, kind, loop))
            return;
    }
    const blit::AddFn add = blit::PickAddPremultiplied();
    auto blend = [&](uint32_t* d, const uint32_t* s, int n) {
        if (addPremultiplied)
            add(d, s, n);
        else
            loop.For(d, n)(d, s, n, color);
    };

    bool direct = !mirrorX && dest.mWidth == src.mWidth;
    uint32_t buf[blit::kChunk];
    for (int j = 0; j < clip.mHeight; ++j) {
        int sr = rowAt(j0 + j);
        // Pixel (0, sr) of the source rectangle in the bits being read; every
        // sampled column of it lies inside usedLocal.
        const uint32_t* srow = sbits + static_cast<ptrdiff_t>(oy + sr) * spitch + ox;
        uint32_t* d = dbits + static_cast<size_t>(clip.mY + j) * dpitch + clip.mX;
        if (direct) {
            blend(d, srow + i0, clip.mWidth);
            continue;
        }
        for (int k = 0; k < clip.mWidth; k += blit::kChunk) {
            int n = std::min(blit::kChunk, clip.mWidth - k);
            uint32_t pos = static_cast<uint32_t>(static_cast<uint64_t>(i0 + k) * stepX + stepX / 2);
            if (mirrorX)
                blit::GatherRowMirrored(srow + src.mWidth - 1, pos, stepX, n, buf);
            else
                blit::GatherRow(srow, pos, stepX, n, buf);
            blend(d + k, buf, n);
        }
    }
    mDestImage->BitsChanged();
}

void Graphics::BlitBox(Image* img, const Rect& srcIn, const Rect& dest) {
    if (!img || !mDestImage || Empty(srcIn) || Empty(dest))
        return;
    Rect src = Sane(srcIn).Intersection(ImageBounds(img));
    if (Empty(src))
        return;
    std::unique_ptr<MemoryImage> holder;
    img = SelfSource(img, mDestImage, src, holder);
    if (src.mWidth < 3 || src.mHeight < 3) {
        BlitStretched(img, dest, src, false, false);
        return;
    }
    int cw = src.mWidth / 3, ch = src.mHeight / 3;
    int dcw = std::min(cw, dest.mWidth / 2), dch = std::min(ch, dest.mHeight / 2);
    // Column and row splits of the source and of the destination.
    int sx[4] = {src.mX, src.mX + cw, src.mX + src.mWidth - cw, src.mX + src.mWidth};
    int sy[4] = {src.mY, src.mY + ch, src.mY + src.mHeight - ch, src.mY + src.mHeight};
    int dx[4] = {dest.mX, dest.mX + dcw, dest.mX + dest.mWidth - dcw, dest.mX + dest.mWidth};
    int dy[4] = {dest.mY, dest.mY + dch, dest.mY + dest.mHeight - dch, dest.mY + dest.mHeight};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            BlitStretched(img, Rect(dx[c], dy[r], dx[c + 1] - dx[c], dy[r + 1] - dy[r]),
                          Rect(sx[c], sy[r], sx[c + 1] - sx[c], sy[r + 1] - sy[r]), false, false);
}

void Graphics::BlitTransformed(Image* img, const Rect& srcIn, const double m[6]) {
    if (!img || !mDestImage || Empty(srcIn))
        return;
    // The source is clipped to the image; the mapping stays that of srcIn.
    Rect src = Sane(srcIn).Intersection(ImageBounds(img));
    if (Empty(src))
        return;
    double det = m[0] * m[4] - m[1] * m[3];
    if (det == 0 || !std::isfinite(det))
        return;
    // Device -> source-local: s = inv * (d - b), then shifted to the clipped part.
    double i00 = m[4] / det, i01 = -m[1] / det, i10 = -m[3] / det, i11 = m[0] / det;
    // A source squeezed to under a millionth of its size covers no pixel
    // centre worth finding, and larger steps could overflow the 16.16 sums.
    if (!(std::fabs(i00) <= 1e6 && std::fabs(i01) <= 1e6 && std::fabs(i10) <= 1e6 && std::fabs(i11) <= 1e6))
        return;
    double offU = static_cast<double>(src.mX) - srcIn.mX, offV = static_cast<double>(src.mY) - srcIn.mY;
    int sw = src.mWidth, sh = src.mHeight;

    // Device bounding box of the clipped source.
    double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
    for (int k = 0; k < 4; ++k) {
        double u = offU + ((k & 1) ? sw : 0), v = offV + ((k & 2) ? sh : 0);
        double x = m[0] * u + m[1] * v + m[2], y = m[3] * u + m[4] * v + m[5];
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return;
    const Rect& clip = mState.mClipRect;
    int bx0 = std::max(clip.mX, FloorInt(minX) - 1), bx1 = std::min(clip.mX + clip.mWidth, CeilInt(maxX) + 1);
    int by0 = std::max(clip.mY, FloorInt(minY) - 1),
        by1 = std::min(clip.mY + clip.mHeight, CeilInt(maxY) + 1);
    if (bx0 >= bx1 || by0 >= by1)
        return;

    std::unique_ptr<MemoryImage> holder;
    Image* from = SelfSource(img, mDestImage, src, holder);
    const uint32_t* sbits = static_cast<const Image*>(from)->GetBits();
    uint32_t* dbits = mDestImage->GetBits();
    if (!sbits || !dbits)
        return;
    int spitch = from->GetWidth(), dpitch = mDestImage->GetWidth();
    const uint32_t* sorigin = sbits + static_cast<size_t>(src.mY) * spitch + src.mX;

    uint32_t color = mState.mColor.ToARGB();
    blit::PickedRows loop;
    // Bilinear edges are soft whatever the source holds.
    if (!blit::PickRow(mState.mDrawMode, mState.mColorizeImages, color, blit::kAlphaSoft, loop))
        return;

    const int64_t limU = static_cast<int64_t>(sw) << 16, limV = static_cast<int64_t>(sh) << 16;
    const int64_t du = std::llround(i00 * 65536.0), dv = std::llround(i10 * 65536.0);
    uint32_t buf[blit::kChunk];

    // A source drawn at about its own size or larger is read several times
    // per pixel: weight it by alpha once, into a copy whose border stands in
    // for the clamping. The samples are the same either way.
    const uint32_t* pm = nullptr;
    int ppitch = sw + 2;
    double samples = std::min(std::fabs(det) * sw * sh, static_cast<double>(bx1 - bx0) * (by1 - by0));
    double copySize = static_cast<double>(sw + 2) * (sh + 2);
    const int64_t kSmall = int64_t{1} << 31;
    const bool copyFits = sw < 32768 && sh < 32768 && std::llabs(du) < kSmall && std::llabs(dv) < kSmall &&
                          copySize <= kMaxKeptCopy;
    // The whole image keeps such a copy with it across draws.
    const bool whole = from == img && src == ImageBounds(img);
    if (copyFits && whole && (img->HasPremultipliedBits() || copySize <= 2 * samples)) {
        pm = img->PremultipliedBits();
    } else if (copyFits && copySize <= 2 * samples) {
        static thread_local std::vector<uint32_t> scratch;
        if (scratch.size() < static_cast<size_t>(copySize))
            scratch.resize(static_cast<size_t>(copySize));
        blit::PremultiplyPadded(sorigin, spitch, sw, sh, scratch.data());
        pm = scratch.data() + ppitch + 1;
    }
    // The normal blend without colourising also skips the staging buffer.
    const bool plainOver =
        mState.mDrawMode != DRAWMODE_ADDITIVE && (!mState.mColorizeImages || color == 0xFFFFFFFFu);
    // Reciprocal steps for the span estimate; a step too small to move a
    // sample across a pixel within the row counts as none.
    auto recip = [](double step) { return std::fabs(step) < 1e-200 ? 0.0 : 1.0 / step; };
    const double ri00 = recip(i00), ri10 = recip(i10);
    const double rowW = bx1 - bx0;
    for (int py = by0; py < by1; ++py) {
        // Source position of the centre of device pixel (bx0, py).
        double ex = bx0 + 0.5 - m[2], ey = py + 0.5 - m[5];
        double u0 = i00 * ex + i01 * ey - offU, v0 = i10 * ex + i11 * ey - offV;
        if (std::fabs(u0) > 1e12 || std::fabs(v0) > 1e12)
            continue;
        int64_t U0 = RoundHalfAway(u0 * 65536.0), V0 = RoundHalfAway(v0 * 65536.0);
        auto inside = [&](int i) {
            int64_t u = U0 + du * i, v = V0 + dv * i;
            return u >= 0 && u < limU && v >= 0 && v < limV;
        };
        // The inside pixels of a row are one run; find its ends from a
        // generous estimate, then settle them on the fixed-point test.
        double lo = 0, hi = rowW;
        auto limit = [&](double start, double inv, double lim) {
            if (inv == 0) {
                if (!(start >= 0 && start < lim))
                    hi = lo - 1;
                return;
            }
            double a = -start * inv, b = (lim - start) * inv;
            if (a > b)
                std::swap(a, b);
            // Only the part within a few pixels of the row matters, and there
            // a truncating conversion is exact.
            a = std::min(std::max(a, -8.0), rowW + 8);
            b = std::min(std::max(b, -8.0), rowW + 8);
            lo = std::max(lo, FloorSmall(a) - 3);
            hi = std::min(hi, -FloorSmall(-b) + 3);
        };
        limit(u0, ri00, sw);
        limit(v0, ri10, sh);
        if (hi <= lo)
            continue;
        int ilo = static_cast<int>(lo), ihi = static_cast<int>(hi);
        while (ilo < ihi && !inside(ilo))
            ++ilo;
        while (ihi > ilo && !inside(ihi - 1))
            --ihi;
        if (ilo >= ihi)
            continue;
        uint32_t* drow = dbits + static_cast<size_t>(py) * dpitch + bx0;
        if (pm && plainOver) {
            blit::SampleOverRow(pm, ppitch, static_cast<int32_t>(U0 + du * ilo),
                                static_cast<int32_t>(V0 + dv * ilo), static_cast<int32_t>(du),
                                static_cast<int32_t>(dv), ihi - ilo, drow + ilo);
            continue;
        }
        for (int k = ilo; k < ihi; k += blit::kChunk) {
            int n = std::min(blit::kChunk, ihi - k);
            if (pm)
                blit::SamplePremultipliedRow(pm, ppitch, static_cast<int32_t>(U0 + du * k),
                                             static_cast<int32_t>(V0 + dv * k), static_cast<int32_t>(du),
                                             static_cast<int32_t>(dv), n, buf);
            else
                blit::SampleRow(sorigin, spitch, sw, sh, U0 + du * k, V0 + dv * k, du, dv, n, buf);
            loop.For(drow + k, n)(drow + k, buf, n, color);
        }
    }
    mDestImage->BitsChanged();
}

// ---- shapes ----

void Graphics::FillDeviceRect(const Rect& r) {
    if (!mDestImage || Empty(r))
        return;
    Rect d = r.Intersection(mState.mClipRect);
    if (Empty(d))
        return;
    uint32_t* bits = mDestImage->GetBits();
    if (!bits)
        return;
    uint32_t color = mState.mColor.ToARGB();
    blit::Picked<blit::FillFn> loop;
    if (!blit::PickFill(mState.mDrawMode, color, loop))
        return;
    int pitch = mDestImage->GetWidth();
    for (int j = 0; j < d.mHeight; ++j) {
        uint32_t* row = bits + static_cast<size_t>(d.mY + j) * pitch + d.mX;
        loop.For(row, d.mWidth)(row, d.mWidth, color);
    }
    mDestImage->BitsChanged();
}

void Graphics::FillRect(int x, int y, int w, int h) {
    if (mRecorder)
        mRecorder->FillRect(*this, Rect(x, y, w, h));
    FillDeviceRect(DeviceRect(x, y, w, h));
}

void Graphics::DrawRect(int x, int y, int w, int h) {
    if (mRecorder)
        mRecorder->DrawRect(*this, Rect(x, y, w, h));
    if (w <= 0 || h <= 0)
        return;
    Rect r = DeviceRect(x, y, w, h);
    int dx = r.mX, dy = r.mY;
    w = r.mWidth;
    h = r.mHeight;
    // Each border pixel once, so a translucent outline has no darker corners.
    FillDeviceRect(Rect(dx, dy, w, 1));
    if (h > 1)
        FillDeviceRect(Rect(dx, dy + h - 1, w, 1));
    if (h > 2) {
        FillDeviceRect(Rect(dx, dy + 1, 1, h - 2));
        if (w > 1)
            FillDeviceRect(Rect(dx + w - 1, dy + 1, 1, h - 2));
    }
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    if (mRecorder)
        mRecorder->DrawLine(*this, x1, y1, x2, y2);
    if (!mDestImage)
        return;
    int ax = FloorInt(static_cast<double>(x1) + mState.mTransX);
    int ay = FloorInt(static_cast<double>(y1) + mState.mTransY);
    int bx = FloorInt(static_cast<double>(x2) + mState.mTransX);
    int by = FloorInt(static_cast<double>(y2) + mState.mTransY);
    if (ay == by) {
        FillDeviceRect(Rect(std::min(ax, bx), ay, std::abs(bx - ax) + 1, 1));
        return;
    }
    if (ax == bx) {
        FillDeviceRect(Rect(ax, std::min(ay, by), 1, std::abs(by - ay) + 1));
        return;
    }
    uint32_t* bits = mDestImage->GetBits();
    if (!bits)
        return;
    uint32_t color = mState.mColor.ToARGB();
    blit::Picked<blit::FillFn> loop;
    if (!blit::PickFill(mState.mDrawMode, color, loop))
        return;
    const Rect& clip = mState.mClipRect;
    if (Empty(clip))
        return;
    int pitch = mDestImage->GetWidth();
    // One pixel per step along the longer axis, the other coordinate rounded
    // half away from the start: minor = start + floor((2 i |dm| + |dM|) / 2 |dM|).
    // Written per step rather than incrementally, so only the steps inside the
    // clip are visited however long the line.
    bool xMajor = std::abs(static_cast<long long>(bx) - ax) >= std::abs(static_cast<long long>(by) - ay);
    int m0 = xMajor ? ax : ay, m1 = xMajor ? bx : by;  // major axis
    int n0 = xMajor ? ay : ax, n1 = xMajor ? by : bx;  // minor axis
    long long dM = std::llabs(static_cast<long long>(m1) - m0),
              dm = std::llabs(static_cast<long long>(n1) - n0);
    int sM = m1 >= m0 ? 1 : -1, sm = n1 >= n0 ? 1 : -1;
    int lo = xMajor ? clip.mX : clip.mY, hi = (xMajor ? clip.mX + clip.mWidth : clip.mY + clip.mHeight) - 1;
    // Steps i in [0, dM] whose major coordinate m0 + sM * i lies in [lo, hi].
    long long iFrom = sM > 0 ? static_cast<long long>(lo) - m0 : static_cast<long long>(m0) - hi;
    long long iTo = sM > 0 ? static_cast<long long>(hi) - m0 : static_cast<long long>(m0) - lo;
    iFrom = std::max(iFrom, 0LL);
    iTo = std::min(iTo, dM);
    for (long long i = iFrom; i <= iTo; ++i) {
        long long minor = n0 + sm * ((2 * i * dm + dM) / (2 * dM));
        long long major = m0 + sM * i;
        long long x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (x < clip.mX || y < clip.mY || x >= clip.mX + clip.mWidth || y >= clip.mY + clip.mHeight)
            continue;
        uint32_t* p = bits + static_cast<size_t>(y) * pitch + static_cast<size_t>(x);
        loop.For(p, 1)(p, 1, color);
    }
    mDestImage->BitsChanged();
}

void Graphics::FillCoverage(const uint8_t* coverage, int pitch, int width, int height, int x, int y) {
    if (!mDestImage || !coverage || width <= 0 || height <= 0)
        return;
    Rect full = DeviceRect(x, y, width, height);
    int dx = full.mX, dy = full.mY;
    Rect d = full.Intersection(mState.mClipRect);
    if (Empty(d))
        return;
    uint32_t* bits = mDestImage->GetBits();
    if (!bits)
        return;
    uint32_t color = mState.mColor.ToARGB();
    blit::Picked<blit::CoverageFn> loop;
    if (!blit::PickCoverage(mState.mDrawMode, color, loop))
        return;
    int dpitch = mDestImage->GetWidth();
    for (int j = 0; j < d.mHeight; ++j) {
        uint32_t* row = bits + static_cast<size_t>(d.mY + j) * dpitch + d.mX;
        const uint8_t* cov = coverage + static_cast<size_t>(d.mY - dy + j) * pitch + (d.mX - dx);
        loop.For(row, d.mWidth)(row, cov, d.mWidth, color);
    }
    mDestImage->BitsChanged();
}

}  // namespace Sexy
