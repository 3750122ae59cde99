// Building message pages: name plate, lines, counters, read marks, colours and the history entry.
#include "engine/script/message_page.h"

#include <algorithm>
#include <climits>
#include <string>

#include "tests/script/script_fixture.h"

namespace script_test {
namespace {

constexpr char kPages[] = R"(
act A
text: 　　ミナ　（笑顔）
text: 一行目
text: 二行目です。
text: 三
text: 四
text: 五
text: 六
text: [x:るび]漢字[/]
text: ナレ
scene 1/0
  mes 3 101 0 3
  mes 0 0 7 1
  mes 3 0 0 7
  mes 3 0 0 1
  mes 0 0 0 0
)";

class MessagePageTest : public ScriptFixture {
 protected:
  void SetUp() override {
    UseSource(kPages);
    ASSERT_TRUE(script_->Jump(0, 1, 0));
    context_.script = script_.get();
    context_.flags = &flags_;
    context_.backlog = &backlog_;
    context_.narrator_id = 0;
    context_.now = 500;
    context_.error_sink = [this](const char* t) { boxes_.push_back(Utf8(t)); };
  }
  // Builds the page of the next command.
  void Next() {
    const ScriptCommand* c = script_->NextCommand();
    ASSERT_NE(c, nullptr);
    BuildMessagePage(*c, window_, context_);
  }

  std::unique_ptr<PersistentCells> cells_ = std::make_unique<PersistentCells>();
  ScriptFlags flags_{cells_.get(), nullptr};
  CBacklog backlog_;
  MessageWindow window_;
  MessagePageContext context_;
};

TEST_F(MessagePageTest, SpeechAndNarrationPages) {
  Next();
  EXPECT_EQ(Utf8(window_.name_plate.GetString()), "ミナ");
  EXPECT_EQ(Utf8(window_.line[0].GetString()), "一行目");
  EXPECT_EQ(Utf8(window_.line[1].GetString()), "二行目です。");
  EXPECT_TRUE(window_.line[2].IsEmpty());
  EXPECT_EQ(window_.total_characters, 3 + 6);
  EXPECT_EQ(window_.typing_start, 500u);
  EXPECT_EQ(window_.page_complete, 0);
  EXPECT_EQ(window_.page_read, 0);
  EXPECT_EQ(flags_.GetReadMark(0), 1);
  ASSERT_EQ(backlog_.GetCount(), 1);
  const BacklogEntry* e = backlog_.GetEntry(0);
  EXPECT_EQ(Utf8(e->name.GetString()), "ミナ");
  EXPECT_EQ(e->voice_character, 3);
  EXPECT_EQ(e->voice_number, 101);

  Next();  // narration with ruby
  EXPECT_TRUE(window_.name_plate.IsEmpty());
  EXPECT_EQ(Utf8(window_.line[0].GetString()), "漢字");
  EXPECT_EQ(window_.ruby.size(), 1u);
  EXPECT_EQ(window_.total_characters, 2);

  Next();  // seven lines: the name, four shown, two dropped with a box each
  EXPECT_EQ(Utf8(window_.line[3].GetString()), "四");
  EXPECT_EQ(boxes_, (std::vector<std::string>{"１ページの行数が多すぎる", "１ページの行数が多すぎる"}));

  Next();  // a speech page of one line: only the name plate
  EXPECT_EQ(Utf8(window_.name_plate.GetString()), "ミナ");
  for (const CQVString& l : window_.line) EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(window_.ruby.size(), 0u);

  Next();  // narration of no lines clears all four
  for (const CQVString& l : window_.line) EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(backlog_.GetCount(), 5);
}

TEST_F(MessagePageTest, HugeLineCountsEndAtTheText) {
  ScriptCommand c{SC_MES, 0, 0, 0, 1, INT32_MAX, 0, 0};
  BuildMessagePage(c, window_, context_);
  EXPECT_EQ(boxes_.size(), 4u);  // lines 5..8 of the text exist beyond the four shown
  c = {SC_MES, 0, 0, 0, INT32_MAX, INT32_MAX, 0, 0};
  boxes_.clear();
  BuildMessagePage(c, window_, context_);
  EXPECT_EQ(boxes_.size(), 1u) << "the lines lie beyond the text: told once";
}

// A page whose lines (or name line) lie outside the scene text shows them empty, as before, and
// tells the script once, naming the command's operands; a page within the text tells nothing.
TEST_F(MessagePageTest, LinesOutsideTheTextAreToldOnceAndShownEmpty) {
  struct Case {
    int32_t speaker, first, count;
    bool told;
  } cases[] = {
      {0, 8, 2, true},                  // narration running one line past the text (lines 0..8)
      {0, -1, 1, true},                 // narration before the text
      {0, INT32_MIN, 2, true},          // the farthest before
      {3, 9, 1, true},                  // a speech page whose name line is past the text
      {3, 7, 3, true},                  // its last line past the text
      {3, INT32_MAX, INT32_MIN, true},  // name line past the text, no lines
      {0, 5, 4, false},                 // the text's last four lines
      {3, 0, 7, false},                 // four shown, the rest dropped with their own boxes
      {0, 9, 0, false},                 // narration of no lines names none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.speaker) + " " + std::to_string(c.first) + " " + std::to_string(c.count));
    boxes_.clear();
    const ScriptCommand command{SC_MES, c.speaker, 0, 0, c.first, c.count, 0, 0};
    BuildMessagePage(command, window_, context_);
    const std::string expected =
        "メッセージの行番号が範囲外です\nfilename : " + Utf8(script_->GetLoadedScriptName().GetString()) +
        "\nline : " + std::to_string(c.first) + "\ncount : " + std::to_string(c.count);
    const auto range_boxes = static_cast<size_t>(std::count(boxes_.begin(), boxes_.end(), expected));
    EXPECT_EQ(range_boxes, c.told ? 1u : 0u);
    EXPECT_EQ(boxes_.size() - range_boxes,
              static_cast<size_t>(std::count(boxes_.begin(), boxes_.end(), "１ページの行数が多すぎる")));
  }
  // What an out-of-range line shows: nothing, beside the lines that exist.
  BuildMessagePage(ScriptCommand{SC_MES, 0, 0, 0, 8, 2, 0, 0}, window_, context_);
  EXPECT_EQ(Utf8(window_.line[0].GetString()), "ナレ");
  EXPECT_TRUE(window_.line[1].IsEmpty());
}

TEST_F(MessagePageTest, ReadMarksAndColours) {
  struct Case {
    bool speaker_colours, read_colour;
    int kind;
    int unread, read, outline;
  };
  const Case cases[] = {
      {false, true, 0, 0xFFFFFF, 0xF5E2D0, 0x5E060C},
      {false, false, 0, 0xFFFFFF, 0xFFFFFF, 0x5E060C},
      {true, true, 1, 0xFFFFFF, 0xF9EDDC, 0x4D2F16},
      {true, true, 0, 0xFFFFFF, 0xF5E2D0, 0x5E060C},
  };
  for (const Case& c : cases) {
    cells_->Clear();
    flags_.SetFlagValue(FLAG_WINDOW_KIND, c.kind);
    context_.speaker_colours = c.speaker_colours;
    context_.read_colour = c.read_colour;
    script_->Rewind();
    Next();
    EXPECT_EQ(window_.page_read, 0);
    EXPECT_EQ(window_.text_colour, c.unread);
    EXPECT_EQ(window_.chip_source.top, c.kind == 1 ? 208 : 0);
    // Read up to the third page; the second reading marks the first three pages read, not the fourth.
    Next();
    Next();
    script_->Rewind();
    for (int page = 0; page < 4; ++page) {
      Next();
      EXPECT_EQ(window_.page_read, page < 3 ? 1 : 0) << page;
      if (page == 0) {
        EXPECT_EQ(window_.text_colour, c.read);
        EXPECT_EQ(window_.outline_colour, c.outline);
      }
    }
    EXPECT_EQ(flags_.GetReadMark(0), 4);
  }
}

}  // namespace
}  // namespace script_test
