#include "platform/Cursors.h"

#include <SDL.h>

#include "platform/Headless.h"
#include "platform/Image.h"

namespace platform {

namespace {

bool VideoReady() { return !IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

Cursors::Cursors() = default;

Cursors::~Cursors() { ReleaseSystemResources(); }

int Cursors::Normalise(int n) { return (n >= kNormal && n <= kText) || n == kNone ? n : kNormal; }

void Cursors::SetCursor(int n) {
    n = Normalise(n);
    if (n == mCurrent)
        return;
    mCurrent = n;
    Apply();
}

void Cursors::SetCursorImage(int slot, Sexy::Image* img) {
    if (slot < 0 || slot >= kSlots)
        return;
    Slot& s = mSlots[slot];
    if (s.cursor) {
        if (mShown == s.cursor) {
            SDL_SetCursor(SDL_GetDefaultCursor());
            mShown = nullptr;
        }
        SDL_FreeCursor(s.cursor);
        s.cursor = nullptr;
    }
    s.pixels.clear();
    s.width = s.height = 0;
    if (img && img->GetWidth() > 0 && img->GetHeight() > 0) {
        const uint32_t* bits = img->GetBits();
        s.width = img->GetWidth();
        s.height = img->GetHeight();
        s.pixels.assign(bits, bits + static_cast<size_t>(s.width) * s.height);
        if (VideoReady())
            CustomCursor(slot);  // convert now, while the image is certainly alive
    }
    Apply();
}

bool Cursors::HasCursorImage(int slot) const {
    return slot >= 0 && slot < kSlots && !mSlots[slot].pixels.empty();
}

void Cursors::EnableCustomCursors(bool enabled) {
    if (enabled == mCustomEnabled)
        return;
    mCustomEnabled = enabled;
    Apply();
}

SDL_Cursor* Cursors::CustomCursor(int slot) {
    Slot& s = mSlots[slot];
    if (s.cursor || s.pixels.empty())
        return s.cursor;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(s.pixels.data(), s.width, s.height, 32,
                                                              s.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    const bool centred = slot == kDrag || slot == kText;
    s.cursor = SDL_CreateColorCursor(surface, centred ? s.width / 2 : 0, centred ? s.height / 2 : 0);
    SDL_FreeSurface(surface);
    return s.cursor;
}

SDL_Cursor* Cursors::SystemCursor(int n) {
    static const SDL_SystemCursor kIds[kSlots] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
                                                  SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_IBEAM};
    if (!mSystem[n])
        mSystem[n] = SDL_CreateSystemCursor(kIds[n]);
    return mSystem[n];
}

void Cursors::Apply() {
    if (!VideoReady())
        return;
    if (mCurrent == kNone) {
        if (!mHidden)
            SDL_ShowCursor(SDL_DISABLE);
        mHidden = true;
        return;
    }
    SDL_Cursor* cursor = mCustomEnabled ? CustomCursor(mCurrent) : nullptr;
    if (!cursor)
        cursor = SystemCursor(mCurrent);
    if (cursor && cursor != mShown) {
        SDL_SetCursor(cursor);
        mShown = cursor;
    }
    if (mHidden)
        SDL_ShowCursor(SDL_ENABLE);
    mHidden = false;
}

void Cursors::ReleaseSystemResources() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        // SDL keeps using the cursor it shows; give it back its default first.
        if (mShown)
            SDL_SetCursor(SDL_GetDefaultCursor());
        for (Slot& s : mSlots)
            if (s.cursor)
                SDL_FreeCursor(s.cursor);
        for (SDL_Cursor*& c : mSystem)
            if (c)
                SDL_FreeCursor(c);
    }
    for (Slot& s : mSlots)
        s.cursor = nullptr;
    for (SDL_Cursor*& c : mSystem)
        c = nullptr;
    mShown = nullptr;
    mHidden = false;
}

}  // namespace platform
