#include "platform/Image.h"

#include <algorithm>

#include "platform/Blitters.h"
#include "platform/Graphics.h"

namespace Sexy {

Image::~Image() = default;

Rect Image::GetCelRect(int c) const {
    int cols = std::max(1, mNumCols);
    c = std::min(std::max(c, 0), cols - 1);
    int w = GetCelWidth();
    return Rect(c * w, 0, w, mHeight);
}

Graphics* Image::GetGraphics() { return new Graphics(this); }

int Image::AlphaKind() const {
    if (mDraw.alphaKind < 0) {
        const uint32_t* bits = GetBits();
        mDraw.alphaKind =
            bits ? blit::ClassifyAlpha(bits, mWidth, 0, 0, mWidth, mHeight) : blit::kAlphaOpaque;
    }
    return mDraw.alphaKind;
}

const uint32_t* Image::PremultipliedBits() const {
    if (mDraw.premultiplied.empty()) {
        const uint32_t* bits = GetBits();
        if (!bits || mWidth <= 0 || mHeight <= 0)
            return nullptr;
        mDraw.premultiplied.resize(static_cast<size_t>(mWidth + 2) * (mHeight + 2));
        blit::PremultiplyPadded(bits, mWidth, mWidth, mHeight, mDraw.premultiplied.data());
    }
    return mDraw.premultiplied.data() + mWidth + 3;
}

void AnimInfo::Compute(int numCels) {
    mNumCels = std::max(1, numCels);
    int frames = mFrameMap.empty() ? mNumCels : static_cast<int>(mFrameMap.size());
    if (!mPerFrameDelay.empty()) {
        long long total = 0;
        for (int d : mPerFrameDelay)
            total += std::max(0, d);
        mTotalAnimTime = static_cast<int>(std::min<long long>(total, 0x7FFFFFFF));
    } else {
        long long total = static_cast<long long>(std::max(0, mFrameDelay)) * frames;
        mTotalAnimTime = static_cast<int>(std::min<long long>(total, 0x7FFFFFFF));
    }
}

namespace {
int MapFrame(const AnimInfo& a, int frame) {
    if (a.mFrameMap.empty())
        return frame;
    frame = std::min(std::max(frame, 0), static_cast<int>(a.mFrameMap.size()) - 1);
    return a.mFrameMap[frame];
}

int FrameCount(const AnimInfo& a) {
    return a.mFrameMap.empty() ? std::max(1, a.mNumCels) : static_cast<int>(a.mFrameMap.size());
}

// A clock before the start, or a malformed total, counts as the start.
int Wrap(int time, int total) {
    if (total <= 0)
        return 0;
    int t = time % total;
    return t < 0 ? t + total : t;
}
}  // namespace

int AnimInfo::GetPerFrameCel(int time) const {
    if (mPerFrameDelay.empty())
        return MapFrame(*this, 0);
    int t = Wrap(time, mTotalAnimTime);
    long long acc = 0;
    int n = static_cast<int>(mPerFrameDelay.size());
    for (int i = 0; i < n; ++i) {
        acc += std::max(0, mPerFrameDelay[i]);
        if (acc > t)
            return MapFrame(*this, i);
    }
    return MapFrame(*this, n - 1);
}

int AnimInfo::GetCel(int time) const {
    if (mAnimType == AnimType_None)
        return 0;
    int frames = FrameCount(*this);
    if (mAnimType == AnimType_Once && time >= mTotalAnimTime)
        return MapFrame(*this, frames - 1);
    if (!mPerFrameDelay.empty())
        return GetPerFrameCel(time);
    if (mFrameDelay <= 0)
        return MapFrame(*this, 0);
    int t = time < 0 ? 0 : time;
    return MapFrame(*this, (t / mFrameDelay) % frames);
}

}  // namespace Sexy
