/*
 * Fills a SettingsBlock with its defaults, and brings a block read from a file back into the
 * ranges its users rely on; the two share the name copying and the default font face.
 */
#include "engine/data/settings_block.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/data/save_texts.h"

namespace {

// Zeroes the whole buffer, then copies at most out_size - 1 bytes, so the text always ends in a
// zero and the rest is zero-filled; a null text leaves it empty.
void CopyName(char* out, size_t out_size, const char* text) {
  std::memset(out, 0, out_size);
  if (text != nullptr) std::strncpy(out, text, out_size - 1);
}

// Unlike std::clamp, an out-of-range value takes the fallback, not the nearest bound: screen_mode
// 5 becomes 0, not 2.
int32_t InRangeOr(int32_t value, int32_t low, int32_t high, int32_t fallback) {
  return value >= low && value <= high ? value : fallback;
}

}  // namespace

void SetDefaultSettingsBlock(SettingsBlock* s, const char* computer_name, const char* user_name) {
  // Every field not set below (the mutes, skip_unread, screen_mode and the reserved bytes) stays
  // 0.
  std::memset(s, 0, sizeof *s);
  s->size = kSettingsBlockSize;
  s->master_volume = 100;
  s->music_volume = 75;
  s->voice_volume = 100;
  s->effect_volume = 100;
  s->voice_stops_on_page = 1;
  std::fill(std::begin(s->character_voice_volume), std::end(s->character_voice_volume), 100);
  s->read_text_coloured = 1;
  s->effects_cut_while_skipping = 1;
  s->antialiased_fonts = 1;
  s->calendar_shown = 1;
  s->music_caption_shown = 1;
  s->text_speed = 10;
  s->auto_wait = 100;
  s->window_opacity = 50;
  CopyName(s->computer_name, sizeof s->computer_name, computer_name);
  CopyName(s->user_name, sizeof s->user_name, user_name);
  CopyName(s->font_face, sizeof s->font_face, save_texts::kDefaultFontFace);
  // -1 means none here, since the 0 left by the memset would name quick save 0 and slot 0.
  s->quick_save_index = -1;
  s->last_saved_slot = -1;
}

void ClampSettingsBlock(SettingsBlock* s) {
  s->size = kSettingsBlockSize;
  // Volumes take the nearest bound: 150 becomes 100 and -5 becomes 0.
  s->master_volume = std::clamp(s->master_volume, 0, kMaxVolume);
  s->music_volume = std::clamp(s->music_volume, 0, kMaxVolume);
  s->voice_volume = std::clamp(s->voice_volume, 0, kMaxVolume);
  s->effect_volume = std::clamp(s->effect_volume, 0, kMaxVolume);
  for (int32_t& volume : s->character_voice_volume) volume = std::clamp(volume, 0, kMaxVolume);
  s->screen_mode = InRangeOr(s->screen_mode, 0, 2, 0);
  s->text_speed = std::clamp(s->text_speed, 0, kMaxTextSpeed);
  s->auto_wait = std::clamp(s->auto_wait, 0, kMaxAutoWait);
  s->window_opacity = std::clamp(s->window_opacity, 0, 100);
  s->right_click_function = InRangeOr(s->right_click_function, 0, 7, 0);
  // Zeroing the last byte ends texts read from a file; a name with no zero in its 16 bytes loses
  // its last byte.
  s->computer_name[sizeof s->computer_name - 1] = 0;
  s->user_name[sizeof s->user_name - 1] = 0;
  s->font_face[sizeof s->font_face - 1] = 0;
  if (s->font_face[0] == 0) CopyName(s->font_face, sizeof s->font_face, save_texts::kDefaultFontFace);
  s->save_load_page = InRangeOr(s->save_load_page, 0, kSaveLoadPages - 1, 0);
  s->play_time = std::max(s->play_time, 0);
  s->quick_save_index = InRangeOr(s->quick_save_index, -1, kQuickSaveCount - 1, -1);
  s->last_saved_slot = InRangeOr(s->last_saved_slot, -1, kSaveSlotCount - 1, -1);
}
