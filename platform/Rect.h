#pragma once
#include <algorithm>

namespace Sexy {

template <typename T>
struct TRect {
    T mX = 0, mY = 0, mWidth = 0, mHeight = 0;

    TRect() = default;
    TRect(T x, T y, T w, T h) : mX(x), mY(y), mWidth(w), mHeight(h) {}

    // The right and bottom edges are outside.
    bool Contains(T x, T y) const { return x >= mX && y >= mY && x < mX + mWidth && y < mY + mHeight; }
    bool Intersects(const TRect& o) const {
        return o.mX < mX + mWidth && mX < o.mX + o.mWidth && o.mY < mY + mHeight && mY < o.mY + o.mHeight;
    }
    // An empty rectangle (width and height 0) when they do not meet.
    TRect Intersection(const TRect& o) const {
        T x1 = std::max(mX, o.mX), y1 = std::max(mY, o.mY);
        T x2 = std::min(mX + mWidth, o.mX + o.mWidth), y2 = std::min(mY + mHeight, o.mY + o.mHeight);
        if (x2 <= x1 || y2 <= y1)
            return TRect(x1, y1, 0, 0);
        return TRect(x1, y1, x2 - x1, y2 - y1);
    }
    bool operator==(const TRect& o) const {
        return mX == o.mX && mY == o.mY && mWidth == o.mWidth && mHeight == o.mHeight;
    }
    bool operator!=(const TRect& o) const { return !(*this == o); }
};

using Rect = TRect<int>;
using FRect = TRect<float>;

}  // namespace Sexy
