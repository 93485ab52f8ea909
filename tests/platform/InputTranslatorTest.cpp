#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "RecordingWidget.h"
#include "platform/InputTranslator.h"
#include "platform/KeyCodes.h"
#include "platform/WidgetManager.h"

using platform::InputTranslator;
using Sexy::WidgetManager;
using testing_support::RecordingWidget;
using Log = std::vector<std::string>;

namespace {

SDL_Keysym Key(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.sym = sym;
    k.scancode = sc;
    k.mod = mod;
    return k;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = KMOD_NONE,
                   bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym = Key(sym, sc, mod);
    return e;
}

SDL_Event TextEvent(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Wheel(float preciseY, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = preciseY;
    e.wheel.y = static_cast<Sint32>(preciseY);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// A focused recording widget at (100, 50) on a manager, fed by a translator.
class InputTranslatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }

    InputTranslatorTest() {
        manager.AddWidget(&widget);
        manager.SetFocus(&widget);
        log.clear();
    }

    Log log;
    WidgetManager manager;
    RecordingWidget widget{"W", &log, 100, 50, 600, 500};
    InputTranslator translator{&manager};
};

struct KeyCase {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    int code;
};

TEST(InputTranslatorKeys, MapsTheKeyTable) {
    const KeyCase cases[] = {
        {"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08},
        {"tab", SDLK_TAB, SDL_SCANCODE_TAB, 0x09},
        {"enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D},
        {"keypad enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
        {"left shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
        {"right shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
        {"left ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
        {"right ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
        {"left alt", SDLK_LALT, SDL_SCANCODE_LALT, 18},
        {"right alt", SDLK_RALT, SDL_SCANCODE_RALT, 18},
        {"pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0x13},
        {"caps lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0x14},
        {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
        {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {"page up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0x21},
        {"page down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22},
        {"end", SDLK_END, SDL_SCANCODE_END, 0x23},
        {"home", SDLK_HOME, SDL_SCANCODE_HOME, 0x24},
        {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
        {"up", SDLK_UP, SDL_SCANCODE_UP, 0x26},
        {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0x27},
        {"down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
        {"insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0x2D},
        {"delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
        {"0", SDLK_0, SDL_SCANCODE_0, 0x30},
        {"9", SDLK_9, SDL_SCANCODE_9, 0x39},
        {"a", SDLK_a, SDL_SCANCODE_A, 0x41},
        {"z", SDLK_z, SDL_SCANCODE_Z, 0x5A},
        {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
        {"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},
        {"keypad *", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0x6A},
        {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
        {"keypad -", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0x6D},
        {"keypad .", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0x6E},
        {"keypad /", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0x6F},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {"F3", SDLK_F3, SDL_SCANCODE_F3, 114},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {"num lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
        {"scroll lock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0x91},
        {";", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
        {"=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0xBB},
        {",", SDLK_COMMA, SDL_SCANCODE_COMMA, 0xBC},
        {"-", SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
        {".", SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0xBE},
        {"/", SDLK_SLASH, SDL_SCANCODE_SLASH, 0xBF},
        {"`", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0xC0},
        {"[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0xDB},
        {"\\", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0xDC},
        {"]", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0xDD},
        {"'", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
        // A Cyrillic layout: the key codes are the letters' code points, the
        // virtual keys those of the same places on a US keyboard.
        {"Cyrillic ef on A", 0x444, SDL_SCANCODE_A, 0x41},
        {"Cyrillic ya on Z", 0x44F, SDL_SCANCODE_Z, 0x5A},
        {"Cyrillic zhe on ;", 0x436, SDL_SCANCODE_SEMICOLON, 0xBA},
        {"Cyrillic yo on `", 0x451, SDL_SCANCODE_GRAVE, 0xC0},
        // An ASCII layout code wins over the place (French: A where US has Q).
        {"AZERTY a", SDLK_a, SDL_SCANCODE_Q, 0x41},
        {"AZERTY & on 1", SDLK_AMPERSAND, SDL_SCANCODE_1, 0x31},
        // Keys outside the table are not delivered.
        {"F13", SDLK_F13, SDL_SCANCODE_F13, 0},
        {"print screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0},
        {"left GUI", SDLK_LGUI, SDL_SCANCODE_LGUI, 0},
        {"keypad =", SDLK_KP_EQUALS, SDL_SCANCODE_KP_EQUALS, 0},
        {"menu", SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0},
        {"unknown", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
        {"out-of-range scancode", 0x10000, static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 10), 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(InputTranslator::TranslateKey(Key(c.sym, c.scancode)), c.code) << c.what;
}

TEST_F(InputTranslatorTest, KeysReachTheFocusedWidgetAndTheKeyTable) {
    EXPECT_TRUE(translator.HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT)));
    EXPECT_TRUE(manager.mKeyDown[16]);
    EXPECT_TRUE(translator.HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_SHIFT)));
    // Held keys repeat as downs.
    EXPECT_TRUE(translator.HandleEvent(
        KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_SHIFT, true)));
    EXPECT_TRUE(translator.HandleEvent(KeyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A)));
    EXPECT_TRUE(translator.HandleEvent(KeyEvent(SDL_KEYUP, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT)));
    EXPECT_FALSE(manager.mKeyDown[16]);
    // Not in the table: not consumed, nothing delivered.
    EXPECT_FALSE(translator.HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_LGUI, SDL_SCANCODE_LGUI)));
    EXPECT_EQ(log, (Log{"W:keydown 16", "W:keydown 65", "W:keydown 65", "W:keyup 65",
                        "W:keyup 16"}));
}

TEST_F(InputTranslatorTest, AltEnterAndAltF4AreShortcutsNotKeys) {
    int toggles = 0, quits = 0;
    translator.onToggleFullscreen = [&] { ++toggles; };
    translator.onQuit = [&] { ++quits; };
    const Uint16 alt = KMOD_LALT;
    translator.HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, alt));
    EXPECT_TRUE(translator.HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, alt)));
    EXPECT_TRUE(translator.HandleEvent(
        KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, alt, true)));
    // Alt is let go first: the Enter release still belongs to the shortcut.
    translator.HandleEvent(KeyEvent(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT));
    EXPECT_TRUE(translator.HandleEvent(KeyEvent(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN)));
    EXPECT_EQ(toggles, 1);
    translator.HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_RALT));
    translator.HandleEvent(KeyEvent(SDL_KEYUP, SDLK_F4, SDL_SCANCODE_F4, KMOD_RALT));
    EXPECT_EQ(quits, 1);
    // Without Alt they are ordinary keys.
    translator.HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN));
    translator.HandleEvent(KeyEvent(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN));
    translator.HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(log, (Log{"W:keydown 18", "W:keyup 18", "W:keydown 13", "W:keyup 13",
                        "W:keydown 115"}));
    // No handler set: still taken, nothing breaks.
    InputTranslator bare(&manager);
    EXPECT_TRUE(bare.HandleEvent(KeyEvent(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT)));
}

TEST_F(InputTranslatorTest, TextBecomesOneCodePageBytePerCharacter) {
    struct Case {
        const char* utf8;
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {"a", {'a'}},
        {"ж", {0xE6}},
        {"€", {0x88}},
        {"😀", {}},
        {"Жa😀ё", {0xC6, 'a', 0xB8}},
        // Control characters arrive only as keys.
        {"\b\r\t\x1B\x7F", {}},
        // A broken sequence is dropped, the rest kept.
        {"x\xC3y", {'x', 'y'}},
        // Bytes F8 to FF start no character at all.
        {"x\xFA\x90\x90y\xFF", {'x', 'y'}},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_TRUE(translator.HandleEvent(TextEvent(c.utf8)));
        Log expected;
        for (int b : c.bytes) expected.push_back("W:char " + std::to_string(b));
        EXPECT_EQ(log, expected) << c.utf8;
    }
}

TEST_F(InputTranslatorTest, TextFillingTheWholeBufferIsReadSafely) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::memset(e.text.text, 'q', sizeof e.text.text);  // no terminator
    translator.HandleEvent(e);
    EXPECT_EQ(log.size(), sizeof e.text.text);
}

TEST_F(InputTranslatorTest, LeftDragGivesOnlyDrags) {
    translator.HandleEvent(Motion(150, 100));
    translator.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 100));
    EXPECT_TRUE(manager.IsButtonDown(0));
    translator.HandleEvent(Motion(160, 110));
    translator.HandleEvent(Motion(170, 120));
    EXPECT_EQ(manager.mLastMouseX, 170);
    EXPECT_EQ(manager.mLastMouseY, 120);
    EXPECT_EQ(log, (Log{"W:enter", "W:move 50 50", "W:down 50 50 0 1", "W:drag 60 60",
                        "W:drag 70 70"}));
}

TEST_F(InputTranslatorTest, ReleaseOutsideTheWindowReachesThePressedWidget) {
    translator.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 100));
    translator.HandleEvent(Motion(-40, 700));
    EXPECT_TRUE(translator.HandleEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, -40, 700)));
    EXPECT_FALSE(manager.IsButtonDown(0));
    EXPECT_EQ(log, (Log{"W:enter", "W:down 50 50 0 1", "W:drag -140 650", "W:up -140 650 0 1",
                        "W:leave"}));
}

TEST_F(InputTranslatorTest, RightDoubleClickGivesButtonOneWithTwoClicks) {
    translator.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 200, 200, 1));
    translator.HandleEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 200, 200, 1));
    translator.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 200, 200, 2));
    translator.HandleEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 200, 200, 2));
    EXPECT_EQ(log, (Log{"W:enter", "W:down 100 150 1 1", "W:up 100 150 1 1",
                        "W:down 100 150 1 2", "W:up 100 150 1 2"}));
}

TEST_F(InputTranslatorTest, FocusLossWithMiddleHeldGivesExactlyOneRelease) {
    translator.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 300, 300));
    translator.HandleEvent(Motion(310, 320));
    manager.LostFocus();
    // The system's own release arrives later and is not a second one.
    translator.HandleEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 310, 320));
    translator.HandleEvent(Motion(311, 320));
    EXPECT_EQ(log, (Log{"W:enter", "W:down 200 250 2 1", "W:drag 210 270", "W:up 210 270 2 1",
                        "W:move 211 270"}));
}

TEST_F(InputTranslatorTest, OtherButtonsAndEventsAreNotConsumed) {
    EXPECT_FALSE(translator.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 150, 100)));
    EXPECT_FALSE(translator.HandleEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 150, 100)));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(translator.HandleEvent(quit));
    EXPECT_FALSE(manager.IsAnyButtonDown());
    EXPECT_TRUE(log.empty());
    InputTranslator detached(nullptr);
    EXPECT_FALSE(detached.HandleEvent(Motion(1, 1)));
}

TEST_F(InputTranslatorTest, WheelGivesWholeNotchesAndKeepsTheRest) {
    struct Case {
        const char* what;
        std::vector<float> deltas;
        bool flipped;
        Log expected;
    };
    const Case cases[] = {
        {"three fifths of 0.4", {0.4f, 0.4f, 0.4f}, false, {"W:wheel 1"}},
        {"ten tenths", {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, false,
         {"W:wheel 1"}},
        {"whole notches", {1, 3, -2}, false, {"W:wheel 1", "W:wheel 3", "W:wheel -2"}},
        {"remainder carried", {2.5f, 0.5f}, false, {"W:wheel 2", "W:wheel 1"}},
        {"toward the user", {-0.6f, -0.6f, -0.6f}, false, {"W:wheel -1"}},
        {"back and forth cancels", {0.7f, -0.7f, 0.7f, -0.7f}, false, {}},
        {"flipped turned back", {1, -2}, true, {"W:wheel -1", "W:wheel 2"}},
    };
    for (const Case& c : cases) {
        InputTranslator fresh(&manager);
        log.clear();
        for (float d : c.deltas) EXPECT_TRUE(fresh.HandleEvent(Wheel(d, c.flipped)));
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST_F(InputTranslatorTest, WheelEventWithoutPreciseDeltaUsesTheWholeOne) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    translator.HandleEvent(e);
    EXPECT_EQ(log, (Log{"W:wheel 2"}));
}

TEST_F(InputTranslatorTest, EventsThroughTheSdlQueue) {
    SDL_Event drain;
    while (SDL_PollEvent(&drain)) {
    }
    SDL_Event in[] = {KeyEvent(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE), TextEvent("ж"),
                      Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 110, 60)};
    for (SDL_Event& e : in) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    SDL_Event e;
    while (SDL_PollEvent(&e)) translator.HandleEvent(e);
    EXPECT_EQ(log, (Log{"W:keydown 32", "W:char 230", "W:enter", "W:down 10 10 0 1"}));
}

}  // namespace
