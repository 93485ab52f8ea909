#pragma once
#include <SDL.h>

#include <functional>

namespace Sexy {
class WidgetManager;
}

namespace platform {

// Turns SDL keyboard, text, mouse and wheel events into widget-manager calls.
// Window events (focus, close) are the application's.
class InputTranslator {
public:
    explicit InputTranslator(Sexy::WidgetManager* manager);

    // Mouse coordinates arrive already in 800x600 logical space (the presenter
    // sets SDL's logical size). Returns true when the event was consumed.
    bool HandleEvent(const SDL_Event& e);

    // The Win32 virtual-key code of an SDL key, or 0 for a key that is not
    // delivered. Letters, digits and punctuation follow the layout's key code
    // when it is ASCII, else the key's position on a US keyboard.
    static int TranslateKey(const SDL_Keysym& key);
    // 0 left, 1 right, 2 middle; -1 for any other SDL button.
    static int TranslateButton(Uint8 sdlButton);

    std::function<void()> onToggleFullscreen;  // Alt+Enter
    std::function<void()> onQuit;              // Alt+F4

private:
    bool HandleKey(const SDL_KeyboardEvent& e);
    bool HandleText(const SDL_TextInputEvent& e);
    bool HandleWheel(const SDL_MouseWheelEvent& e);
    void UpdateCapture();

    Sexy::WidgetManager* mManager;
    // Fine wheel motion not yet worth a whole notch.
    double mWheelRemainder = 0;
    // Keys whose down was taken by a shortcut, so their up is not delivered either.
    bool mSwallowed[256] = {};
    bool mCapturing = false;
};

}  // namespace platform
