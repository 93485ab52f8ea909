#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Font.h"

struct _TTF_Font;

namespace Sexy {

// A TrueType face at one pixel size (points at 72 dpi), rendered through
// SDL2_ttf with kerning on and normal hinting. Text is code-page bytes; each
// byte's glyph is rendered once into a 256-entry cache of 8-bit coverage, so
// text drawn into images matches text on the screen.
//
// Faces may be opened on the loading thread and used on the main thread: one
// process-wide mutex guards every SDL2_ttf call, and cached metrics and
// glyphs are published with atomics so that reads take no lock.
class TrueTypeFont : public Font {
public:
    // Opens the face through the path resolver (names match regardless of
    // case). Null with the reason in error.
    static std::unique_ptr<TrueTypeFont> Open(const std::string& path, int sizePx, std::string& error);
    ~TrueTypeFont() override;

    int GetAscent() override { return mAscent; }
    int GetDescent() override { return mDescent; }
    int GetHeight() override { return mAscent + mDescent; }
    int GetLineSpacing() override { return mLineSpacing; }
    int StringWidth(const std::string& text) override;
    int CharWidth(char c) override;
    int CharWidthKern(char c, char prev) override;
    const FontGlyph* GetGlyph(char c) override;

    int GetPixelSize() const { return mSize; }

private:
    TrueTypeFont() = default;

    struct GlyphSlot {
        std::atomic<bool> mReady{false};
        FontGlyph mGlyph;
        bool mInk = false;
        std::vector<uint8_t> mBits;
    };

    int Kerning(uint8_t prev, uint8_t c);
    void RenderGlyph(uint8_t byte, GlyphSlot& slot);

    std::string mData;  // the face's bytes; SDL2_ttf reads from them while open
    _TTF_Font* mFont = nullptr;
    int mSize = 0;
    int mAscent = 0;
    int mDescent = 0;
    int mLineSpacing = 0;
    uint32_t mCodePoint[256] = {};  // 0 for bytes without a glyph (controls, 0x98)
    int mAdvance[256] = {};
    GlyphSlot mGlyphs[256];
    // Kerning in pixels for (prev << 8 | c), filled on first use.
    std::unique_ptr<std::atomic<int16_t>[]> mKerning;
};

}  // namespace Sexy
