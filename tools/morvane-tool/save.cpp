// morvane-tool save: prints what "system.dat" or "gamesave.sav" holds, as readable text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "engine/data/save_slots.h"
#include "engine/data/system_data.h"
#include "tools/tool_io.h"

namespace {

// The same text serves help and usage errors; Run puts "usage: morvane-tool " in front of it in
// both cases.
constexpr const char kUsage[] =
    "save dump FILE           a system.dat (or backup) or gamesave.sav as text: settings, flags, marks,\n"
    "                           slots with their summaries";

constexpr char kName[] = "save";

// The larger of the two files: the engine's limit for "system.dat", and a full "gamesave.sav".
constexpr uint64_t kMaxSaveFile =
    std::max<uint64_t>(kSystemDataMaxFileSize, kSaveRecordsOffset + uint64_t{kSaveSlotCount} * kSaveRecordSize);

// A fixed-size Shift-JIS field as quoted UTF-8 that a terminal shows as it stands.
std::string Text(const char* field, size_t size) {
  // strnlen stops at the first NUL or at size, so a field filled to its last byte still gives at
  // most size bytes. For example, a 16-byte field holding "ABC" then zeros prints as "ABC" in
  // quotes. The bytes are turned from Shift-JIS into UTF-8, then made printable.
  return "\"" + tool::Printable(tool::FromShiftJis(std::string(field, strnlen(field, size)))) + "\"";
}

// Every enumerator shown has its own name; any other value, such as one made by a cast, falls
// through to "?".
const char* StatusName(SystemDataStatus status) {
  switch (status) {
    case SystemDataStatus::kOk:
      return "ok";
    case SystemDataStatus::kMissing:
      return "missing";
    case SystemDataStatus::kUnreadable:
      return "unreadable";
    case SystemDataStatus::kTooShort:
      return "too short";
    case SystemDataStatus::kReadFailed:
      return "read failed";
    case SystemDataStatus::kDamaged:
      return "damaged";
    case SystemDataStatus::kWrongVersion:
      return "wrong version";
  }
  return "?";
}

// The two-space indent puts these lines under the "settings" or "record" line they belong to. The
// caller must keep count within the array.
void PrintInts(const char* name, const int32_t* values, int count) {
  std::printf("  %s", name);
  for (int i = 0; i < count; ++i) std::printf(" %d", values[i]);
  std::printf("\n");
}

// Each byte is promoted for %u, so it prints as a number from 0 to 255, not as a character.
void PrintBytes(const char* name, const uint8_t* values, int count) {
  std::printf("  %s", name);
  for (int i = 0; i < count; ++i) std::printf(" %u", values[i]);
  std::printf("\n");
}

// Cells of a range that are not 0, as "number=value".
void PrintCells(const char* name, PersistentCellArray& cells, int first, int count) {
  // The numbers printed count from first, not from the start of the array. A cell at
  // kCellReadMarks + 7 holding 1 prints as " 7=1" on the "read" line. A range with no non-zero
  // cell prints its name alone.
  std::printf("%s", name);
  for (int i = 0; i < count; ++i) {
    const int value = cells[first + i].Get();
    if (value != 0) std::printf(" %d=%d", i, value);
  }
  std::printf("\n");
}

int DumpSystemData(const std::string& bytes) {
  SettingsBlock s;
  // The block starts from its defaults, with empty strings for both text arguments, so every field
  // holds a defined value before the decode runs.
  SetDefaultSettingsBlock(&s, "", "");
  auto cells = std::make_unique<PersistentCellArray>();
  ClearPersistentCells(*cells);
  const SystemDataStatus status =
      DecodeSystemData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &s, *cells);
  std::printf("system data\nsize %zu\n", bytes.size());
  // The last four bytes are copied in host byte order and printed as the key. Size and key come
  // before the status, so a damaged file still shows them. A file under four bytes has no key
  // line.
  if (bytes.size() >= 4) {
    uint32_t key;
    std::memcpy(&key, bytes.data() + bytes.size() - 4, 4);
    std::printf("key 0x%08x\n", key);
  }
  std::printf("status %s\n", StatusName(status));
  // Settings and cells are printed only after a good decode. The failure exit makes Run add its
  // "damaged" line.
  if (status != SystemDataStatus::kOk) return tool::kExitFailure;

  std::printf("settings\n");
  std::printf("  muted music %u voices %u effects %u\n", s.music_muted, s.voices_muted, s.effects_muted);
  std::printf("  volume master %d music %d voice %d effects %d\n", s.master_volume, s.music_volume, s.voice_volume,
              s.effect_volume);
  std::printf("  voice_stops_on_page %u\n", s.voice_stops_on_page);
  PrintBytes("voice_off", s.voice_off, 12);
  PrintInts("voice_volume", s.character_voice_volume, 12);
  std::printf("  skip_unread %u\n  read_text_coloured %u\n  speaker_colours %u\n", s.skip_unread, s.read_text_coloured,
              s.speaker_colours);
  std::printf("  effects_off %u\n  effects_cut_while_skipping %u\n  quick_save_unasked %u\n", s.effects_off,
              s.effects_cut_while_skipping, s.quick_save_unasked);
  std::printf("  antialiased_fonts %u\n  calendar_shown %u\n  calendar_left %u\n", s.antialiased_fonts,
              s.calendar_shown, s.calendar_left);
  std::printf("  music_caption_shown %u\n  modes_survive_choice %u\n  stretched_window %u\n", s.music_caption_shown,
              s.modes_survive_choice, s.stretched_window);
  std::printf("  screen_mode %d\n  text_speed %d\n  auto_wait %d\n  window_opacity %d\n", s.screen_mode, s.text_speed,
              s.auto_wait, s.window_opacity);
  std::printf("  right_click_function %d\n", s.right_click_function);
  std::printf("  computer_name %s\n", Text(s.computer_name, sizeof s.computer_name).c_str());
  std::printf("  user_name %s\n", Text(s.user_name, sizeof s.user_name).c_str());
  std::printf("  font_face %s\n", Text(s.font_face, sizeof s.font_face).c_str());
  std::printf("  save_load_page %d\n  play_time %d\n  quick_save_index %d\n  last_saved_slot %d\n", s.save_load_page,
              s.play_time, s.quick_save_index, s.last_saved_slot);
  std::printf("flags");
  // Every global flag is printed, zeros included, so their positions can be read off. The cell
  // ranges below list only non-zero cells.
  for (int i = 0; i < kGlobalFlagCount; ++i) std::printf(" %d", (*cells)[kCellGlobalFlags + i].Get());
  std::printf("\n");
  PrintCells("seen", *cells, kCellPictureSeen, 8000);
  PrintCells("endings", *cells, kCellEndingMarks, 200);
  PrintCells("read", *cells, kCellReadMarks, 5000);
  PrintCells("values", *cells, kCellGameValues, 40);
  return tool::kExitOk;
}

int DumpSaveSlots(const std::string& bytes) {
  SaveSlotFile file;
  std::printf("save slots\nsize %zu\n", bytes.size());
  // When the file as a whole does not parse, only the size and a damaged status are printed, and
  // no records.
  if (file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != SaveFileStatus::kOk) {
    std::printf("status damaged\n");
    return tool::kExitFailure;
  }
  // A record that cannot be read (a file cut short) makes the file damaged, said before anything else.
  int status = tool::kExitOk;
  // This first pass only settles the status, so the status line comes before any record. The
  // second pass reads each payload again in order to print it.
  for (int32_t p = 0; p < file.count(); ++p) {
    SaveSlotPayload d;
    if (file.SlotAt(p) < 0 || !file.ReadPayload(p, &d)) status = tool::kExitFailure;
  }
  std::printf("status %s\ncount %d\n", status == tool::kExitOk ? "ok" : "damaged", file.count());
  for (int32_t p = 0; p < file.count(); ++p) {
    SaveSlotPayload d;
    const int32_t slot = file.SlotAt(p);
    // A negative slot number marks the record as unusable. Only that record is skipped, and the
    // rest still print.
    if (slot < 0) {
      std::printf("record %d: no usable slot number\n", p);
      continue;
    }
    if (!file.ReadPayload(p, &d)) {
      std::printf("record %d slot %d: damaged\n", p, slot);
      continue;
    }
    // The summary's game date is printed beside the stored one, since SummarizeSlot derives it
    // from the payload.
    const SaveSlotSummary sum = SummarizeSlot(d);
    const SaveTime& t = d.saved_at;
    std::printf("record %d slot %d\n", p, slot);
    std::printf("  saved %04u-%02u-%02u %02u:%02u:%02u.%03u weekday %u\n", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.milliseconds, t.day_of_week);
    std::printf("  title %s\n", Text(d.title, sizeof d.title).c_str());
    std::printf("  game_date %d (stored %d)\n  play_time %d\n  flag50 %d\n", sum.game_date, d.game_date, d.play_time,
                sum.flag50);
    std::printf("  scene act %d scene %d jump %d position %d\n", d.act, d.scene, d.jump, d.position);
    std::printf("  background %d\n  music %d\n  cut_in %d\n", d.background, d.music, d.cut_in);
    PrintInts("character_kg", d.character_kg, 3);
    PrintInts("character_position", d.character_position, 3);
    PrintInts("fill_order", d.fill_order, 3);
    std::printf("  flags");
    // Only non-zero script flags are listed, as index=value.
    for (int i = 0; i < kScriptFlagCount; ++i) {
      if (d.flags[i] != 0) std::printf(" %d=%d", i, d.flags[i]);
    }
    std::printf("\n");
  }
  // The exit is a failure if any record could not be read, even after every readable record has
  // been printed.
  return status;
}

int Run(const std::vector<std::string>& args) {
  // Help is checked before the argument count, so "save --help" succeeds rather than counting as a
  // usage error.
  if (tool::AsksForHelp(args)) return tool::Help(kName, std::string("usage: morvane-tool ") + kUsage);
  if (args.size() != 2 || args[0] != "dump")
    return tool::UsageError(kName, std::string("usage: morvane-tool ") + kUsage);
  std::string bytes, error;
  if (!tool::ReadInput(args[1], kMaxSaveFile, "a save file", &bytes, &error)) return tool::Fail(kName, error);
  // Only a file whose first four bytes are kSaveFileMagic is read as save slots. Any other file,
  // including one under four bytes, goes to DumpSystemData, whose decode then reports a status
  // such as too short.
  const int status = bytes.size() >= 4 && std::memcmp(bytes.data(), kSaveFileMagic, 4) == 0 ? DumpSaveSlots(bytes)
                                                                                            : DumpSystemData(bytes);
  // One closing line names the file after the dump's own status lines have shown what is wrong.
  if (status != tool::kExitOk) tool::Report(kName, tool::Printable(args[1]) + " is damaged (see the status lines)");
  return status;
}

// The command's name, usage and entry point are handed to MorvaneToolCommand when this object is
// constructed at static initialisation.
const MorvaneToolCommand kCommand(kName, kUsage, Run);

}  // namespace
