// morvane-tool save dump reads what the engine writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/save/save_fixture.h"
#include "tests/support/tool_path.h"

namespace {

using testing_support::RunTool;

// Well-formed UTF-8: no stray continuation byte, no cut or overlong sequence, no surrogate.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80                 ? 1
                          : c >= 0xC2 && c <= 0xDF ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = code << 6 | (d & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

TEST(SaveTool, DumpsSystemDataWithSettingsFlagsAndMarks) {
  testing_support::TempDir dir;
  save_test::SystemState state = save_test::MarkedState(42);
  state.settings.music_volume = 33;
  (*state.cells)[kCellGlobalFlags + 2] = CMaskedInt(-7);
  ASSERT_TRUE(SaveSystemDataFile(dir.path(), nullptr, state.settings, *state.cells, 8));
  int code = -1;
  const std::string out = RunTool("save dump '" + dir.File("system.dat") + "'", &code);
  EXPECT_EQ(code, 0) << out;
  for (const char* expected : {"status ok", "volume master 100 music 33 voice 100 effects 100", "text_speed 11",
                               "play_time 1050", "last_saved_slot 42", "computer_name \"HOST\"", "user_name \"player\"",
                               "font_face \"ＭＳ ゴシック\"", "flags 0 0 -7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 126\n",
                               "seen 7=1 7999=42\n", "endings 3=1\n", "read 4999=42\n", "values 39=-42\n"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  }
  save_test::WriteBytes(dir.File("bad.dat"), std::string(18856, 'x'));
  const std::string bad = RunTool("save dump '" + dir.File("bad.dat") + "'", &code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(bad.find("status damaged"), std::string::npos) << bad;
}

TEST(SaveTool, DumpsSlotsWithSummariesAndMarksDamagedRecords) {
  testing_support::TempDir dir;
  ASSERT_EQ(SaveSlotToFile(dir.path(), 42, save_test::MarkedPayload(5)), SlotFileResult::kOk);
  ASSERT_EQ(SaveSlotToFile(dir.path(), 7, save_test::MarkedPayload(6)), SlotFileResult::kOk);
  std::string file = save_test::ReadBytes(dir.File("gamesave.sav"));
  file[212 + 4148 + 1] ^= 0x10;  // record 1 (slot 7): its size field damaged
  save_test::WriteBytes(dir.File("gamesave.sav"), file);
  int code = -1;
  const std::string out = RunTool("save dump '" + dir.File("gamesave.sav") + "'", &code);
  EXPECT_EQ(code, 1) << out;  // a damaged record is a damaged file, as for "system.dat"
  for (const char* expected :
       {"count 2\n", "record 0 slot 42\n", "saved 2026-12-14 15:30:05.250", "title \"slot title 5\"",
        "game_date 15359 (stored 512)", "play_time 3605", "flag50 355", "scene act 65 scene 5 jump 1 position 18",
        "background 105", "character_kg 50 51 52", "fill_order 2 1 0", "record 1 slot 7: damaged"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  }
  // A file cut short inside its last record is damaged, and says so only.
  file[212 + 4148 + 1] ^= 0x10;
  save_test::WriteBytes(dir.File("gamesave.sav"), file.substr(0, file.size() - 100));
  const std::string cut = RunTool("save dump '" + dir.File("gamesave.sav") + "'", &code);
  EXPECT_EQ(code, 1) << cut;
  EXPECT_NE(cut.find("status damaged\n"), std::string::npos) << cut;
  EXPECT_EQ(cut.find("status ok"), std::string::npos) << cut;
  EXPECT_NE(cut.find("record 1 slot 7: damaged"), std::string::npos) << cut;
}

// Bytes that are not Shift-JIS in a slot's title (as a damaged or foreign file holds them) are
// shown as U+FFFD: the output stays UTF-8 that a terminal or a script reading it can take.
TEST(SaveTool, ATitleWithBytesThatAreNotShiftJisStaysUtf8) {
  struct Case {
    const char* title;
    const char* shown;
  } cases[] = {
      {"A\xFF"
       "B",
       "\"A\xEF\xBF\xBD"
       "B\""},                                           // a byte no character starts with
      {"\x82\xA0\x83", "\"\xE3\x81\x82\xEF\xBF\xBD\""},  // a lead byte cut at the end
      {"\x81\"x", "\"\xEF\xBF\xBD\"x\""},                // a lead byte before an ASCII quote
      {"\x85\x9F"
       "z",
       "\"\xEF\xBF\xBDz\""},  // a pair no character has
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SaveSlotPayload payload = save_test::MarkedPayload(5);
    std::memset(payload.title, 0, sizeof payload.title);
    std::memcpy(payload.title, c.title, std::strlen(c.title));
    ASSERT_EQ(SaveSlotToFile(dir.path(), 42, payload), SlotFileResult::kOk);
    int code = -1;
    const std::string out = RunTool("save dump '" + dir.File("gamesave.sav") + "'", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_TRUE(IsUtf8(out)) << out;
    EXPECT_NE(out.find(std::string("  title ") + c.shown + "\n"), std::string::npos) << out;
  }
}

}  // namespace
