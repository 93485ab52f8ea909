#include "platform/Color.h"

namespace Sexy {

namespace {
uint32_t ClampByte(int v) { return v < 0 ? 0u : v > 255 ? 255u : static_cast<uint32_t>(v); }
}  // namespace

const Color Color::White(255, 255, 255, 255);
const Color Color::Black(0, 0, 0, 255);

uint32_t Color::ToARGB() const {
    return (ClampByte(mAlpha) << 24) | (ClampByte(mRed) << 16) | (ClampByte(mGreen) << 8) | ClampByte(mBlue);
}

Color Color::FromARGB(uint32_t argb) {
    return Color(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                 static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24));
}

}  // namespace Sexy
