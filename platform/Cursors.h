#pragma once
#include <cstdint>
#include <vector>

struct SDL_Cursor;

namespace Sexy {
class Image;
}

namespace platform {

// The mouse cursors: 0 normal, 1 hand, 2 drag, 3 text (each may have a custom
// image) and 11 none. A custom image shows when custom cursors are enabled and
// that slot has one; otherwise the system cursor of the number shows. Headless
// runs only record the number.
class Cursors {
public:
    enum { kNormal = 0, kHand = 1, kDrag = 2, kText = 3, kNone = 11, kSlots = 4 };

    Cursors();
    ~Cursors();
    Cursors(const Cursors&) = delete;
    Cursors& operator=(const Cursors&) = delete;

    // Any number other than 0-3 and 11 acts as 0 (and is recorded as 0).
    void SetCursor(int n);
    int GetCursor() const { return mCurrent; }

    // Copies the pixels at once, so freeing the image (its resource group)
    // later cannot leave a dangling cursor. A null or empty image clears the
    // slot. Hot spots: top left for slots 0 and 1, centre for 2 and 3.
    void SetCursorImage(int slot, Sexy::Image* img);
    bool HasCursorImage(int slot) const;

    void EnableCustomCursors(bool enabled);
    bool CustomCursorsEnabled() const { return mCustomEnabled; }

    // Shows the cursor that the current number, the slots and the switch ask
    // for. Needs SDL video; does nothing headless or before video is up.
    void Apply();
    // Drops every SDL cursor (before SDL shuts down); the pixels stay.
    void ReleaseSystemResources();

    static int Normalise(int n);

private:
    struct Slot {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        SDL_Cursor* cursor = nullptr;
    };

    SDL_Cursor* SystemCursor(int n);
    SDL_Cursor* CustomCursor(int slot);

    int mCurrent = kNormal;
    bool mCustomEnabled = false;
    Slot mSlots[kSlots];
    SDL_Cursor* mSystem[kSlots] = {};
    SDL_Cursor* mShown = nullptr;
    bool mHidden = false;
};

}  // namespace platform
