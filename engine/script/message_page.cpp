// Message pages from message commands.
#include "engine/script/message_page.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/script/interpreter_texts.h"
#include "platform/system/codepage.h"

namespace {

constexpr char kIdeographicSpace[] = "\x81\x40";

// The first token of a name line: leading ideographic spaces skipped, up to the next one.
std::string SpeakerName(const char* line) {
  // The leading ideographic spaces are skipped one two-byte pair at a time.
  const char* p = line;
  while (p[0] == kIdeographicSpace[0] && p[1] == kIdeographicSpace[1]) p += 2;
  const char* start = p;
  while (*p != 0 && !(p[0] == kIdeographicSpace[0] && p[1] == kIdeographicSpace[1])) {
    // A lead byte with a non-zero byte after it steps over both, so a trail byte is never read as
    // the start of a space pair; a lead byte just before the terminator steps by one, so the walk
    // stops on the terminator.
    p += (plat::IsDBCSLeadByte(static_cast<unsigned char>(*p)) && p[1] != 0) ? 2 : 1;
  }
  // The name runs from the first byte that is not a space up to the next space or the end, so a
  // line with no space after the name gives the whole rest of the line.
  return std::string(start, p);
}

}  // namespace

void SetSpeakerTextColors(MessageWindow& window, int32_t window_kind, bool read) {
  // Window kind 1 has its own outline, and so does every other kind; `read` changes only the text
  // colour, never the outline.
  if (window_kind == 1) {
    window.text_colour = read ? 0xF9EDDC : 0xFFFFFF;
    window.outline_colour = 0x4D2F16;
  } else {
    window.text_colour = read ? 0xF5E2D0 : 0xFFFFFF;
    window.outline_colour = 0x5E060C;
  }
}

void BuildMessagePage(const ScriptCommand& command, MessageWindow& window, const MessagePageContext& context) {
  CScript& script = *context.script;
  ScriptFlags& flags = *context.flags;
  window.ruby.clear();
  // On a speech page line a4 is the name line, and the text lines follow it.
  const bool speech = command.a1 != context.narrator_id;
  // In 64 bits: operands may be anywhere in the 32-bit range.
  int64_t first_line = command.a4;
  int64_t count = command.a5;
  if (speech) {
    window.SetNamePlate(SpeakerName(script.GetText(command.a4)).c_str());
    first_line = int64_t{command.a4} + 1;
    count = int64_t{command.a5} - 1;
  } else {
    window.SetNamePlate("");
  }
  // Lines the page shows that the scene text does not have come out empty; the script is told.
  const int64_t line_count = script.GetLineCount();
  auto outside = [&](int64_t number) { return number < 0 || number >= line_count; };
  // Only the lines that will be shown are checked; a speech page with a5 of 0 or 1 checks only its
  // name line.
  const int64_t shown = std::min<int64_t>(count, 4);
  if ((speech && outside(command.a4)) || (shown > 0 && (outside(first_line) || outside(first_line + shown - 1)))) {
    if (context.error_sink) {
      char text[512];
      std::snprintf(text, sizeof text, interpreter_texts::kMessageLinesOutside,
                    script.GetLoadedScriptName().GetString(), command.a4, command.a5);
      context.error_sink(text);
    }
  }
  int32_t total = 0;
  int32_t set = 0;
  for (int32_t k = 0; k < count; ++k) {
    const int64_t number = first_line + k;
    if (k >= 4) {
      // One box per dropped line of the text; a count beyond the text ends here.
      if (number < 0 || number >= script.GetLineCount()) break;
      if (context.error_sink) context.error_sink(flag_texts::kTooManyLines);
      continue;
    }
    const char* text = (number < 0 || number > INT32_MAX) ? "" : script.GetText(static_cast<int32_t>(number));
    window.SetLine(k, text);
    // Two bytes count as one character, rounded up: a line of length 5 adds 3.
    total += (window.line[k].GetLength() + 1) / 2;
    set = k + 1;
  }
  const int32_t window_kind = flags.GetFlagValue(FLAG_WINDOW_KIND);
  window.chip_source = window_kind == 1 ? MessageRect{0, 208, 800, 416} : MessageRect{0, 0, 800, 208};
  window.total_characters = total;
  // Slots after the last line set are emptied, so a shorter page keeps no lines from the page
  // before.
  for (int32_t k = set; k < 4; ++k) window.SetLine(k, "");

  const int32_t scene = script.GetSceneNumber();
  const int32_t position = script.GetPosition();
  window.page_read = 0;
  if (context.speaker_colours && speech) {
    SetSpeakerTextColors(window, window_kind, false);
  } else {
    window.text_colour = 0xFFFFFF;
    window.outline_colour = 0x5E060C;
  }
  if (scene >= 0 && scene < PersistentCells::kReadMarkCount) {
    const int32_t mark = flags.GetReadMark(scene);
    // A page counts as read when the scene's mark has reached this position; otherwise the mark
    // moves up to it, so the same page reads as read next time.
    if (mark >= position) {
      window.page_read = 1;
      if (context.read_colour) {
        if (context.speaker_colours && speech) {
          SetSpeakerTextColors(window, window_kind, true);
        } else {
          window.text_colour = 0xF5E2D0;
          window.outline_colour = 0x5E060C;
        }
      }
    } else {
      flags.SetReadMark(scene, position);
    }
  }
  window.ResetLayoutCursor();
  window.page_complete = 0;
  window.typing_start = context.now;
  window.cursor_frame = context.now;
  window.cursor_index = 0;
  window.characters_shown = 0;

  // The history entry is taken after the lines are set, with a1 and a2 kept as the voice.
  BacklogEntry entry;
  entry.name = window.name_plate;
  for (int i = 0; i < 4; ++i) {
    entry.line[i] = window.line[i];
    entry.size_class[i] = window.size_class[i];
  }
  entry.voice_character = command.a1;
  entry.voice_number = command.a2;
  context.backlog->Push(&entry);
}
