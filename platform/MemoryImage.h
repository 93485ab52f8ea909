#pragma once
#include <vector>

#include "platform/Color.h"
#include "platform/Image.h"

namespace Sexy {

class MemoryImage : public Image {
public:
    MemoryImage() = default;
    MemoryImage(int w, int h) { Create(w, h); }

    static constexpr int kMaxSide = 16384;

    // Every pixel 0x00000000; a size <= 0 gives 0x0; a side over 16384 fails.
    bool Create(int w, int h);
    // Every pixel back to 0x00000000, keeping the size.
    void Clear();
    uint32_t* GetBits() override;
    // Keeps alpha; R = G = B = (R + G + B) / 3 in integer arithmetic.
    void ConvertToGreyscale();

protected:
    const uint32_t* ReadBits() const override;

private:
    std::vector<uint32_t> mBits;
};

// The name the game uses for offscreen pictures.
class DDImage : public MemoryImage {
public:
    using MemoryImage::MemoryImage;
};

// New images owned by the caller: an exact copy, and a copy with every channel
// (alpha included) multiplied by the colour. Null for a null or empty source.
// The copy keeps the cel columns and animation of the source.
MemoryImage* CopyImage(Image* src);
MemoryImage* CreateColorizedImage(Image* src, const Color& color);

}  // namespace Sexy
