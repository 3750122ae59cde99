// Text layout of the message window: the page is laid out again from its start every frame, up to
// the number of characters the typewriter has revealed, with the "$" size and alignment codes and
// the ruby over its base text.
#include <algorithm>

#include "engine/app/morvane.h"
#include "platform/system/codepage.h"

namespace {

// "未定義の制御文字を発見しました"
constexpr char kUndefinedTextCode[] =
    "\x96\xA2\x92\xE8\x8B\x60\x82\xCC\x90\xA7\x8C\xE4\x95\xB6\x8E\x9A\x82\xF0\x94\xAD\x8C\xA9\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD";

constexpr int32_t kAllCharacters = 9999;
constexpr int32_t kLineGap = 15;
constexpr int32_t kRubyFontSlot = 4;
constexpr int32_t kRubyHeight = 9;

int32_t SizeClass(int32_t value) {
  return std::clamp(value, 0, 2);
}

}  // namespace

void CMorvane::ReportUndefinedTextCode(const MessageWindow& window) {
  // Once per page: the page is known by when it started typing and what it shows.
  bool same_page = handoff_.text_code_reported && handoff_.text_code_page_start == window.typing_start;
  for (int i = 0; same_page && i < 4; ++i) same_page = handoff_.text_code_page_lines[i] == window.line[i];
  if (same_page) return;
  handoff_.text_code_reported = true;
  handoff_.text_code_page_start = window.typing_start;
  for (int i = 0; i < 4; ++i) handoff_.text_code_page_lines[i] = window.line[i];
  ErrorBox(kUndefinedTextCode);
}

// Lays out and draws the first `count` characters of the page (-1: all); -1 when the end of the
// fourth line was reached, else 0.
int CMorvane::LayoutMessageText(int count) {
  MessageWindow& w = handoff_.render_message_window;
  w.ResetLayoutCursor();
  size_t ruby = 0;
  const int32_t wanted = count == -1 ? kAllCharacters : count;
  // Text sprites share these slots and may leave them translucent; the page is drawn opaque.
  for (int32_t slot = 1; slot <= kRubyFontSlot; ++slot) graphics_.fonts[slot].SetAlpha(255);

  int32_t drawn = 0;
  while (drawn < wanted) {
    const CQVString& line = w.line[w.line_index];
    const char* text = line.GetString();
    const int32_t length = line.GetLength();
    if (w.byte_position >= length) {
      w.pen_x = 0;
      w.pen_y += w.text_height[SizeClass(w.size_class[w.line_index])] + kLineGap;
      w.byte_position = 0;
      if (++w.line_index >= 4) {
        w.page_complete = 1;
        w.ResetLayoutCursor();
        return -1;
      }
      continue;
    }

    const char c = text[w.byte_position];
    if (c == '$') {
      if (w.byte_position + 1 >= length) return 0;
      switch (text[w.byte_position + 1]) {
        case 'C':
          w.vertical_alignment = 1;
          break;
        case 'D':
          w.vertical_alignment = 2;
          break;
        case 'U':
          w.vertical_alignment = 0;
          break;
        case 'L':
          w.layout_size_class = 2;
          break;
        case 'M':
          w.layout_size_class = 1;
          break;
        case 'S':
          w.layout_size_class = 0;
          break;
        default:
          ReportUndefinedTextCode(w);
          break;
      }
      graphics_.fonts[w.layout_size_class + 1].SetAlpha(255);
      w.byte_position += 2;
      continue;
    }

    const int32_t h = w.text_height[w.layout_size_class];
    const int32_t x = w.pen_x + w.x + w.text_origin_x;
    int32_t y = w.pen_y + w.y + w.text_origin_y;

    if (ruby < w.ruby.size() && w.ruby[ruby].line == w.line_index && w.ruby[ruby].position <= w.byte_position) {
      const RubyEntry& entry = w.ruby[ruby];
      // Centred over the base: a byte is half a character wide at either size.
      const int32_t offset = h * entry.base_length / 4 - kRubyHeight * entry.ruby_length / 4;
      CFontHolder& font = graphics_.fonts[kRubyFontSlot];
      font.SetColor(static_cast<COLORREF>(w.outline_colour));
      font.DrawText(entry.text.GetString(), -1, x + offset + 2, y - 8);
      font.SetColor(static_cast<COLORREF>(w.text_colour));
      font.DrawText(entry.text.GetString(), -1, x + offset, y - 10);
      ++ruby;
    }

    const int32_t line_class = SizeClass(w.size_class[w.line_index]);
    if (line_class > w.layout_size_class) {
      const int32_t line_height = w.text_height[line_class];
      if (w.vertical_alignment == 1) y += (line_height - h) / 2;
      if (w.vertical_alignment == 2) y += line_height - h;
    }

    // A lead byte that ends the line has no trail byte to take: it is a character of one byte.
    const bool pair = plat::IsDBCSLeadByte(static_cast<unsigned char>(c)) && w.byte_position + 1 < length;
    const int32_t bytes = pair ? 2 : 1;
    CFontHolder& font = graphics_.fonts[w.layout_size_class + 1];
    font.SetColor(static_cast<COLORREF>(w.outline_colour));
    font.DrawText(text + w.byte_position, bytes, x + 2, y + 2);
    font.SetColor(static_cast<COLORREF>(w.text_colour));
    font.DrawText(text + w.byte_position, bytes, x, y);
    w.pen_x += pair ? h : h / 2;
    w.byte_position += bytes;
    ++drawn;
  }
  return 0;
}
