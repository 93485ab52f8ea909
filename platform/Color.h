#pragma once
#include <cstdint>

namespace Sexy {

// Components are plain ints because scripts may store any number in them; the
// rasteriser clamps when it draws, archives keep them as they are.
struct Color {
    int mRed = 0, mGreen = 0, mBlue = 0, mAlpha = 255;

    Color() = default;
    Color(int r, int g, int b) : mRed(r), mGreen(g), mBlue(b), mAlpha(255) {}
    Color(int r, int g, int b, int a) : mRed(r), mGreen(g), mBlue(b), mAlpha(a) {}

    bool operator==(const Color& o) const {
        return mRed == o.mRed && mGreen == o.mGreen && mBlue == o.mBlue && mAlpha == o.mAlpha;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }

    // 0xAARRGGBB, each component clamped to a byte.
    uint32_t ToARGB() const;
    static Color FromARGB(uint32_t argb);

    static const Color White;
    static const Color Black;
};

}  // namespace Sexy
