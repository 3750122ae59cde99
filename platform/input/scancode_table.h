// The translation from SDL scancodes (physical key positions) to the 8-bit key codes of the
// keyboard state. Extended keys carry 0x80 on top of the code of the key they share a position
// with (right Ctrl 0x9D beside left Ctrl 0x1D, cursor up 0xC8 beside keypad 8 0x48).
#pragma once

#include <cstdint>
#include <span>

namespace plat {

// Number of SDL scancodes; valid scancodes are 0 .. kScancodeCount - 1.
inline constexpr int kScancodeCount = 512;

// The key code of a scancode, 0 when the key has none (or the scancode is out of range).
uint8_t KeyCodeForScancode(int scancode);

// The scancodes of real keys that deliberately have no key code (keys the key-code set does not
// name: F16..F24, editing and application keys, the calculator keypad's extra keys, brightness
// and backlight keys, phone keys).
std::span<const int> ScancodesWithoutKeyCode();

// SDL's name of a scancode ("" when SDL names none) and the scancode of a name (0 when unknown).
const char* ScancodeName(int scancode);
int ScancodeFromName(const char* name);

}  // namespace plat
