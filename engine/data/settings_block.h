// SettingsBlock: the player's settings, stored as they lie in memory at the start of "system.dat".
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the save files are little-endian images");

struct SettingsBlock {
  int32_t size;  // 396
  uint8_t music_muted;
  uint8_t voices_muted;
  uint8_t effects_muted;
  uint8_t reserved_7;
  int32_t master_volume;  // 0..100
  int32_t music_volume;
  int32_t voice_volume;
  int32_t effect_volume;
  uint8_t voice_stops_on_page;
  uint8_t voice_off[50];  // by voice-setting index, 0..11 used
  uint8_t reserved_75;
  int32_t character_voice_volume[50];  // by voice-setting index, 0..11 used
  uint8_t reserved_276;
  uint8_t skip_unread;
  uint8_t read_text_coloured;
  uint8_t speaker_colours;
  uint8_t effects_off;
  uint8_t effects_cut_while_skipping;
  uint8_t quick_save_unasked;
  uint8_t antialiased_fonts;
  uint8_t calendar_shown;
  uint8_t calendar_left;
  uint8_t music_caption_shown;
  uint8_t modes_survive_choice;
  uint8_t stretched_window;
  uint8_t reserved_289[3];
  int32_t screen_mode;     // 0 window, 1 full screen, 2 stretched window
  int32_t text_speed;      // frames per character, 0 whole page at once
  int32_t auto_wait;       // frames
  int32_t window_opacity;  // per cent
  int32_t reserved_308;
  int32_t right_click_function;  // 0..7
  char computer_name[16];
  char user_name[16];
  char font_face[32];
  int32_t save_load_page;    // 0..9
  int32_t play_time;         // seconds
  int32_t quick_save_index;  // 0..9, -1 none
  int32_t last_saved_slot;   // 0..99, -1 none
};

inline constexpr int32_t kSettingsBlockSize = 396;
static_assert(sizeof(SettingsBlock) == kSettingsBlockSize);
static_assert(offsetof(SettingsBlock, master_volume) == 8);
static_assert(offsetof(SettingsBlock, voice_stops_on_page) == 24);
static_assert(offsetof(SettingsBlock, voice_off) == 25);
static_assert(offsetof(SettingsBlock, character_voice_volume) == 76);
static_assert(offsetof(SettingsBlock, reserved_276) == 276);
static_assert(offsetof(SettingsBlock, stretched_window) == 288);
static_assert(offsetof(SettingsBlock, screen_mode) == 292);
static_assert(offsetof(SettingsBlock, text_speed) == 296);
static_assert(offsetof(SettingsBlock, right_click_function) == 312);
static_assert(offsetof(SettingsBlock, computer_name) == 316);
static_assert(offsetof(SettingsBlock, user_name) == 332);
static_assert(offsetof(SettingsBlock, font_face) == 348);
static_assert(offsetof(SettingsBlock, save_load_page) == 380);
static_assert(offsetof(SettingsBlock, play_time) == 384);
static_assert(offsetof(SettingsBlock, quick_save_index) == 388);
static_assert(offsetof(SettingsBlock, last_saved_slot) == 392);

// Ranges the engine relies on when it uses a setting (volume tables, text typing, slot numbers).
inline constexpr int32_t kMaxVolume = 100;
inline constexpr int32_t kMaxTextSpeed = 30;
inline constexpr int32_t kMaxAutoWait = 300;
inline constexpr int32_t kSaveLoadPages = 10;
inline constexpr int32_t kQuickSaveCount = 10;
// Quick saves rotate over the kQuickSaveCount slots from this one.
inline constexpr int32_t kQuickSaveFirstSlot = 90;
inline constexpr int32_t kSaveSlotCount = 100;

// Zeroes the block, then sets every default; the names are the computer's and the user's.
void SetDefaultSettingsBlock(SettingsBlock* settings, const char* computer_name, const char* user_name);

// Brings every field read from a file into the range its users rely on (out-of-range values take
// their default) and terminates the texts. The size field becomes 396.
void ClampSettingsBlock(SettingsBlock* settings);
