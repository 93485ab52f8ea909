#pragma once

namespace Sexy {

// Win32 virtual-key numbers, the codes widgets and scripts receive. Only these
// are ever delivered.
enum KeyCode {
    KEYCODE_UNKNOWN = 0x00,

    KEYCODE_BACK = 0x08,
    KEYCODE_TAB = 0x09,
    KEYCODE_RETURN = 0x0D,
    KEYCODE_SHIFT = 0x10,
    KEYCODE_CONTROL = 0x11,
    KEYCODE_MENU = 0x12,  // Alt
    KEYCODE_PAUSE = 0x13,
    KEYCODE_CAPITAL = 0x14,
    KEYCODE_ESCAPE = 0x1B,
    KEYCODE_SPACE = 0x20,
    KEYCODE_PRIOR = 0x21,  // Page Up
    KEYCODE_NEXT = 0x22,   // Page Down
    KEYCODE_END = 0x23,
    KEYCODE_HOME = 0x24,
    KEYCODE_LEFT = 0x25,
    KEYCODE_UP = 0x26,
    KEYCODE_RIGHT = 0x27,
    KEYCODE_DOWN = 0x28,
    KEYCODE_INSERT = 0x2D,
    KEYCODE_DELETE = 0x2E,

    // Digits '0'-'9' and capital letters 'A'-'Z' are their own ASCII codes.
    KEYCODE_ASCIIBEGIN = 0x30,
    KEYCODE_ASCIIEND = 0x5A,

    KEYCODE_NUMPAD0 = 0x60,
    KEYCODE_NUMPAD1 = 0x61,
    KEYCODE_NUMPAD2 = 0x62,
    KEYCODE_NUMPAD3 = 0x63,
    KEYCODE_NUMPAD4 = 0x64,
    KEYCODE_NUMPAD5 = 0x65,
    KEYCODE_NUMPAD6 = 0x66,
    KEYCODE_NUMPAD7 = 0x67,
    KEYCODE_NUMPAD8 = 0x68,
    KEYCODE_NUMPAD9 = 0x69,
    KEYCODE_MULTIPLY = 0x6A,
    KEYCODE_ADD = 0x6B,
    KEYCODE_SUBTRACT = 0x6D,
    KEYCODE_DECIMAL = 0x6E,
    KEYCODE_DIVIDE = 0x6F,

    KEYCODE_F1 = 0x70,
    KEYCODE_F2 = 0x71,
    KEYCODE_F3 = 0x72,
    KEYCODE_F4 = 0x73,
    KEYCODE_F5 = 0x74,
    KEYCODE_F6 = 0x75,
    KEYCODE_F7 = 0x76,
    KEYCODE_F8 = 0x77,
    KEYCODE_F9 = 0x78,
    KEYCODE_F10 = 0x79,
    KEYCODE_F11 = 0x7A,
    KEYCODE_F12 = 0x7B,

    KEYCODE_NUMLOCK = 0x90,
    KEYCODE_SCROLL = 0x91,

    // The punctuation keys, named after their US-layout characters.
    KEYCODE_SEMICOLON = 0xBA,     // ;
    KEYCODE_EQUALS = 0xBB,        // =
    KEYCODE_COMMA = 0xBC,         // ,
    KEYCODE_MINUS = 0xBD,         // -
    KEYCODE_PERIOD = 0xBE,        // .
    KEYCODE_SLASH = 0xBF,         // /
    KEYCODE_BACKQUOTE = 0xC0,     // `
    KEYCODE_LEFTBRACKET = 0xDB,   // [
    KEYCODE_BACKSLASH = 0xDC,     // backslash
    KEYCODE_RIGHTBRACKET = 0xDD,  // ]
    KEYCODE_QUOTE = 0xDE,         // '
};

// The modifier bits that the toolkit's key and mouse handlers receive (their
// mods argument), made from the held keys.
enum KeyModifier {
    KEYMOD_CONTROL = 1,
    KEYMOD_ALT = 2,
    KEYMOD_SHIFT = 4,
};

}  // namespace Sexy
