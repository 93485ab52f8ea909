#pragma once
// The colour model of shapes (integer RGB to HSL and back, every value on a
// 0..255 scale) and the tint built on it: a copy of a picture that takes a
// colour's hue and saturation and keeps its own lightness and alpha.

namespace Sexy {
struct Color;
class Image;
class MemoryImage;
}  // namespace Sexy

namespace tg {

struct CHsl {
    int h = 0, s = 0, l = 0;
};
struct CRgb {
    int r = 0, g = 0, b = 0;
};

// Components outside 0..255 (a script may store any number in a colour)
// count as their nearest end of the range.
CHsl RgbToHsl(int r, int g, int b);
// Pure red gives hue 255, so hues run 0..255 round the wheel.
CRgb HslToRgb(int h, int s, int l);

// A new picture owned by the caller; null for a null or empty picture. The
// colour's alpha plays no part.
Sexy::MemoryImage* TintImage(Sexy::Image* image, const Sexy::Color& colour);

}  // namespace tg
