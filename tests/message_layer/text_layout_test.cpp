// Message text layout through fonts that record what they are asked to draw: positions, colours,
// sizes and alignment, ruby, partial pages and the page-complete answer, and the codes and bytes
// that end a line oddly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/morvane.h"
#include "platform/system/codepage.h"
#include "platform/system/message_box.h"
#include "tests/support/recording_font.h"

namespace {

std::string Sjis(const char* utf8) {
  std::string out;
  plat::Utf8ToCp932(utf8, &out);
  return out;
}

using DrawRecord = testing_support::TextDraw;

constexpr COLORREF kText = 0x112233, kOutline = 0x445566;
// Where the first character of the page lands with the default layout.
constexpr int32_t kX0 = 0 + 34, kY0 = 392 + 61;

class TextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = GetMorvane();
    testing_support::AttachRecordingFonts(app_, &log_);
    MessageWindow& w = Window();
    w.visible = 1;
    w.text_colour = static_cast<int32_t>(kText);
    w.outline_colour = static_cast<int32_t>(kOutline);
    plat::ClearRecordedMessageBoxes();
  }
  void TearDown() override { testing_support::ReleaseRecordingFonts(app_); }
  MessageWindow& Window() { return app_->Handoff().render_message_window; }
  void SetPage(std::vector<std::string> lines) {
    MessageWindow& w = Window();
    w.Clear();
    lines.resize(4);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(w.SetLine(i, lines[i].c_str()));
    w.page_complete = 0;
  }
  // The text-colour draws of one slot (outline copies and other slots left out).
  std::vector<DrawRecord> TextDraws(int32_t slot) const {
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : log_)
      if (r.slot == slot && r.colour == kText) out.push_back(r);
    return out;
  }

  CMorvane* app_ = nullptr;
  std::vector<DrawRecord> log_;
};

TEST_F(TextLayout, CharactersAreDrawnOutlineFirstAndAdvanceByTheirWidth) {
  SetPage({"A" + Sjis("あ") + "b", "", Sjis("い")});
  EXPECT_EQ(app_->LayoutMessageText(-1), -1);
  EXPECT_EQ(Window().page_complete, 1);
  const std::vector<DrawRecord> expected = {
      {2, "A", kX0 + 2, kY0 + 2, kOutline, 255},
      {2, "A", kX0, kY0, kText, 255},
      {2, Sjis("あ"), kX0 + 13 + 2, kY0 + 2, kOutline, 255},
      {2, Sjis("あ"), kX0 + 13, kY0, kText, 255},
      {2, "b", kX0 + 13 + 27 + 2, kY0 + 2, kOutline, 255},
      {2, "b", kX0 + 13 + 27, kY0, kText, 255},
      // Lines 0 and 1 are normal-sized: 27 + 15 each.
      {2, Sjis("い"), kX0 + 2, kY0 + 84 + 2, kOutline, 255},
      {2, Sjis("い"), kX0, kY0 + 84, kText, 255},
  };
  EXPECT_EQ(log_, expected);
}

TEST_F(TextLayout, SizeCodesPickTheFontAndTheLineHeight) {
  SetPage({"$L" + Sjis("大"), "$S" + Sjis("小") + "s", Sjis("中")});
  EXPECT_EQ(app_->LayoutMessageText(-1), -1);
  EXPECT_EQ(TextDraws(3), (std::vector<DrawRecord>{{3, Sjis("大"), kX0, kY0, kText, 255}}));
  const int32_t line1 = kY0 + 54 + 15, line2 = line1 + 13 + 15;
  // A size holds until the next code, across lines: line 2 is laid out small, and as its own size
  // is normal the small character sits in the middle of it, (27 - 13) / 2 lower.
  EXPECT_EQ(TextDraws(1), (std::vector<DrawRecord>{{1, Sjis("小"), kX0, line1, kText, 255},
                                                   {1, "s", kX0 + 13, line1, kText, 255},
                                                   {1, Sjis("中"), kX0, line2 + 7, kText, 255}}));
  EXPECT_EQ(TextDraws(2), std::vector<DrawRecord>{});
}

TEST_F(TextLayout, SmallerCharactersAlignInsideALargeLine) {
  struct Case {
    const char* code;
    int32_t drop;  // below the large character's top
  };
  for (const Case& c : {Case{"", 13}, Case{"$C", 13}, Case{"$U", 0}, Case{"$D", 27}}) {
    log_.clear();
    SetPage({std::string(c.code) + "$L" + Sjis("大") + "$M" + Sjis("中")});
    ASSERT_EQ(Window().size_class[0], 2);
    app_->LayoutMessageText(-1);
    const std::vector<DrawRecord> large = TextDraws(3), medium = TextDraws(2);
    ASSERT_EQ(large.size(), 1u);
    ASSERT_EQ(medium.size(), 1u);
    EXPECT_EQ(large[0].y, kY0) << c.code;
    EXPECT_EQ(medium[0].y - large[0].y, c.drop) << c.code;
    EXPECT_EQ(medium[0].x, kX0 + 54) << c.code;
  }
}

TEST_F(TextLayout, RubyIsCentredOverItsBase) {
  // A three-character ruby over a two-character base at normal size: 27 * 4 / 4 - 9 * 6 / 4 = 14.
  SetPage({Sjis("あ[x:かんじ]漢字[/]です"), "", "$S" + Sjis("[y:かな]仮名[/]")});
  ASSERT_EQ(Window().ruby.size(), 2u);
  app_->LayoutMessageText(-1);
  std::vector<DrawRecord> ruby;
  for (const DrawRecord& r : log_)
    if (r.slot == 4) ruby.push_back(r);
  const int32_t base_x = kX0 + 27;
  const int32_t line2 = kY0 + 2 * (27 + 15);
  // Small base of two characters with a two-character ruby: 13 * 4 / 4 - 9 * 4 / 4 = 4.
  const std::vector<DrawRecord> expected = {
      {4, Sjis("かんじ"), base_x + 14 + 2, kY0 - 8, kOutline, 255},
      {4, Sjis("かんじ"), base_x + 14, kY0 - 10, kText, 255},
      {4, Sjis("かな"), kX0 + 4 + 2, line2 - 8, kOutline, 255},
      {4, Sjis("かな"), kX0 + 4, line2 - 10, kText, 255},
  };
  EXPECT_EQ(ruby, expected);
}

TEST_F(TextLayout, PartialPagesStopAtTheCharactersShown) {
  const std::string ten = Sjis("一二三四五六七八九十");
  SetPage({ten, ten, ten, ten});
  struct Case {
    int count;
    size_t line0, line1;
    int result;
    uint8_t complete;
  };
  for (const Case& c : {Case{0, 0, 0, 0, 0}, Case{15, 10, 5, 0, 0}, Case{40, 10, 10, 0, 0}, Case{41, 10, 10, -1, 1},
                        Case{-1, 10, 10, -1, 1}}) {
    log_.clear();
    Window().page_complete = 0;
    EXPECT_EQ(app_->LayoutMessageText(c.count), c.result) << c.count;
    EXPECT_EQ(Window().page_complete, c.complete) << c.count;
    size_t on_line0 = 0, on_line1 = 0;
    for (const DrawRecord& r : TextDraws(2)) {
      if (r.y == kY0) ++on_line0;
      if (r.y == kY0 + 42) ++on_line1;
    }
    EXPECT_EQ(on_line0, c.line0) << c.count;
    EXPECT_EQ(on_line1, c.line1) << c.count;
  }
}

TEST_F(TextLayout, OddLineEndsAreHandledWithinTheLine) {
  // A lead byte that ends the line is drawn as one byte and advances half a character.
  const std::string lead = Sjis("あ").substr(0, 1);
  SetPage({"A" + lead, "B"});
  EXPECT_EQ(app_->LayoutMessageText(-1), -1);
  EXPECT_EQ(TextDraws(2), (std::vector<DrawRecord>{{2, "A", kX0, kY0, kText, 255},
                                                   {2, lead, kX0 + 13, kY0, kText, 255},
                                                   {2, "B", kX0, kY0 + 42, kText, 255}}));
  // A "$" without its code byte ends this frame's layout.
  log_.clear();
  SetPage({"A$", "B"});
  EXPECT_EQ(app_->LayoutMessageText(-1), 0);
  EXPECT_EQ(Window().page_complete, 0);
  EXPECT_EQ(TextDraws(2), (std::vector<DrawRecord>{{2, "A", kX0, kY0, kText, 255}}));
}

TEST_F(TextLayout, AnUndefinedCodeIsSkippedAndReportedOncePerPage) {
  SetPage({"A$Zb"});
  Window().typing_start = 100;
  for (int frame = 0; frame < 3; ++frame) {
    log_.clear();
    EXPECT_EQ(app_->LayoutMessageText(-1), -1);
    EXPECT_EQ(TextDraws(2),
              (std::vector<DrawRecord>{{2, "A", kX0, kY0, kText, 255}, {2, "b", kX0 + 13, kY0, kText, 255}}));
  }
  ASSERT_EQ(plat::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(plat::Cp932ToUtf8Lenient(plat::RecordedMessageBoxes()[0].text), "未定義の制御文字を発見しました");
  // The next page with the same fault is told again.
  SetPage({"A$Zb"});
  Window().typing_start = 180;
  app_->LayoutMessageText(-1);
  EXPECT_EQ(plat::RecordedMessageBoxes().size(), 2u);
}

TEST_F(TextLayout, TheTextIsOpaqueWhateverASpriteLeftOnTheSlots) {
  for (int i = 1; i <= 4; ++i) app_->GetFont(i)->SetAlpha(40);
  SetPage({Sjis("[x:る]字[/]")});
  app_->LayoutMessageText(-1);
  ASSERT_FALSE(log_.empty());
  for (const DrawRecord& r : log_) EXPECT_EQ(r.alpha, 255) << r;
}

TEST_F(TextLayout, TheLayerDrawsNamePlateAndTextFromTheRenderCopy) {
  MessageWindow& w = Window();
  SetPage({"A"});
  w.SetNamePlate(Sjis("名前").c_str());  // 4 bytes: plate x (180 - 60) / 2 = 60
  w.characters_shown = 1;
  w.chip_drawn = 1;
  w.option_notice = -1;
  app_->RenderMessageWindowLayer();
  const std::vector<DrawRecord> expected = {
      {2, Sjis("名前"), 0 + 60 + 49, 392 + 15, kOutline, 255},
      {2, Sjis("名前"), 0 + 60 + 47, 392 + 13, kText, 255},
      {2, "A", kX0 + 2, kY0 + 2, kOutline, 255},
      {2, "A", kX0, kY0, kText, 255},
  };
  EXPECT_EQ(log_, expected);
  // Without the chip the plate goes with the picture; the text stays. Shown 0: no text.
  log_.clear();
  w.chip_drawn = 0;
  app_->RenderMessageWindowLayer();
  EXPECT_EQ(log_, (std::vector<DrawRecord>{expected[2], expected[3]}));
  log_.clear();
  w.chip_drawn = 1;
  w.characters_shown = 0;
  app_->RenderMessageWindowLayer();
  EXPECT_EQ(log_, (std::vector<DrawRecord>{expected[0], expected[1]}));
  // An invisible window draws nothing.
  log_.clear();
  w.visible = 0;
  app_->RenderMessageWindowLayer();
  EXPECT_TRUE(log_.empty());
}

}  // namespace
