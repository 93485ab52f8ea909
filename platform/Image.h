#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Rect.h"

namespace Sexy {

class Graphics;

// Animation of a one-row cel strip.
struct AnimInfo {
    enum { AnimType_None = 0, AnimType_Once = 1, AnimType_Loop = 2 };
    int mAnimType = AnimType_None;
    int mFrameDelay = 100;  // ms per frame when mPerFrameDelay is empty
    int mNumCels = 1;
    std::vector<int> mPerFrameDelay;  // empty, or one entry per frame
    std::vector<int> mFrameMap;       // empty, or one cel per frame
    int mTotalAnimTime = 0;

    // Recomputes mTotalAnimTime from the delays and the frame count.
    void Compute(int numCels);
    int GetPerFrameCel(int time) const;
    int GetCel(int time) const;
};

// Pixels are 0xAARRGGBB with straight alpha, rows top first, no padding.
class Image {
public:
    Image() = default;
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetCelWidth() const { return mNumCols > 0 ? mWidth / mNumCols : mWidth; }
    int GetCelHeight() const { return mHeight; }
    // Cel c clamped to the valid range.
    Rect GetCelRect(int c) const;
    AnimInfo* GetAnimInfo() const { return mAnimInfo.get(); }
    void SetAnimInfo(std::unique_ptr<AnimInfo> info) { mAnimInfo = std::move(info); }

    // Never null for a non-empty image. The writable pointer also forgets
    // what draws learned about the pixels (see below), since the caller may
    // now change them; reading through the const one keeps it.
    virtual uint32_t* GetBits() = 0;
    const uint32_t* GetBits() const { return ReadBits(); }
    // Bumps a version counter and forgets what draws learned about the
    // pixels. Whoever keeps a writable pointer and changes the pixels later
    // calls it.
    void BitsChanged() {
        ++mBitsVersion;
        ForgetDrawData();
    }
    uint32_t GetBitsVersion() const { return mBitsVersion; }

    // What draws learn about the whole image once and reuse until its pixels
    // change: the kind of its alpha (a blit::AlphaKind), and a copy weighted
    // by alpha in blit::PremultiplyPadded's layout, (w + 2) x (h + 2) with
    // its pixel (0, 0) at [w + 3]. Null for an empty image.
    int AlphaKind() const;
    const uint32_t* PremultipliedBits() const;
    // Whether each is at hand without computing it, for tests.
    bool HasAlphaKind() const { return mDraw.alphaKind >= 0; }
    bool HasPremultipliedBits() const { return !mDraw.premultiplied.empty(); }

    // A new drawing context on this image, owned by the caller.
    Graphics* GetGraphics();

    int mNumCols = 1;

protected:
    virtual const uint32_t* ReadBits() const = 0;
    void ForgetDrawData() {
        mDraw.alphaKind = -1;
        if (!mDraw.premultiplied.empty())
            std::vector<uint32_t>().swap(mDraw.premultiplied);
    }

    int mWidth = 0;
    int mHeight = 0;
    uint32_t mBitsVersion = 0;
    std::unique_ptr<AnimInfo> mAnimInfo;

private:
    struct DrawData {
        int alphaKind = -1;  // unknown
        std::vector<uint32_t> premultiplied;
    };
    mutable DrawData mDraw;
};

}  // namespace Sexy
