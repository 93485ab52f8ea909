#pragma once
#include <cstdint>
#include <string>

namespace Sexy {

// One glyph's 8-bit coverage, placed relative to the pen on the baseline:
// its top-left pixel lands at (penX + mOffsetX, baseline + mOffsetY).
struct FontGlyph {
    const uint8_t* mCoverage = nullptr;
    int mPitch = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mOffsetX = 0;
    int mOffsetY = 0;
};

// A font measures and supplies glyphs for code-page (Windows-1251) bytes.
// All metrics are whole pixels; the descent is counted positive.
class Font {
public:
    virtual ~Font() = default;

    virtual int GetAscent() = 0;
    virtual int GetDescent() = 0;
    // Ascent + descent: the height of one line box.
    virtual int GetHeight() { return GetAscent() + GetDescent(); }
    // Distance between two baselines.
    virtual int GetLineSpacing() = 0;

    // The sum of CharWidthKern over the text, with no kerning before the first
    // character, so that measuring a line piece by piece gives the same total.
    virtual int StringWidth(const std::string& text);
    // The advance of one byte; control bytes and unmapped bytes are 0.
    virtual int CharWidth(char c) = 0;
    // The advance of c when it follows prev, kerning included.
    virtual int CharWidthKern(char c, char prev) {
        (void)prev;
        return CharWidth(c);
    }

    // The coverage of one byte, or null when it leaves no ink (blanks,
    // control bytes). The pointer stays valid as long as the font.
    virtual const FontGlyph* GetGlyph(char c) {
        (void)c;
        return nullptr;
    }
};

inline int Font::StringWidth(const std::string& text) {
    int width = 0;
    char prev = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        width += i == 0 ? CharWidth(text[i]) : CharWidthKern(text[i], prev);
        prev = text[i];
    }
    return width;
}

}  // namespace Sexy
