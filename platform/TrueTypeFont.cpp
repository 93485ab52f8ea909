#include "platform/TrueTypeFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "platform/CodePage.h"
#include "platform/PathResolver.h"

namespace Sexy {

namespace {

// SDL2_ttf and FreeType are not thread-safe, and faces open on the loading
// thread while the main thread draws.
std::mutex& TtfMutex() {
    static std::mutex mutex;
    return mutex;
}

const int16_t kKerningUnknown = INT16_MIN;

bool IsControl(uint8_t b) { return b < 0x20 || b == 0x7F; }

// The soft hyphen (0xAD) is a format character: the shaper drops it, so it
// gets neither width nor ink, like the control bytes.
const uint32_t kSoftHyphen = 0xAD;

}  // namespace

std::unique_ptr<TrueTypeFont> TrueTypeFont::Open(const std::string& path, int sizePx, std::string& error) {
    if (sizePx < 1) {
        error = path + ": bad font size " + std::to_string(sizePx);
        return nullptr;
    }
    std::unique_ptr<TrueTypeFont> font(new TrueTypeFont());
    if (!platform::ReadFile(path, font->mData)) {
        error = path + ": cannot read the file";
        return nullptr;
    }
    if (font->mData.empty() || font->mData.size() > static_cast<size_t>(INT_MAX)) {
        error = path + (font->mData.empty() ? ": the file is empty" : ": the file is too large");
        return nullptr;
    }
    font->mSize = sizePx;

    std::lock_guard<std::mutex> lock(TtfMutex());
    if (TTF_Init() != 0) {
        error = path + ": " + TTF_GetError();
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(font->mData.data(), static_cast<int>(font->mData.size()));
    font->mFont = rw ? TTF_OpenFontDPIRW(rw, 1, sizePx, 72, 72) : nullptr;
    if (!font->mFont) {
        error = path + ": not a usable font (" + TTF_GetError() + ")";
        TTF_Quit();
        return nullptr;
    }
    TTF_SetFontHinting(font->mFont, TTF_HINTING_NORMAL);
    TTF_SetFontKerning(font->mFont, 1);
    font->mAscent = TTF_FontAscent(font->mFont);
    font->mDescent = -TTF_FontDescent(font->mFont);
    font->mLineSpacing = TTF_FontLineSkip(font->mFont);

    for (int b = 0; b < 256; ++b) {
        uint32_t cp =
            IsControl(static_cast<uint8_t>(b)) ? 0 : platform::CodePage::ToUnicode(static_cast<uint8_t>(b));
        if (cp == kSoftHyphen)
            cp = 0;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (cp != 0 && TTF_GlyphMetrics32(font->mFont, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
            font->mCodePoint[b] = cp;
            font->mAdvance[b] = advance;
        }
    }
    font->mKerning.reset(new std::atomic<int16_t>[256 * 256]);
    for (int i = 0; i < 256 * 256; ++i)
        font->mKerning[i].store(kKerningUnknown, std::memory_order_relaxed);
    return font;
}

TrueTypeFont::~TrueTypeFont() {
    if (!mFont)
        return;
    std::lock_guard<std::mutex> lock(TtfMutex());
    TTF_CloseFont(mFont);
    TTF_Quit();
}

int TrueTypeFont::CharWidth(char c) { return mAdvance[static_cast<uint8_t>(c)]; }

int TrueTypeFont::Kerning(uint8_t prev, uint8_t c) {
    if (mCodePoint[prev] == 0 || mCodePoint[c] == 0)
        return 0;
    std::atomic<int16_t>& cell = mKerning[prev << 8 | c];
    int16_t k = cell.load(std::memory_order_relaxed);
    if (k != kKerningUnknown)
        return k;
    int value;
    {
        std::lock_guard<std::mutex> lock(TtfMutex());
        value = TTF_GetFontKerningSizeGlyphs32(mFont, mCodePoint[prev], mCodePoint[c]);
    }
    value = std::max(-32767, std::min(32767, value));
    cell.store(static_cast<int16_t>(value), std::memory_order_relaxed);
    return value;
}

int TrueTypeFont::CharWidthKern(char c, char prev) {
    return CharWidth(c) + Kerning(static_cast<uint8_t>(prev), static_cast<uint8_t>(c));
}

int TrueTypeFont::StringWidth(const std::string& text) {
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i)
        width += i == 0 ? CharWidth(text[i]) : CharWidthKern(text[i], text[i - 1]);
    return width;
}

void TrueTypeFont::RenderGlyph(uint8_t byte, GlyphSlot& slot) {
    uint32_t cp = mCodePoint[byte];
    if (cp == 0)
        return;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(mFont, cp, &minx, &maxx, &miny, &maxy, &advance) != 0)
        return;
    // Blanks have nothing to render.
    if (maxx <= minx || maxy <= miny)
        return;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(mFont, cp, SDL_Color{255, 255, 255, 255});
    if (!s)
        return;
    // SDL2_ttf lays the glyph out as a one-character line: the baseline sits
    // at the ascent, moved down when the glyph rises above it, and the pen
    // moved right by a negative left bearing.
    const int originX = std::max(0, -minx);
    const int originY = mAscent + std::max(0, maxy - mAscent);
    std::vector<uint8_t> alpha(static_cast<size_t>(s->w) * s->h);
    int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
    if (SDL_LockSurface(s) == 0) {
        for (int y = 0; y < s->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                Uint32 pixel = 0;
                SDL_memcpy(&pixel, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
                Uint8 r, g, b, a;
                SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
                alpha[static_cast<size_t>(y) * s->w + x] = a;
                if (a) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
            }
        }
        SDL_UnlockSurface(s);
    }
    const int surfaceWidth = s->w;
    SDL_FreeSurface(s);
    if (x1 < 0)
        return;  // a blank
    // Keep only the inked box: smaller cache, fewer pixels to blend.
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    slot.mBits.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(&alpha[static_cast<size_t>(y0 + y) * surfaceWidth + x0], w,
                    &slot.mBits[static_cast<size_t>(y) * w]);
    slot.mGlyph.mCoverage = slot.mBits.data();
    slot.mGlyph.mPitch = w;
    slot.mGlyph.mWidth = w;
    slot.mGlyph.mHeight = h;
    slot.mGlyph.mOffsetX = x0 - originX;
    slot.mGlyph.mOffsetY = y0 - originY;
    slot.mInk = true;
}

const FontGlyph* TrueTypeFont::GetGlyph(char c) {
    const uint8_t byte = static_cast<uint8_t>(c);
    GlyphSlot& slot = mGlyphs[byte];
    if (!slot.mReady.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(TtfMutex());
        if (!slot.mReady.load(std::memory_order_relaxed)) {
            RenderGlyph(byte, slot);
            slot.mReady.store(true, std::memory_order_release);
        }
    }
    return slot.mInk ? &slot.mGlyph : nullptr;
}

}  // namespace Sexy
