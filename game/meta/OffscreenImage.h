#pragma once
// Offscreen pictures the meta-game widgets make from resource pictures: a
// bar, a shop item, each drawn stretched into a picture of its own, in colour
// and in grey.

namespace Sexy {
class Image;
class MemoryImage;
}  // namespace Sexy

namespace tg {

// width × height, truncated, every pixel transparent. A negative, NaN or
// endless side counts as 0, and a side past the platform's limit as that
// limit, so that what a template or a script writes never reaches the cast.
void MakeBlankImage(Sexy::MemoryImage& image, float width, float height);

// Draws the picture stretched over the whole image. Nothing for a null
// picture or an empty image.
void DrawStretched(Sexy::MemoryImage& image, Sexy::Image* picture);

// The picture stretched over both images, the second then made grey (alpha
// kept; red, green and blue their integer mean).
void DrawColourAndGrey(Sexy::MemoryImage& colour, Sexy::MemoryImage& grey, Sexy::Image* picture);

}  // namespace tg
