// The scancode to key code table: every key a keyboard has reaches the keyboard state under its
// code, or is listed as having none.
#include "platform/input/scancode_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

int Scancode(const char* name) {
  int sc = plat::ScancodeFromName(name);
  EXPECT_NE(sc, 0) << "no scancode named " << name;
  return sc;
}

int Code(const char* name) {
  return plat::KeyCodeForScancode(Scancode(name));
}

}  // namespace

// Scancodes are USB keyboard usage numbers; these are the numbers the usage table leaves unassigned
// (SDL names no key there).
bool Unassigned(int sc) {
  return sc <= 3 || (sc >= 165 && sc <= 175) || (sc >= 222 && sc <= 223) || (sc >= 232 && sc <= 256) || sc >= 291;
}

TEST(ScancodeTable, EveryScancodeHasACodeOrIsListedWithout) {
  auto without = plat::ScancodesWithoutKeyCode();
  std::set<int> listed(without.begin(), without.end());
  EXPECT_EQ(listed.size(), without.size()) << "a scancode is listed twice";
  for (int sc = 0; sc < plat::kScancodeCount; ++sc) {
    bool has_code = plat::KeyCodeForScancode(sc) != 0;
    bool is_listed = listed.count(sc) != 0;
    if (Unassigned(sc)) {
      EXPECT_FALSE(has_code || is_listed) << "unassigned scancode " << sc;
      EXPECT_STREQ(plat::ScancodeName(sc), "") << sc;
      continue;
    }
    EXPECT_NE(has_code, is_listed) << "scancode " << sc << " (" << plat::ScancodeName(sc) << ")"
                                   << (has_code ? " has a code and is listed as having none"
                                                : " has no code and is not listed");
  }
  EXPECT_EQ(plat::KeyCodeForScancode(-1), 0);
  EXPECT_EQ(plat::KeyCodeForScancode(plat::kScancodeCount), 0);
}

// Rows of the keyboard run in code order; a swapped or shifted entry breaks a run.
TEST(ScancodeTable, KeyboardRowsRunInCodeOrder) {
  struct Row {
    std::vector<const char*> keys;
    int first;
  };
  const Row rows[] = {
      {{"Escape",   "1",          "2",        "3",        "4",         "5",           "6",        "7",
        "8",        "9",          "0",        "-",        "=",         "Backspace",   "Tab",      "Q",
        "W",        "E",          "R",        "T",        "Y",         "U",           "I",        "O",
        "P",        "[",          "]",        "Return",   "Left Ctrl", "A",           "S",        "D",
        "F",        "G",          "H",        "J",        "K",         "L",           ";",        "'",
        "`",        "Left Shift", "\\",       "Z",        "X",         "C",           "V",        "B",
        "N",        "M",          ",",        ".",        "/",         "Right Shift", "Keypad *", "Left Alt",
        "Space",    "CapsLock",   "F1",       "F2",       "F3",        "F4",          "F5",       "F6",
        "F7",       "F8",         "F9",       "F10",      "Numlock",   "ScrollLock",  "Keypad 7", "Keypad 8",
        "Keypad 9", "Keypad -",   "Keypad 4", "Keypad 5", "Keypad 6",  "Keypad +",    "Keypad 1", "Keypad 2",
        "Keypad 3", "Keypad 0",   "Keypad ."},
       0x01},
      {{"F11", "F12"}, 0x57},
      {{"F13", "F14", "F15"}, 0x64},
      {{"Up", "PageUp"}, 0xC8},
  };
  for (const Row& row : rows) {
    for (size_t i = 0; i < row.keys.size(); ++i) {
      EXPECT_EQ(Code(row.keys[i]), row.first + static_cast<int>(i)) << row.keys[i];
    }
  }
}

// Extended keys carry 0x80 over the key that shares their position.
TEST(ScancodeTable, ExtendedKeysAreTheirTwinWith0x80) {
  const std::pair<const char*, const char*> twins[] = {
      {"Keypad Enter", "Return"}, {"Right Ctrl", "Left Ctrl"}, {"Right Alt", "Left Alt"},   {"Keypad /", "/"},
      {"Up", "Keypad 8"},         {"Down", "Keypad 2"},        {"Left", "Keypad 4"},        {"Right", "Keypad 6"},
      {"Home", "Keypad 7"},       {"End", "Keypad 1"},         {"PageUp", "Keypad 9"},      {"PageDown", "Keypad 3"},
      {"Insert", "Keypad 0"},     {"Delete", "Keypad ."},      {"PrintScreen", "Keypad *"},
  };
  for (const auto& [extended, twin] : twins) {
    EXPECT_EQ(Code(extended), Code(twin) | 0x80) << extended;
  }
  EXPECT_EQ(Code("Right Shift"), 0x36);  // not extended: a key of its own
  EXPECT_EQ(Code("Left GUI"), 0xDB);
  EXPECT_EQ(Code("Right GUI"), 0xDC);
  // By number: the usual menu key (101, "Application") and a rare one (118, "Menu"). The X11 video
  // driver renames key 101 "Menu" for the rest of the process once it has started.
  EXPECT_EQ(plat::KeyCodeForScancode(118), 0);
  EXPECT_EQ(plat::KeyCodeForScancode(101), 0xDD);
  EXPECT_EQ(Code("Pause"), 0xC5);
}

// Keys SDL gives no name; their scancodes are their USB usage numbers.
TEST(ScancodeTable, JapaneseAndIsoKeys) {
  const std::pair<int, int> keys[] = {
      {0x87, 0x73},  // ろ
      {0x88, 0x70},  // カタカナ/ひらがな
      {0x89, 0x7D},  // ¥
      {0x8A, 0x79},  // 変換
      {0x8B, 0x7B},  // 無変換
      {0x8C, 0xB3},  // keypad comma of Japanese keyboards
      {0x92, 0x70},  // カタカナ alone
      {0x93, 0x70},  // ひらがな alone
      {0x94, 0x94},  // 半角/全角 alone
      {0x64, 0x56},  // the ISO key beside left Shift
  };
  for (const auto& [sc, code] : keys) EXPECT_EQ(plat::KeyCodeForScancode(sc), code) << "scancode " << sc;
  EXPECT_EQ(Code("`"), 0x29);        // 半角/全角 on most Japanese keyboards
  EXPECT_EQ(Code("#"), Code("\\"));  // the ISO position of the backslash key
}
