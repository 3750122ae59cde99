// MessageWindow: the record of the text window at the bottom of the screen (placement, colours,
// the four lines with their size classes, name plate, ruby, typing progress, button state) and the
// scene-text markup it understands: "$x" control pairs kept for the layout, "[...]" tags removed,
// a tag with a colon opening a ruby and "[/]" closing it.
#pragma once

#include <cstdint>
#include <vector>

#include "base/qv_string.h"

struct RubyEntry {
  CQVString text;
  int32_t position = 0;  // byte offset of the base text in the shown line ("$" pairs count 2)
  int32_t line = 0;
  int32_t ruby_length = 0;
  int32_t base_length = 0;  // bytes of base text, "$" pairs not counted
};

struct MessageRect {
  int32_t left, top, right, bottom;
};

struct MessageWindow {
  uint8_t visible = 0;
  int32_t chip_slot = 5;
  int32_t text_colour = 0xFFFFFF;
  int32_t outline_colour = 0x5E060C;
  int32_t x = 0, y = 392;
  int32_t width = 800, height = 208;
  int32_t text_origin_x = 34, text_origin_y = 61;
  int32_t pen_x = 0, pen_y = 0;
  uint8_t chip_drawn = 1;
  CQVString line[4];
  int32_t size_class[4] = {1, 1, 1, 1};
  int32_t text_height[3] = {13, 27, 54};
  int32_t total_characters = 0;
  uint8_t page_read = 0;
  std::vector<RubyEntry> ruby;
  uint8_t page_complete = 0;
  int32_t byte_position = 0;
  int32_t line_index = 0;
  uint32_t typing_start = 0;
  CQVString name_plate;
  int32_t layout_size_class = 1;
  int32_t vertical_alignment = 1;
  uint32_t cursor_frame = 0;
  int32_t cursor_index = 0;
  int32_t characters_shown = 0;
  int32_t name_plate_x = 0;
  int32_t hover_id = -1;
  // The mouse button went down on the waiting page itself, not while the page typed.
  uint8_t press_on_page = 0;
  int32_t option_notice = 0;
  MessageRect chip_source = {0, 0, 800, 208};

  // Sets line 0..3 from scene text: ruby read out, tags removed, size class taken. False outside 0..3.
  bool SetLine(int32_t index, const char* text);
  // Lines, name plate and ruby emptied (size classes stay).
  void Clear();
  // The layout cursor back to the start of the page: line 0, offset 0, pen (0, 0), normal size,
  // middle alignment.
  void ResetLayoutCursor();
  void SetNamePlate(const char* name);
};

// 0 small, 1 normal, 2 large: the largest size named by "$S", "$M", "$L" in the line.
int32_t GetTextSizeClass(const char* text);
// The text without every "[...]" span; an unclosed "[" removes the rest.
CQVString StripRubyMarkup(const char* text);
// Appends the ruby of `text` (as line `line`) to the window's list.
void ParseRubyMarkup(MessageWindow& window, const char* text, int32_t line);
