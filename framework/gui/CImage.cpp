#include "framework/gui/CImage.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include "framework/data/CCheckedIArchive.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/gui/ResourceManagerPointer.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Random.h"
#include "platform/SexyAppBase.h"
#include "platform/Transform2D.h"

BOOST_CLASS_EXPORT_IMPLEMENT(kv::gui::CImage)

namespace kv::gui {

namespace {

// The animation clock truncated toward zero, kept inside int so that a clock
// left running for weeks cannot overflow the conversion.
int Truncate(float value) {
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::max(-kLimit, std::min(kLimit, value)));
}

// a modulo b in [0, b); 0 for an empty cycle, so no caller divides by zero.
int Wrap(int a, int b) {
    if (b <= 0)
        return 0;
    const int r = a % b;
    return r < 0 ? r + b : r;
}

bool Is3D() { return Sexy::gSexyAppBase && Sexy::gSexyAppBase->Is3DAccelerated(); }

const Sexy::Color kOpaqueWhite(255, 255, 255, 255);

}  // namespace

CImage::CImage(Sexy::Image* image) { SetImage(image); }

CImage::CImage(const std::string& id) { SetImage(id); }

void CImage::SetImage(Sexy::Image* image) {
    mImage = image;
    mOwnedImage.reset();
    mId.clear();
    const CIntVector cel = GetImageSize();
    if (mSourceRect.mX == 0 && mSourceRect.mY == 0 && mSourceRect.mWidth == 0 &&
        mSourceRect.mHeight == 0)
        mSourceRect = Sexy::TRect<int>(0, 0, cel.x, cel.y);
    if (mSize.x == 0 && mSize.y == 0)
        mSize = cel;
}

void CImage::SetImage(const boost::shared_ptr<Sexy::Image>& image) {
    SetImage(image.get());
    mOwnedImage = image;
}

void CImage::SetImage(const std::string& id) {
    SetImage(GetImageResource(id));
    mId = id;
}

void CImage::RestoreImage() {
    mOwnedImage.reset();
    mImage = mId.empty() ? nullptr : GetImageResource(mId);
}

CIntVector CImage::GetImageSize() const {
    if (!mImage)
        return CIntVector(0, 0);
    return CIntVector(mImage->GetCelWidth(), mImage->GetCelHeight());
}

bool CImage::IsAnimated() const { return mImage && mImage->GetAnimInfo(); }

int CImage::TotalTime() const {
    if (!IsAnimated())
        return 0;
    return mImage->GetAnimInfo()->mTotalAnimTime;
}

void CImage::PlayAnimationTimes(int n) {
    if (mRemainingPlays <= 0)
        mTime = 0;
    RemFlags(stop_animation);
    mRemainingPlays = n;
}

void CImage::RandomizeTime() {
    const int total = TotalTime();
    if (IsAnimated() && total > 0)
        mTime = static_cast<float>(platform::Rand() % total);
}

int CImage::GetCurrentFrame() const {
    if (!mImage)
        return -1;
    const Sexy::AnimInfo* anim = mImage->GetAnimInfo();
    if (!anim)
        return 0;
    const int total = anim->mTotalAnimTime;
    if (anim->mAnimType == Sexy::AnimInfo::AnimType_Once && total <= mTime) {
        const int frames = anim->mFrameMap.empty() ? anim->mNumCels
                                                   : static_cast<int>(anim->mFrameMap.size());
        return std::max(0, frames - 1);
    }
    // A clock set before the start counts as the start, as when drawing.
    const int t = Wrap(std::max(0, Truncate(mTime)), total);
    if (!anim->mPerFrameDelay.empty())
        return anim->GetPerFrameCel(t);
    // A zero delay or cel count would divide by zero: such an animation stands
    // on its first frame.
    if (anim->mFrameDelay <= 0 || anim->mNumCels <= 0)
        return 0;
    return (t / anim->mFrameDelay) % anim->mNumCels;
}

int CImage::GetFrameCount() const {
    if (!IsAnimated())
        return 0;
    const Sexy::AnimInfo* anim = mImage->GetAnimInfo();
    return anim->mFrameMap.empty() ? anim->mNumCels : static_cast<int>(anim->mFrameMap.size());
}

void CImage::Update(float dt) {
    mTime += dt;
    if (!IsAnimated() || mRemainingPlays <= 0)
        return;
    const int total = TotalTime();
    const int t = Truncate(mTime);
    if (total > 0 && t < total)
        return;
    // An animation of no length finishes every remaining play at once instead
    // of dividing by zero.
    if (total > 0)
        mRemainingPlays -= t / total;
    else
        mRemainingPlays = 0;
    if (mRemainingPlays <= 0) {
        AddFlags(stop_animation);
        mTime = 0;
        mRemainingPlays = 0;
    } else {
        mTime = static_cast<float>(Wrap(t, total));
    }
}

int CImage::SelectFrame() const {
    int frame = 0;
    const Sexy::AnimInfo* anim = mImage->GetAnimInfo();
    if (anim && !(mFlags & stop_animation))
        frame = anim->GetCel(Truncate(mTime));
    if (mFlags & backward_animation) {
        // A cel beyond the strip (a frame map naming more cels than there are
        // columns) is held at the last column, so the mirrored index never
        // goes negative.
        const int cols = std::max(1, mImage->mNumCols);
        frame = cols - std::min(std::max(frame, 0), cols - 1) - 1;
    }
    return frame;
}

Sexy::Rect CImage::FrameSource(int frame) const {
    return mImage->GetAnimInfo() ? mImage->GetCelRect(frame) : mSourceRect;
}

void CImage::Draw(Sexy::Graphics* g, float x, float y) const {
    if (!mImage || !g)
        return;
    const int frame = SelectFrame();
    if (mAngle != 0)
        DrawRotatedFrame(g, frame, x, y, mAngle, mCenter.x, mCenter.y);
    else
        DrawPlain(g, frame, x, y);
}

void CImage::DrawRotated(Sexy::Graphics* g, float x, float y, float angle) const {
    if (!mImage || !g)
        return;
    const int frame = SelectFrame();
    const Sexy::Rect cel = mImage->GetCelRect(frame);
    DrawRotatedFrame(g, frame, x, y, angle, static_cast<float>(cel.mWidth) / 2,
                     static_cast<float>(cel.mHeight) / 2);
}

void CImage::DrawPlain(Sexy::Graphics* g, int frame, float x, float y) const {
    if ((mSourceRect.mWidth == 0 && mSourceRect.mHeight == 0) || mSize.x == 0 || mSize.y == 0)
        return;
    Sexy::GraphicsState state(g);
    if (mColor != kOpaqueWhite) {
        g->SetColorizeImages(true);
        g->SetColor(mColor);
    }
    const Sexy::Rect src = FrameSource(frame);
    const int dw = static_cast<int>(std::floor(mSize.x * mScale));
    const int dh = static_cast<int>(std::floor(mSize.y * mScale));
    if (mFlags & center_pos) {
        x -= dw / 2;
        y -= dh / 2;
    }
    const Sexy::Rect dest(static_cast<int>(x), static_cast<int>(y), dw, dh);
    if (mFlags & box_image) {
        if (src.mWidth == mImage->GetCelWidth() && src.mHeight == mImage->GetCelHeight())
            g->DrawImageBox(dest, mImage);
        else
            g->DrawImageBox(src, dest, mImage);
    } else if (mFlags & mirrored) {
        g->DrawImageMirror(mImage, dest, src);
    } else if (dw == src.mWidth && dh == src.mHeight) {
        if (Is3D())
            g->DrawImageF(mImage, x, y, src);
        else
            g->DrawImage(mImage, static_cast<int>(x), static_cast<int>(y), src);
    } else {
        g->DrawImage(mImage, dest, src);
    }
}

void CImage::DrawRotatedFrame(Sexy::Graphics* g, int frame, float x, float y, float angle,
                              float cx, float cy) const {
    if ((mSourceRect.mWidth == 0 && mSourceRect.mHeight == 0) || mSize.x == 0 || mSize.y == 0)
        return;
    const Sexy::Rect src = FrameSource(frame);
    // An empty source draws nothing, and the scale below would divide by it.
    if (src.mWidth <= 0 || src.mHeight <= 0)
        return;
    Sexy::GraphicsState state(g);
    if (mColor != kOpaqueWhite) {
        g->SetColorizeImages(true);
        g->SetColor(mColor);
    }
    const int hw = src.mWidth / 2;
    const int hh = src.mHeight / 2;
    // The source position is compared with the size here; pictures drawn from
    // a strip's origin therefore always take the transform below.
    if (mScale == 1 && src.mX == mSize.x && src.mY == mSize.y) {
        if (mFlags & center_pos) {
            x -= hw;
            y -= hh;
        }
        const bool ownCentre = cx == -1 || cy == -1;
        if (Is3D()) {
            if (ownCentre)
                g->DrawImageRotatedF(mImage, x, y, angle, src);
            else
                g->DrawImageRotatedF(mImage, x, y, angle, cx, cy, &src);
        } else {
            const int ix = static_cast<int>(x), iy = static_cast<int>(y);
            if (ownCentre)
                g->DrawImageRotated(mImage, ix, iy, angle, src);
            else
                g->DrawImageRotated(mImage, ix, iy, angle, static_cast<int>(cx),
                                    static_cast<int>(cy), &src);
        }
        return;
    }
    if (!(mFlags & center_pos)) {
        x += hw;
        y += hh;
    }
    float sx = 1, sy = 1;
    if (mSize.x != 0 && mSize.y != 0) {
        sx = static_cast<float>(mSize.x) / src.mWidth;
        sy = static_cast<float>(mSize.y) / src.mHeight;
    }
    if (mScale != 1) {
        sx *= mScale;
        sy *= mScale;
    }
    Sexy::Transform2D transform;
    transform.RotateRad(angle);
    if (sx != 1 || sy != 1)
        transform.Scale(sx, sy);
    transform.Translate(x, y);
    g->DrawImageTransform(mImage, transform, src);
}

}  // namespace kv::gui
