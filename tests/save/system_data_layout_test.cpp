// The byte layout of "system.dat": sizes, offsets, the key's place, field widths and the defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/data/save_texts.h"
#include "tests/save/save_fixture.h"

namespace {

using save_test::Int32At;
using save_test::Uint16At;

// Returns the encoder's bytes as a string so the fixture's Int32At, Uint16At and Unscramble can
// read them; extra_seconds is added to the stored play time and the key goes at the end.
std::string Encode(save_test::SystemState& state, int32_t extra_seconds, uint32_t key) {
  const std::vector<uint8_t> bytes = EncodeSystemData(state.settings, *state.cells, extra_seconds, key);
  return std::string(bytes.begin(), bytes.end());
}

TEST(SystemDataLayout, FileImageHasTheStoredOffsetsAndWidths) {
  save_test::SystemState state = save_test::DefaultState();
  state.settings.size = 9999;  // the writer always stores 396
  state.settings.play_time = 100;
  PersistentCellArray& c = *state.cells;
  c[12] = CMaskedInt(300);  // a picture mark above 255 is stored modulo 256
  c[kCellEndingMarks + 199] = CMaskedInt(1);
  c[8205] = CMaskedInt(77);                   // not stored
  c[kCellReadMarks + 4] = CMaskedInt(70000);  // 16 bits
  c[kCellGameValues + 1] = CMaskedInt(-5);
  c[kCellGlobalFlags + 0] = CMaskedInt(123456789);
  c[kCellGlobalFlags + 19] = CMaskedInt(-1);

  const std::string file = Encode(state, 25, 0xA1B2C3D4);
  // 396 bytes of settings, then the 18456-byte cell block, then the 4-byte key: 396 + 18456 + 4 =
  // 18856.
  ASSERT_EQ(file.size(), 18856u);
  EXPECT_EQ(static_cast<uint32_t>(Int32At(file, 18852)), 0xA1B2C3D4u);  // the key, in clear

  // Every check below reads the descrambled image; only the key is readable in the raw file.
  const std::string plain = save_test::Unscramble(file);
  EXPECT_EQ(Int32At(plain, 0), 396);
  EXPECT_EQ(Int32At(plain, 384), 125);  // play time plus the seconds since the start
  EXPECT_EQ(Int32At(plain, 12), 75);
  EXPECT_EQ(Int32At(plain, 388), -1);
  // The cell block starts right after the settings, and its first int32 is its own size.
  const size_t b = 396;
  EXPECT_EQ(Int32At(plain, b), 18456);
  // Picture marks are one byte per cell from b + 4, so cell 12 lands at b + 16 and holds 300 % 256
  // = 44.
  EXPECT_EQ(static_cast<uint8_t>(plain[b + 4 + 12]), 44);
  EXPECT_EQ(static_cast<uint8_t>(plain[b + 8004 + 199]), 1);
  // These ten bytes lie between the ending marks and the read marks, where cell 8205 would fall;
  // they stay zero.
  for (size_t i = 8204; i < 8214; ++i) EXPECT_EQ(plain[b + i], 0) << i;
  EXPECT_EQ(Uint16At(plain, b + 8214 + 2 * 4), 70000 % 65536);
  EXPECT_EQ(Uint16At(plain, b + 18214), 0);
  // 40 int32 game values fill b + 18216 to b + 18375, so the global flags begin at b + 18376.
  EXPECT_EQ(Int32At(plain, b + 18216 + 4), -5);
  EXPECT_EQ(Int32At(plain, b + 18376), 123456789);
  // 20 global flags end at 18376 + 80 = 18456, the block size stored at b.
  EXPECT_EQ(Int32At(plain, b + 18376 + 19 * 4), -1);

  // Read back: the widths show, the unstored cells keep what the caller set (the defaults: 0).
  save_test::SystemState back = save_test::DefaultState();
  ASSERT_EQ(DecodeSystemData(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &back.settings, *back.cells),
            SystemDataStatus::kOk);
  EXPECT_EQ((*back.cells)[12].Get(), 44);
  // Unstored cells are left as the caller set them, not cleared by the decoder.
  EXPECT_EQ((*back.cells)[8205].Get(), 0);
  EXPECT_EQ((*back.cells)[kCellReadMarks + 4].Get(), 70000 % 65536);
  EXPECT_EQ((*back.cells)[kCellGameValues + 1].Get(), -5);
  EXPECT_EQ((*back.cells)[kCellGlobalFlags + 19].Get(), -1);
  EXPECT_EQ(back.settings.play_time, 125);
}

TEST(SystemDataLayout, DefaultsOfTheSettingsBlock) {
  SettingsBlock s;
  // Filling with 0xAB makes any byte the default setter leaves untouched fail the byte-by-byte
  // checks.
  std::memset(&s, 0xAB, sizeof s);
  SetDefaultSettingsBlock(&s, "MACHINE-NAME-LONGER-THAN-16", "me");
  const std::string raw(reinterpret_cast<const char*>(&s), sizeof s);
  struct Expect {
    size_t offset;
    int32_t value;
  };
  for (const Expect& e :
       {Expect{0, 396}, Expect{8, 100}, Expect{12, 75}, Expect{16, 100}, Expect{20, 100}, Expect{76, 100},
        Expect{272, 100}, Expect{292, 0}, Expect{296, 10}, Expect{300, 100}, Expect{304, 50}, Expect{312, 0},
        Expect{380, 0}, Expect{384, 0}, Expect{388, -1}, Expect{392, -1}}) {
    EXPECT_EQ(Int32At(raw, e.offset), e.value) << "offset " << e.offset;
  }
  const size_t ones[] = {24, 278, 281, 283, 284, 286};
  // Offsets 8 to 23 and 76 to 275 are skipped because the int32 list or the string checks below
  // cover them.
  for (size_t i = 4; i < 292; ++i) {
    if (i >= 8 && i < 24) continue;
    if (i >= 76 && i < 276) continue;
    const bool one = std::find(std::begin(ones), std::end(ones), i) != std::end(ones);
    EXPECT_EQ(static_cast<uint8_t>(raw[i]), one ? 1 : 0) << "offset " << i;
  }
  EXPECT_STREQ(s.computer_name, "MACHINE-NAME-LO");  // cut to 15 bytes and terminated
  EXPECT_STREQ(s.user_name, "me");
  EXPECT_STREQ(s.font_face, save_texts::kDefaultFontFace);
}

// The decoder takes the settings size from offset 0 and finds the cell block there, so a longer
// settings block still loads.
TEST(SystemDataLayout, LargerSettingsBlockOfALaterLayoutLoads) {
  save_test::SystemState state = save_test::MarkedState(9);
  std::string plain = save_test::Unscramble(Encode(state, 0, 4242));
  // Four extra settings bytes; the flag block follows at 400.
  plain.insert(396, std::string(4, '\x5A'));
  save_test::PutInt32(&plain, 0, 400);
  // It is rescrambled with the same key so only the layout differs from a normal file.
  const std::string file = save_test::Scramble(plain, 4242);

  save_test::SystemState back = save_test::DefaultState();
  ASSERT_EQ(DecodeSystemData(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &back.settings, *back.cells),
            SystemDataStatus::kOk);
  // Whatever size the file gives, the loaded settings keep this layout's 396.
  EXPECT_EQ(back.settings.size, 396);
  EXPECT_EQ(save_test::MarkOf(back), 9);
  // 27 is the value MarkedState(9) put in flag 19, so the cells were read from the moved block.
  EXPECT_EQ((*back.cells)[kCellGlobalFlags + 19].Get(), 27);
  EXPECT_EQ((*back.cells)[kCellReadMarks + 4999].Get(), 9);
}

}  // namespace
