#include "game/board/ShapeTint.h"

#include <algorithm>
#include <cstdint>

#include "platform/Color.h"
#include "platform/MemoryImage.h"

namespace tg {

namespace {

int Byte(int v) { return std::max(0, std::min(255, v)); }

}  // namespace

CHsl RgbToHsl(int r, int g, int b) {
    // Out-of-range components would make the saturation's divisor 0 or
    // negative.
    r = Byte(r);
    g = Byte(g);
    b = Byte(b);
    const int max = std::max(r, std::max(g, b));
    const int min = std::min(r, std::min(g, b));
    CHsl hsl;
    hsl.l = std::min((max + min) / 2, 255);
    if (max == min)
        return hsl;
    const int delta = max - min;
    const int d = hsl.l <= 128 ? max + min : 512 - max - min;
    hsl.s = std::min(delta * 256 / d, 255);
    int h6;
    if (r == max)
        h6 = g == min ? (max - b) * 256 / delta + 1280 : (g - max) * 256 / delta + 256;
    else if (g == max)
        h6 = b == min ? (max - r) * 256 / delta + 256 : (b - max) * 256 / delta + 768;
    else
        h6 = r == min ? (max - g) * 256 / delta + 768 : (r - max) * 256 / delta + 1280;
    hsl.h = std::min(h6 / 6, 255);
    return hsl;
}

CRgb HslToRgb(int h, int s, int l) {
    h = Byte(h);
    s = Byte(s);
    l = Byte(l);
    const int high = l < 128 ? l * (255 + s) / 255 : l + s - l * s / 255;
    const int low = 2 * l - high;
    const int sector = (6 * h) / 256;
    const int f = (h - (256 * sector) / 6) * 6;
    const double d = (high - low) * f / 255.0;
    const int up = std::min(static_cast<int>(low + d), 255);
    const int down = std::max(static_cast<int>(high - d), 0);
    switch (sector) {
        case 0: return {high, up, low};
        case 1: return {down, high, low};
        case 2: return {low, high, up};
        case 3: return {low, down, high};
        case 4: return {up, low, high};
        default: return {high, low, down};
    }
}

Sexy::MemoryImage* TintImage(Sexy::Image* image, const Sexy::Color& colour) {
    Sexy::MemoryImage* copy = Sexy::CopyImage(image);
    if (!copy)
        return nullptr;
    const CHsl tint = RgbToHsl(colour.mRed, colour.mGreen, colour.mBlue);
    uint32_t* bits = copy->GetBits();
    const size_t count = static_cast<size_t>(copy->GetWidth()) * static_cast<size_t>(copy->GetHeight());
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = bits[i];
        const CHsl own = RgbToHsl(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                  static_cast<int>(p & 0xFF));
        const CRgb rgb = HslToRgb(tint.h, tint.s, own.l);
        bits[i] = (p & 0xFF000000u) | (static_cast<uint32_t>(Byte(rgb.r)) << 16) |
                  (static_cast<uint32_t>(Byte(rgb.g)) << 8) | static_cast<uint32_t>(Byte(rgb.b));
    }
    copy->BitsChanged();
    return copy;
}

}  // namespace tg
