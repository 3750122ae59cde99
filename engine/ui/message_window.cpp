// The message-window record and the scene-text markup.
#include "engine/ui/message_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/system/codepage.h"

namespace {

// Tells whether a byte starts a two-byte Shift-JIS character, so the parsers can step over the
// trail byte and never read it as '[' or '$'.
bool IsLead(char c) {
  return plat::IsDBCSLeadByte(static_cast<unsigned char>(c));
}

}  // namespace

int32_t GetTextSizeClass(const char* text) {
  int level = 0;
  for (const char* p = text; *p != 0;) {
    if (*p == '[') {
      const char* close = std::strchr(p, ']');
      // An unclosed '[' ends the scan, so the rest of the line is ignored.
      if (close == nullptr) break;
      p = close + 1;
    } else if (*p == '$' && p[1] != 0) {
      // "$L" always sets 3. "$M" raises the level to at least 2. "$S" counts only if no size was
      // seen before.
      if (p[1] == 'L')
        level = 3;
      else if (p[1] == 'M')
        level = level > 2 ? level : 2;
      else if (p[1] == 'S' && level == 0)
        level = 1;
      p += 2;
    } else if (IsLead(*p) && p[1] != 0) {
      p += 2;
    } else {
      ++p;
    }
  }
  // Levels map 3→2, 1→0, and 0 or 2→1. For example, "$S…$M" leaves level 2 and gives 1 (normal).
  return level == 3 ? 2 : level == 1 ? 0 : 1;
}

CQVString StripRubyMarkup(const char* text) {
  std::string out;
  for (const char* p = text; *p != 0;) {
    if (*p == '[') {
      const char* close = std::strchr(p, ']');
      if (close == nullptr) break;
      p = close + 1;
    } else if (IsLead(*p) && p[1] != 0) {
      out.append(p, 2);
      p += 2;
    } else {
      out.push_back(*p++);
    }
  }
  return CQVString(out.c_str());
}

// `position` counts shown bytes, including "$" pairs. `base` counts only text since the ruby
// opened. For "AB[x:rt]CD[/]" the entry has position 2, ruby_length 2 and base_length 2. A second
// opening tag before "[/]" drops the first entry unpushed.
void ParseRubyMarkup(MessageWindow& window, const char* text, int32_t line) {
  int32_t position = 0;
  int32_t base = 0;
  bool open = false;
  RubyEntry entry;
  for (const char* p = text; *p != 0;) {
    if (*p == '[') {
      const char* close = std::strchr(p, ']');
      if (close == nullptr) return;
      std::string tag(p + 1, std::min<size_t>(static_cast<size_t>(close - p - 1), 255));
      p = close + 1;
      size_t colon = tag.find(':');
      if (!tag.empty() && tag[0] == '/') {
        if (open) {
          entry.base_length = base;
          window.ruby.push_back(entry);
          open = false;
        }
      } else if (colon != std::string::npos) {
        std::string ruby = tag.substr(colon + 1);
        entry = RubyEntry();
        entry.text = CQVString(ruby.c_str());
        entry.position = position;
        entry.line = line;
        entry.ruby_length = static_cast<int32_t>(ruby.size());
        base = 0;
        open = true;
      }
    } else if (*p == '$' && p[1] != 0) {
      position += 2;
      p += 2;
    } else if (IsLead(*p) && p[1] != 0) {
      position += 2;
      base += 2;
      p += 2;
    } else {
      position += 1;
      base += 1;
      ++p;
    }
  }
}

bool MessageWindow::SetLine(int32_t index, const char* text) {
  if (index < 0 || index > 3) return false;
  // The raw text must be parsed before stripping removes the tags. Ruby is appended, and only
  // Clear empties the list.
  ParseRubyMarkup(*this, text, index);
  CQVString shown = StripRubyMarkup(text);
  size_class[index] = GetTextSizeClass(shown.GetString());
  line[index] = shown;
  return true;
}

void MessageWindow::Clear() {
  for (CQVString& l : line) l.Empty();
  name_plate.Empty();
  name_plate_x = 0;
  ruby.clear();
}

void MessageWindow::SetNamePlate(const char* name) {
  name_plate = CQVString(name);
  // Centres the name in 180 pixels at 15 per byte. For example, 6 bytes gives (180-90)/2 = 45.
  name_plate_x = (180 - name_plate.GetLength() * 15) / 2;
}

void MessageWindow::ResetLayoutCursor() {
  line_index = 0;
  byte_position = 0;
  pen_x = 0;
  pen_y = 0;
  layout_size_class = 1;
  vertical_alignment = 1;
}
