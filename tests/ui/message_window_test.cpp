// The message-window record: lines with their markup, size classes, ruby and the name plate.
#include "engine/ui/message_window.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/codepage.h"

namespace {

std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(plat::Utf8ToCp932(utf8, &out));
  return out;
}

TEST(MessageWindow, SizeClassIsTheLargestNamed) {
  struct Case {
    const char* text;
    int size;
  };
  const Case cases[] = {
      {"plain", 1}, {"$Ssmall", 0}, {"$Mmid", 1}, {"$S$L", 2},  {"$L then $S", 2},
      {"$M$S", 1},  {"[$L]x", 1},   {"$", 1},     {"$Cred", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(GetTextSizeClass(c.text), c.size) << c.text;
  // A "$" that is the second byte of a double-byte character is not a control pair.
  EXPECT_EQ(GetTextSizeClass("\x81$L"), 1);
}

TEST(MessageWindow, LinesLoseTheirTagsAndKeepTheirRuby) {
  MessageWindow w;
  std::string text = "[x:" + Sjis("かな") + "]" + Sjis("漢字") + "[/]" + Sjis("です");
  ASSERT_TRUE(w.SetLine(2, text.c_str()));
  EXPECT_EQ(std::string(w.line[2].GetString()), Sjis("漢字です"));
  ASSERT_EQ(w.ruby.size(), 1u);
  EXPECT_EQ(std::string(w.ruby[0].text.GetString()), Sjis("かな"));
  EXPECT_EQ(w.ruby[0].position, 0);
  EXPECT_EQ(w.ruby[0].line, 2);
  EXPECT_EQ(w.ruby[0].ruby_length, 4);
  EXPECT_EQ(w.ruby[0].base_length, 4);

  struct Case {
    const char* text;
    const char* shown;
    size_t ruby;
  };
  const Case cases[] = {
      {"a[tag]b", "ab", 0},     // a tag without a colon is only removed
      {"ab[open", "ab", 0},     // an unclosed tag removes the rest
      {"[:r]base", "base", 0},  // a ruby never closed adds nothing
      {"$Lx[:rb]ab[/]", "$Lxab", 1},
  };
  for (const Case& c : cases) {
    MessageWindow m;
    m.SetLine(0, c.text);
    EXPECT_STREQ(m.line[0].GetString(), c.shown) << c.text;
    EXPECT_EQ(m.ruby.size(), c.ruby) << c.text;
  }
  MessageWindow m;
  m.SetLine(0, "$Lx[:rb]ab[/]");
  EXPECT_EQ(m.ruby[0].position, 3);  // "$L" counts 2, "x" 1
  EXPECT_EQ(m.ruby[0].base_length, 2);
  EXPECT_EQ(m.size_class[0], 2);
}

TEST(MessageWindow, LinesOutsideTheWindowChangeNothing) {
  MessageWindow w;
  w.SetLine(0, "keep");
  EXPECT_FALSE(w.SetLine(4, "x"));
  EXPECT_FALSE(w.SetLine(-1, "x"));
  EXPECT_STREQ(w.line[0].GetString(), "keep");
}

TEST(MessageWindow, NamePlateIsCentredInItsBox) {
  MessageWindow w;
  w.SetNamePlate("abcdefghijkl");
  EXPECT_EQ(w.name_plate_x, 0);
  w.SetNamePlate("ab");
  EXPECT_EQ(w.name_plate_x, 75);
  w.SetNamePlate("abcdefghijklm");
  EXPECT_EQ(w.name_plate_x, -7);  // truncated toward zero
  w.Clear();
  EXPECT_TRUE(w.name_plate.IsEmpty());
  EXPECT_EQ(w.name_plate_x, 0);
}

}  // namespace
