#pragma once
#include <string>

namespace Sexy {
class Image;
class MemoryImage;
}  // namespace Sexy

namespace platform {

// Decodes a PNG or JPEG file (told apart by its signature) into 0xAARRGGBB
// pixels with straight alpha. PNG palettes, grey, tRNS, 16-bit samples and
// interlacing are expanded; gamma and colour-profile chunks are ignored so
// the pixels are the same on every machine. JPEG grey and CMYK come out as
// RGB with alpha 255. On failure out is left as it was and error reads
// "path: reason".
bool LoadImageFile(const std::string& path, Sexy::MemoryImage& out, std::string& error);

// Writes the image as an 8-bit RGBA PNG; on failure error (when given) reads
// "path: reason".
bool WritePng(const Sexy::Image& img, const std::string& path, std::string* error = nullptr);

}  // namespace platform
