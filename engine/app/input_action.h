// The bits of the per-frame input word and the keyboard actions bound in [keyboard] of the
// settings file, with their default key codes.
#pragma once

#include <cstdint>

enum InputAction : uint32_t {
  INPUT_MOUSE0 = 0x1,
  INPUT_MOUSE1 = 0x2,
  INPUT_MOUSE2 = 0x4,
  INPUT_MOUSE3 = 0x8,
  INPUT_WHEEL_UP = 0x10,
  INPUT_WHEEL_DOWN = 0x20,
  INPUT_MOVE_RIGHT = 0x100,
  INPUT_MOVE_LEFT = 0x200,
  INPUT_MOVE_DOWN = 0x400,
  INPUT_MOVE_UP = 0x800,
  INPUT_OK = 0x1000,
  INPUT_CANCEL = 0x2000,
  INPUT_UP = 0x10000,
  INPUT_DOWN = 0x20000,
  INPUT_LEFT = 0x40000,
  INPUT_RIGHT = 0x80000,
  INPUT_MESHIDE = 0x100000,
  INPUT_MENU = 0x200000,
  INPUT_CONFIG = 0x400000,
  INPUT_BKLOG = 0x800000,
  INPUT_MESPG = 0x1000000,
  INPUT_SKIP = 0x2000000,
  INPUT_AUTO = 0x4000000,
  INPUT_MODE = 0x10000000,
  INPUT_QSAVE = 0x20000000,
  INPUT_QLOAD = 0x40000000,
  INPUT_BOSS = 0x80000000,
};

struct KeyAction {
  const char* key;  // name in [keyboard]
  uint32_t bit;
  uint8_t default_code;
};

inline constexpr int kKeyActionCount = 17;

// In binding order; the order is that of the key codes kept by the application object.
inline constexpr KeyAction kKeyActions[kKeyActionCount] = {
    {"ok", INPUT_OK, 28},            // Enter
    {"cancel", INPUT_CANCEL, 1},     // Esc
    {"up", INPUT_UP, 200},           // cursor up
    {"down", INPUT_DOWN, 208},       // cursor down
    {"left", INPUT_LEFT, 203},       // cursor left
    {"right", INPUT_RIGHT, 205},     // cursor right
    {"mespg", INPUT_MESPG, 28},      // Enter
    {"meshide", INPUT_MESHIDE, 57},  // Space
    {"menu", INPUT_MENU, 1},         // Esc
    {"config", INPUT_CONFIG, 67},    // F9
    {"bklog", INPUT_BKLOG, 15},      // Tab
    {"skip", INPUT_SKIP, 29},        // left Ctrl
    {"auto", INPUT_AUTO, 14},        // Backspace
    {"mode", INPUT_MODE, 59},        // F1
    {"qsave", INPUT_QSAVE, 61},      // F3
    {"qload", INPUT_QLOAD, 62},      // F4
    {"boss", INPUT_BOSS, 63},        // F5
};

// Keys that stand for each other: a binding to either key of a pair is served by both.
struct KeyPair {
  uint8_t first;
  uint8_t second;
};
inline constexpr KeyPair kKeyPairs[] = {
    {28, 156},  // Enter, keypad Enter
    {29, 157},  // left and right Ctrl
    {42, 54},   // left and right Shift
    {56, 184},  // left and right Alt
};
