// SDL scancode to key code table. SDL scancodes name physical positions, as the key codes do, so a
// key reads the same code whatever the keyboard layout.
#include "platform/input/scancode_table.h"

#include <SDL.h>

#include <array>

namespace plat {
namespace {

// One entry maps one scancode to its key code. Several scancodes may share a code (RETURN and
// RETURN2 both give 0x1C; INTERNATIONAL2, LANG3 and LANG4 all give 0x70), so a code cannot be
// turned back into a single scancode.
struct ScancodeKey {
  SDL_Scancode scancode;
  // A code of 0 here would read the same as a scancode that is not listed at all, because 0 is the
  // lookup's "no key code" value.
  uint8_t code;
};

// Entry order does not affect lookup, because the fill loop writes each entry at its scancode's
// index. If a scancode were listed twice, the later entry would win. Any scancode not listed reads
// 0.
constexpr ScancodeKey kScancodeKeys[] = {
    // Main block, row by row.
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_RETURN2, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},  // also 半角/全角 on Japanese keyboards
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},  // the same position on ISO keyboards
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},  // the extra key beside left Shift on ISO keyboards

    // Function keys.
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},

    // Keypad.
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_KP_COMMA, 0x7E},  // the keypad's second separator (Brazilian keyboards)
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_KP_EQUALSAS400, 0x8D},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},

    // Japanese keys.
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},  // ろ (\ _)
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},  // カタカナ/ひらがな
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},  // ¥
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},  // 変換
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},  // 無変換
    {SDL_SCANCODE_INTERNATIONAL6, 0xB3},  // keypad comma of Japanese keyboards
    {SDL_SCANCODE_LANG3, 0x70},           // カタカナ as a key of its own
    {SDL_SCANCODE_LANG4, 0x70},           // ひらがな as a key of its own
    {SDL_SCANCODE_LANG5, 0x94},           // 半角/全角 as a key of its own (漢字)

    // Extended keys: 0x80 over the key that shares their position.
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_SYSREQ, 0xB7},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE},
    {SDL_SCANCODE_SLEEP, 0xDF},

    // Media and browser keys.
    {SDL_SCANCODE_AUDIOPREV, 0x90},
    {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_MUTE, 0xA0},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0},
    {SDL_SCANCODE_CALCULATOR, 0xA1},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2},
    {SDL_SCANCODE_AC_SEARCH, 0xE5},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
    {SDL_SCANCODE_AC_REFRESH, 0xE7},
    {SDL_SCANCODE_AC_STOP, 0xE8},
    {SDL_SCANCODE_AC_FORWARD, 0xE9},
    {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB},
    {SDL_SCANCODE_MAIL, 0xEC},
    {SDL_SCANCODE_MEDIASELECT, 0xED},
};

// This list takes no part in lookup; ScancodesWithoutKeyCode hands it out as the keys left without
// a code on purpose. It holds ints rather than SDL_Scancode so the unnamed usages 130..132 can sit
// beside the named ones.
constexpr int kScancodesWithoutKeyCode[] = {
    SDL_SCANCODE_F16,
    SDL_SCANCODE_F17,
    SDL_SCANCODE_F18,
    SDL_SCANCODE_F19,
    SDL_SCANCODE_F20,
    SDL_SCANCODE_F21,
    SDL_SCANCODE_F22,
    SDL_SCANCODE_F23,
    SDL_SCANCODE_F24,
    // Editing and application keys of extended keyboards.
    SDL_SCANCODE_EXECUTE,
    SDL_SCANCODE_HELP,
    SDL_SCANCODE_MENU,
    SDL_SCANCODE_SELECT,
    SDL_SCANCODE_STOP,
    SDL_SCANCODE_AGAIN,
    SDL_SCANCODE_UNDO,
    SDL_SCANCODE_CUT,
    SDL_SCANCODE_COPY,
    SDL_SCANCODE_PASTE,
    SDL_SCANCODE_FIND,
    SDL_SCANCODE_ALTERASE,
    SDL_SCANCODE_CANCEL,
    SDL_SCANCODE_CLEAR,
    SDL_SCANCODE_PRIOR,
    SDL_SCANCODE_SEPARATOR,
    SDL_SCANCODE_OUT,
    SDL_SCANCODE_OPER,
    SDL_SCANCODE_CLEARAGAIN,
    SDL_SCANCODE_CRSEL,
    SDL_SCANCODE_EXSEL,
    SDL_SCANCODE_MODE,
    SDL_SCANCODE_WWW,
    // Locking variants of the lock keys, usage numbers 130..132 that SDL leaves unnamed (their
    // ordinary scancodes have codes).
    130,
    131,
    132,
    // Korean and unassigned language keys.
    SDL_SCANCODE_LANG1,
    SDL_SCANCODE_LANG2,
    SDL_SCANCODE_LANG6,
    SDL_SCANCODE_LANG7,
    SDL_SCANCODE_LANG8,
    SDL_SCANCODE_LANG9,
    SDL_SCANCODE_INTERNATIONAL7,
    SDL_SCANCODE_INTERNATIONAL8,
    SDL_SCANCODE_INTERNATIONAL9,
    // The calculator keypad's extra keys.
    SDL_SCANCODE_KP_00,
    SDL_SCANCODE_KP_000,
    SDL_SCANCODE_THOUSANDSSEPARATOR,
    SDL_SCANCODE_DECIMALSEPARATOR,
    SDL_SCANCODE_CURRENCYUNIT,
    SDL_SCANCODE_CURRENCYSUBUNIT,
    SDL_SCANCODE_KP_LEFTPAREN,
    SDL_SCANCODE_KP_RIGHTPAREN,
    SDL_SCANCODE_KP_LEFTBRACE,
    SDL_SCANCODE_KP_RIGHTBRACE,
    SDL_SCANCODE_KP_TAB,
    SDL_SCANCODE_KP_BACKSPACE,
    SDL_SCANCODE_KP_A,
    SDL_SCANCODE_KP_B,
    SDL_SCANCODE_KP_C,
    SDL_SCANCODE_KP_D,
    SDL_SCANCODE_KP_E,
    SDL_SCANCODE_KP_F,
    SDL_SCANCODE_KP_XOR,
    SDL_SCANCODE_KP_POWER,
    SDL_SCANCODE_KP_PERCENT,
    SDL_SCANCODE_KP_LESS,
    SDL_SCANCODE_KP_GREATER,
    SDL_SCANCODE_KP_AMPERSAND,
    SDL_SCANCODE_KP_DBLAMPERSAND,
    SDL_SCANCODE_KP_VERTICALBAR,
    SDL_SCANCODE_KP_DBLVERTICALBAR,
    SDL_SCANCODE_KP_COLON,
    SDL_SCANCODE_KP_HASH,
    SDL_SCANCODE_KP_SPACE,
    SDL_SCANCODE_KP_AT,
    SDL_SCANCODE_KP_EXCLAM,
    SDL_SCANCODE_KP_MEMSTORE,
    SDL_SCANCODE_KP_MEMRECALL,
    SDL_SCANCODE_KP_MEMCLEAR,
    SDL_SCANCODE_KP_MEMADD,
    SDL_SCANCODE_KP_MEMSUBTRACT,
    SDL_SCANCODE_KP_MEMMULTIPLY,
    SDL_SCANCODE_KP_MEMDIVIDE,
    SDL_SCANCODE_KP_PLUSMINUS,
    SDL_SCANCODE_KP_CLEAR,
    SDL_SCANCODE_KP_CLEARENTRY,
    SDL_SCANCODE_KP_BINARY,
    SDL_SCANCODE_KP_OCTAL,
    SDL_SCANCODE_KP_DECIMAL,
    SDL_SCANCODE_KP_HEXADECIMAL,
    // Laptop, multimedia and phone keys without a code.
    SDL_SCANCODE_BRIGHTNESSDOWN,
    SDL_SCANCODE_BRIGHTNESSUP,
    SDL_SCANCODE_DISPLAYSWITCH,
    SDL_SCANCODE_KBDILLUMTOGGLE,
    SDL_SCANCODE_KBDILLUMDOWN,
    SDL_SCANCODE_KBDILLUMUP,
    SDL_SCANCODE_EJECT,
    SDL_SCANCODE_APP1,
    SDL_SCANCODE_APP2,
    SDL_SCANCODE_AUDIOREWIND,
    SDL_SCANCODE_AUDIOFASTFORWARD,
    SDL_SCANCODE_SOFTLEFT,
    SDL_SCANCODE_SOFTRIGHT,
    SDL_SCANCODE_CALL,
    SDL_SCANCODE_ENDCALL,
};

// The header declares the count without including SDL. This check makes a build against an SDL
// with a different scancode count fail, instead of letting a valid scancode fall outside the
// lookup array or leaving part of it unused.
static_assert(SDL_NUM_SCANCODES == kScancodeCount);

// The lookup array, filled from the table above at compile time.
constexpr std::array<uint8_t, kScancodeCount> kCodeOfScancode = [] {
  // Value-initialised, so every scancode the table does not list holds 0, which KeyCodeForScancode
  // returns as "no key code". The array is built during constant evaluation, so it is ready before
  // any code runs.
  std::array<uint8_t, kScancodeCount> codes{};
  // Each entry's scancode is used directly as the index. Example: {SDL_SCANCODE_UP, 0xC8} stores
  // 0xC8 at UP's index.
  for (const ScancodeKey& k : kScancodeKeys) codes[k.scancode] = k.code;
  return codes;
}();

}  // namespace

// The range check runs before indexing, so a value such as -1 or 512 returns 0 without reading
// outside the array. The result cannot tell an out-of-range scancode from a valid key that has no
// code: both read 0.
uint8_t KeyCodeForScancode(int scancode) {
  return (scancode >= 0 && scancode < kScancodeCount) ? kCodeOfScancode[scancode] : 0;
}

// Returns a span over the static array, so it stays valid for the life of the program. Its size is
// the number of entries in the list.
std::span<const int> ScancodesWithoutKeyCode() {
  return kScancodesWithoutKeyCode;
}

// The bounds are checked before the cast, so an out-of-range value returns "" without reaching
// SDL. Inside the range, SDL's own name is returned.
const char* ScancodeName(int scancode) {
  if (scancode < 0 || scancode >= kScancodeCount) return "";
  return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

// A null name returns 0 without calling SDL. SDL also answers 0 (SDL_SCANCODE_UNKNOWN) for a name
// it does not know, so callers see one failure value.
int ScancodeFromName(const char* name) {
  return name != nullptr ? SDL_GetScancodeFromName(name) : 0;
}

}  // namespace plat
