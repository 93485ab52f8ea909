#pragma once
// Pictures for the board's tests: a memory image filled with a repeating
// list of pixels.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/MemoryImage.h"

namespace board_test {

inline std::unique_ptr<Sexy::MemoryImage> Picture(int w, int h, const std::vector<uint32_t>& pixels) {
    auto image = std::make_unique<Sexy::MemoryImage>(w, h);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < w * h; ++i)
        bits[i] = pixels[static_cast<size_t>(i) % pixels.size()];
    return image;
}

}  // namespace board_test
