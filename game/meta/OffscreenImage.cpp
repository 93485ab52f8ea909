#include "game/meta/OffscreenImage.h"

#include <cmath>

#include "platform/Graphics.h"
#include "platform/MemoryImage.h"

namespace tg {

namespace {

int WholeSide(float side) {
    // An endless side is no size at all, not the largest one.
    if (!(side > 0) || std::isinf(side))
        return 0;
    if (side >= static_cast<float>(Sexy::MemoryImage::kMaxSide))
        return Sexy::MemoryImage::kMaxSide;
    return static_cast<int>(side);
}

}  // namespace

void MakeBlankImage(Sexy::MemoryImage& image, float width, float height) {
    image.Create(WholeSide(width), WholeSide(height));
}

void DrawStretched(Sexy::MemoryImage& image, Sexy::Image* picture) {
    if (!picture || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return;
    Sexy::Graphics g(&image);
    g.DrawImage(picture, Sexy::Rect(0, 0, image.GetWidth(), image.GetHeight()),
                Sexy::Rect(0, 0, picture->GetWidth(), picture->GetHeight()));
}

void DrawColourAndGrey(Sexy::MemoryImage& colour, Sexy::MemoryImage& grey, Sexy::Image* picture) {
    DrawStretched(colour, picture);
    DrawStretched(grey, picture);
    grey.ConvertToGreyscale();
}

}  // namespace tg
