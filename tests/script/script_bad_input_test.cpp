// Damaged scenario files are refused before anything in them is used.
#include "tests/script/script_fixture.h"

namespace script_test {
namespace {

// Little-endian two's complement bytes; for example -1 gives four 0xFF bytes, and 2 gives 02 00 00
// 00.
std::string Int32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// One scene whose script, A0001_00.spt, is the member that each case replaces.
constexpr char kBase[] = R"(
act A
text: line
scene 1/0 title="T"
  nop
  nop
)";

class ScriptBadInputTest : public ScriptFixture {
 protected:
  std::vector<fpk::MemberInput> Members() { return testing_support::ScenarioMembers(kBase); }
};

TEST_F(ScriptBadInputTest, ScriptCountsMustFitTheMember) {
  // Commands are 32 bytes each (see GarbageNeverReadsOutOfBounds), so this is two whole commands.
  const std::string two_commands = std::string(64, '\x01');
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
    int count;
  };
  // A count of 3 needs 4 + 96 = 100 bytes but gets 68, so it is refused. A count of 1 leaves 32
  // unread bytes and loads. A 31-byte partial command is one byte short.
  const Case cases[] = {
      {"exact", Int32(2) + two_commands, true, 2},
      {"empty script", Int32(0), true, 0},
      {"trailing bytes ignored", Int32(1) + two_commands, true, 1},
      {"count one too large", Int32(3) + two_commands, false, 0},
      {"huge count", Int32(0x7FFFFFFF) + two_commands, false, 0},
      {"negative count", Int32(-1) + two_commands, false, 0},
      {"short count word", std::string("\x01\x00", 2), false, 0},
      {"empty member", "", false, 0},
      {"partial command", Int32(1) + std::string(31, '\0'), false, 0},
  };
  for (const Case& c : cases) {
    auto members = Members();
    testing_support::PutMember(&members, "A0001_00.spt", c.bytes);
    // Fresh after Use, so the script object reads the replaced archive and no earlier load is
    // cached.
    Use(members);
    Fresh();
    boxes_.clear();
    EXPECT_EQ(script_->Jump(0, 1, 0), c.loads) << c.what;
    EXPECT_EQ(script_->GetCommandCount(), c.count) << c.what;
    if (!c.loads) {
      ASSERT_EQ(boxes_.size(), 1u) << c.what;
      EXPECT_EQ(boxes_[0], "スクリプトファイルが開けません\nfilename : A0001_00.spt");
      EXPECT_EQ(script_->NextCommand(), nullptr);
    }
  }
}

TEST_F(ScriptBadInputTest, SceneTablesWithBadRecordsAreRefused) {
  std::vector<fpk::MemberInput> good = Members();
  std::string table;
  for (const auto& m : good) {
    if (m.name == "ACT_A.DAT") table = m.data;
  }
  // A 4-byte record count and one 156-byte record, in which the title field fills bytes 4 to 91
  // and the act is the int at offset 92.
  ASSERT_EQ(table.size(), 4u + 156u);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string no_terminator = table;
  // All 88 title bytes are non-zero, so no terminator ends the title inside its field.
  for (int i = 0; i < 88; ++i) no_terminator[4 + i] = 'x';
  std::string act_26 = table;
  // Acts count from 0 for A, so 26 is one past Z.
  act_26.replace(4 + 88, 4, Int32(26));
  std::string act_negative = table;
  act_negative.replace(4 + 88, 4, Int32(-1));
  const Case cases[] = {
      {"title without terminator", no_terminator},
      {"act after Z", act_26},
      {"negative act", act_negative},
      {"count larger than the records", Int32(2) + table.substr(4)},
      {"truncated record", table.substr(0, table.size() - 1)},
      {"negative count", Int32(-5) + table.substr(4)},
  };
  for (const Case& c : cases) {
    auto members = Members();
    testing_support::PutMember(&members, "ACT_A.DAT", c.bytes);
    Use(members);
    Fresh();
    boxes_.clear();
    EXPECT_FALSE(script_->Jump(0, 1, 0)) << c.what;
    EXPECT_EQ(script_->GetSceneCount(), 0) << c.what;
    ASSERT_EQ(boxes_.size(), 1u) << c.what;
    EXPECT_EQ(boxes_[0], "シーンファイルが開けません\nfilename : ACT_A.DAT") << c.what;
    EXPECT_EQ(script_->GetCurrentScene(), nullptr);
  }
}

// A fixed-seed linear congruential generator makes every run see the same bytes.
TEST_F(ScriptBadInputTest, GarbageNeverReadsOutOfBounds) {
  // Random bytes of every small length through the parsers; the sanitizer build checks the reads.
  uint32_t state = 12345;
  for (size_t length = 0; length < 400; ++length) {
    std::string bytes(length, '\0');
    for (char& b : bytes) {
      state = state * 1103515245u + 12345u;
      b = static_cast<char>(state >> 16);
    }
    // The first word becomes a count from 0 to 6, so most inputs pass the count check and reach
    // the per-record reads.
    if (length >= 4) bytes.replace(0, 4, Int32(static_cast<int32_t>(length % 7)));
    std::vector<ScriptCommand> commands;
    std::vector<SceneRecord> scenes;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (CScript::ParseScript(data, bytes.size(), &commands)) {
      EXPECT_LE(4 + commands.size() * 32, bytes.size());
    }
    if (CScript::ParseSceneTable(data, bytes.size(), &scenes)) {
      EXPECT_LE(4 + scenes.size() * 156, bytes.size());
    }
  }
}

}  // namespace
}  // namespace script_test
