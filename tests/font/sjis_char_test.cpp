// Shift-JIS character codes: splitting text into codes and converting codes to Unicode.
#include "platform/font/sjis_char.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

TEST(SjisChar, ReadsOneAndTwoByteCharactersAndALoneLeadAtTheEnd) {
  // "A", "あ", half-width "ｱ", "亜", then a lead byte cut off by the end of the text.
  constexpr std::string_view text = "A\x82\xA0\xB1\x88\x9F\x82";
  std::vector<uint32_t> codes;
  size_t pos = 0;
  while (pos < text.size()) codes.push_back(plat::ReadSjisChar(text, &pos));
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x41, 0x82A0, 0xB1, 0x889F, 0x82}));
  EXPECT_EQ(plat::ReadSjisChar(text, &pos), 0u);
  EXPECT_EQ(pos, text.size());
}

TEST(SjisChar, ConvertsCharactersOfCodePage932) {
  struct Case {
    uint32_t code;
    char32_t code_point;
  };
  constexpr Case kCases[] = {
      {0x20, 0x20},     {0x41, 0x41},     {0x5C, 0x5C},     {0x7E, 0x7E},      // ASCII stays
      {0xA1, 0xFF61},   {0xB1, 0xFF71},   {0xDF, 0xFF9F},                      // half-width katakana
      {0x8140, 0x3000}, {0x82A0, 0x3042}, {0x889F, 0x4E9C}, {0xEAA4, 0x7199},  // JIS X 0208
      {0x8740, 0x2460}, {0xFC4B, 0x9ED1}, {0xF040, 0xE000},                    // vendor rows, user area
  };
  for (const Case& c : kCases) {
    char32_t got = 0;
    EXPECT_TRUE(plat::SjisCodeToCodePoint(c.code, &got)) << std::hex << c.code;
    EXPECT_EQ(got, c.code_point) << std::hex << c.code;
  }
}

TEST(SjisChar, RefusesCodesThatAreNoCharacter) {
  constexpr uint32_t kInvalid[] = {
      0x81,                               // a lead byte on its own
      0x80,    0xA0,       0xFD,   0xFF,  // single bytes without a character
      0x8120,  0x817F,     0x81FD,        // trail byte out of range
      0x4142,                             // first byte is no lead byte
      0x8540,                             // unassigned row
      0x10000, 0xFFFFFFFF,
  };
  for (uint32_t code : kInvalid) {
    char32_t got = 0;
    EXPECT_FALSE(plat::SjisCodeToCodePoint(code, &got)) << std::hex << code;
  }
}

}  // namespace
