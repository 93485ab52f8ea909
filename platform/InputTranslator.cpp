#include "platform/InputTranslator.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/CodePage.h"
#include "platform/KeyCodes.h"
#include "platform/WidgetManager.h"

namespace platform {

using namespace Sexy;

namespace {

// Keys that do not depend on the layout, and the ASCII characters a layout
// puts on keys.
int FromKeycode(SDL_Keycode sym) {
    if (sym >= 'a' && sym <= 'z')
        return sym - 'a' + 'A';
    if (sym >= '0' && sym <= '9')
        return sym;
    switch (sym) {
        case SDLK_BACKSPACE: return KEYCODE_BACK;
        case SDLK_TAB: return KEYCODE_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KEYCODE_RETURN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return KEYCODE_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return KEYCODE_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return KEYCODE_MENU;
        case SDLK_PAUSE: return KEYCODE_PAUSE;
        case SDLK_CAPSLOCK: return KEYCODE_CAPITAL;
        case SDLK_ESCAPE: return KEYCODE_ESCAPE;
        case SDLK_SPACE: return KEYCODE_SPACE;
        case SDLK_PAGEUP: return KEYCODE_PRIOR;
        case SDLK_PAGEDOWN: return KEYCODE_NEXT;
        case SDLK_END: return KEYCODE_END;
        case SDLK_HOME: return KEYCODE_HOME;
        case SDLK_LEFT: return KEYCODE_LEFT;
        case SDLK_UP: return KEYCODE_UP;
        case SDLK_RIGHT: return KEYCODE_RIGHT;
        case SDLK_DOWN: return KEYCODE_DOWN;
        case SDLK_INSERT: return KEYCODE_INSERT;
        case SDLK_DELETE: return KEYCODE_DELETE;
        case SDLK_KP_0: return KEYCODE_NUMPAD0;
        case SDLK_KP_1: return KEYCODE_NUMPAD1;
        case SDLK_KP_2: return KEYCODE_NUMPAD2;
        case SDLK_KP_3: return KEYCODE_NUMPAD3;
        case SDLK_KP_4: return KEYCODE_NUMPAD4;
        case SDLK_KP_5: return KEYCODE_NUMPAD5;
        case SDLK_KP_6: return KEYCODE_NUMPAD6;
        case SDLK_KP_7: return KEYCODE_NUMPAD7;
        case SDLK_KP_8: return KEYCODE_NUMPAD8;
        case SDLK_KP_9: return KEYCODE_NUMPAD9;
        case SDLK_KP_MULTIPLY: return KEYCODE_MULTIPLY;
        case SDLK_KP_PLUS: return KEYCODE_ADD;
        case SDLK_KP_MINUS: return KEYCODE_SUBTRACT;
        case SDLK_KP_PERIOD: return KEYCODE_DECIMAL;
        case SDLK_KP_DIVIDE: return KEYCODE_DIVIDE;
        case SDLK_F1: return KEYCODE_F1;
        case SDLK_F2: return KEYCODE_F2;
        case SDLK_F3: return KEYCODE_F3;
        case SDLK_F4: return KEYCODE_F4;
        case SDLK_F5: return KEYCODE_F5;
        case SDLK_F6: return KEYCODE_F6;
        case SDLK_F7: return KEYCODE_F7;
        case SDLK_F8: return KEYCODE_F8;
        case SDLK_F9: return KEYCODE_F9;
        case SDLK_F10: return KEYCODE_F10;
        case SDLK_F11: return KEYCODE_F11;
        case SDLK_F12: return KEYCODE_F12;
        case SDLK_NUMLOCKCLEAR: return KEYCODE_NUMLOCK;
        case SDLK_SCROLLLOCK: return KEYCODE_SCROLL;
        case ';': return KEYCODE_SEMICOLON;
        case '=':
        case '+': return KEYCODE_EQUALS;
        case ',': return KEYCODE_COMMA;
        case '-': return KEYCODE_MINUS;
        case '.': return KEYCODE_PERIOD;
        case '/': return KEYCODE_SLASH;
        case '`': return KEYCODE_BACKQUOTE;
        case '[': return KEYCODE_LEFTBRACKET;
        case '\\': return KEYCODE_BACKSLASH;
        case ']': return KEYCODE_RIGHTBRACKET;
        case '\'': return KEYCODE_QUOTE;
        default: return 0;
    }
}

// The character keys by their place on a US keyboard, for layouts (Cyrillic
// among them) whose key codes are not ASCII: Windows gives these places the
// same virtual keys.
int FromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return '1' + (sc - SDL_SCANCODE_1);
    switch (sc) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_SEMICOLON: return KEYCODE_SEMICOLON;
        case SDL_SCANCODE_EQUALS: return KEYCODE_EQUALS;
        case SDL_SCANCODE_COMMA: return KEYCODE_COMMA;
        case SDL_SCANCODE_MINUS: return KEYCODE_MINUS;
        case SDL_SCANCODE_PERIOD: return KEYCODE_PERIOD;
        case SDL_SCANCODE_SLASH: return KEYCODE_SLASH;
        case SDL_SCANCODE_GRAVE: return KEYCODE_BACKQUOTE;
        case SDL_SCANCODE_LEFTBRACKET: return KEYCODE_LEFTBRACKET;
        case SDL_SCANCODE_BACKSLASH: return KEYCODE_BACKSLASH;
        case SDL_SCANCODE_RIGHTBRACKET: return KEYCODE_RIGHTBRACKET;
        case SDL_SCANCODE_APOSTROPHE: return KEYCODE_QUOTE;
        case SDL_SCANCODE_BACKSPACE: return KEYCODE_BACK;
        case SDL_SCANCODE_TAB: return KEYCODE_TAB;
        case SDL_SCANCODE_RETURN: return KEYCODE_RETURN;
        case SDL_SCANCODE_ESCAPE: return KEYCODE_ESCAPE;
        case SDL_SCANCODE_SPACE: return KEYCODE_SPACE;
        case SDL_SCANCODE_DELETE: return KEYCODE_DELETE;
        default:
            // The other keys' codes are their scancodes with a flag.
            return sc > SDL_SCANCODE_UNKNOWN && sc < SDL_NUM_SCANCODES
                       ? FromKeycode(SDL_SCANCODE_TO_KEYCODE(sc))
                       : 0;
    }
}

// Precise wheel motion arrives in fractions; this much short of a whole notch
// still counts as one (0.1 added ten times is a little under 1).
constexpr double kWheelSlack = 1e-3;
// Keeps a runaway delta inside int.
constexpr double kWheelLimit = 1e6;

}  // namespace

InputTranslator::InputTranslator(WidgetManager* manager) : mManager(manager) {}

int InputTranslator::TranslateKey(const SDL_Keysym& key) {
    if (int code = FromKeycode(key.sym))
        return code;
    return FromScancode(key.scancode);
}

int InputTranslator::TranslateButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

bool InputTranslator::HandleEvent(const SDL_Event& e) {
    if (!mManager)
        return false;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: return HandleKey(e.key);
        case SDL_TEXTINPUT: return HandleText(e.text);
        case SDL_MOUSEMOTION:
            mManager->MouseMove(e.motion.x, e.motion.y);
            UpdateCapture();
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int btn = TranslateButton(e.button.button);
            if (btn < 0)
                return false;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                mManager->MouseDown(e.button.x, e.button.y, btn, e.button.clicks);
            else
                mManager->MouseUp(e.button.x, e.button.y, btn, e.button.clicks);
            UpdateCapture();
            return true;
        }
        case SDL_MOUSEWHEEL: return HandleWheel(e.wheel);
        default: return false;
    }
}

bool InputTranslator::HandleKey(const SDL_KeyboardEvent& e) {
    int code = TranslateKey(e.keysym);
    if (code <= 0 || code > 255)
        return false;
    bool down = e.type == SDL_KEYDOWN;
    if (down && (e.keysym.mod & KMOD_ALT) && (code == KEYCODE_RETURN || code == KEYCODE_F4)) {
        mSwallowed[code] = true;
        // Holding the keys must not toggle the screen mode over and over.
        if (!e.repeat) {
            const std::function<void()>& action = code == KEYCODE_RETURN ? onToggleFullscreen : onQuit;
            if (action)
                action();
        }
        return true;
    }
    if (!down && mSwallowed[code]) {
        mSwallowed[code] = false;
        return true;
    }
    if (down)
        mManager->KeyDown(code);
    else
        mManager->KeyUp(code);
    return true;
}

bool InputTranslator::HandleText(const SDL_TextInputEvent& e) {
    const std::string text(e.text, strnlen(e.text, sizeof e.text));
    size_t pos = 0;
    while (pos < text.size()) {
        uint32_t cp = CodePage::DecodeUtf8(text, pos);
        // Control characters come as keys (Backspace, Enter, Tab, Escape).
        if (cp < 0x20 || cp == 0x7F)
            continue;
        int byte = CodePage::FromUnicode(cp);
        if (byte < 0)
            continue;
        mManager->KeyChar(static_cast<char>(byte));
    }
    return true;
}

bool InputTranslator::HandleWheel(const SDL_MouseWheelEvent& e) {
    // Backends without fine motion, and hand-made events, fill only y.
    double dy = e.preciseY != 0.0f ? e.preciseY : e.y;
    if (!std::isfinite(dy))
        return true;
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED)
        dy = -dy;
    mWheelRemainder = std::fmax(-kWheelLimit, std::fmin(kWheelLimit, mWheelRemainder + dy));
    double whole = std::trunc(mWheelRemainder + (mWheelRemainder > 0 ? kWheelSlack : -kWheelSlack));
    if (whole == 0.0)
        return true;
    mWheelRemainder -= whole;
    mManager->MouseWheel(static_cast<int>(whole));
    return true;
}

void InputTranslator::UpdateCapture() {
    // Keeps the release coming while a button is held outside the window.
    bool want = mManager->IsAnyButtonDown();
    if (want == mCapturing)
        return;
    mCapturing = want;
    SDL_CaptureMouse(want ? SDL_TRUE : SDL_FALSE);
}

}  // namespace platform
