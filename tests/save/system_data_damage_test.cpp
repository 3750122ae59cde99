// Damaged "system.dat" images: each is refused with its box and changes nothing; fields that can be
// read but lie outside what the engine can use are clamped.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/data/save_texts.h"
#include "tests/save/save_fixture.h"

namespace {

// One key scrambles every image here, so a field can be edited in the plain bytes and the image
// scrambled again with the same key.
constexpr uint32_t kKey = 0x5EED1234;

std::string GoodPlain() {
  save_test::SystemState state = save_test::MarkedState(3);
  const std::vector<uint8_t> bytes = EncodeSystemData(state.settings, *state.cells, 0, kKey);
  // Returns the plain image without its trailing key, so cases can cut or patch fields at fixed
  // offsets and then call Scramble to add a key back.
  return save_test::Unscramble(std::string(bytes.begin(), bytes.end()));
}

SystemDataStatus Decode(const std::string& file, save_test::SystemState* into) {
  // Decodes straight into the given state, so a refused image can be checked for having left the
  // state alone.
  return DecodeSystemData(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &into->settings, *into->cells);
}

struct DamageCase {
  const char* name;
  std::string (*make)();
  SystemDataStatus status;
};

// In the layout these cases assume, the settings block spans bytes 0..395 with its size, 396, at
// offset 0. The flag block's size, 18456, sits at 396, and the 4-byte key follows at 18852, making
// 18856 bytes in all. Cutting to 395 bytes leaves the settings incomplete and gives kTooShort,
// while any later cut or extra byte gives kDamaged.
const DamageCase kCases[] = {
    {"empty", [] { return std::string(); }, SystemDataStatus::kTooShort},
    {"settings cut short", [] { return save_test::Scramble(GoodPlain(), kKey).substr(0, 395); },
     SystemDataStatus::kTooShort},
    {"cut inside the flag block", [] { return save_test::Scramble(GoodPlain(), kKey).substr(0, 9000); },
     SystemDataStatus::kDamaged},
    {"last byte missing", [] { return save_test::Scramble(GoodPlain(), kKey).substr(0, 18855); },
     SystemDataStatus::kDamaged},
    {"trailing garbage", [] { return save_test::Scramble(GoodPlain(), kKey) + "xyz"; }, SystemDataStatus::kDamaged},
    {"wrong key", [] { return save_test::Scramble(GoodPlain(), kKey).substr(0, 18852) + "\x01\x02\x03\x04"; },
     SystemDataStatus::kDamaged},
    {"zero key", [] { return GoodPlain() + std::string(4, '\0'); }, SystemDataStatus::kDamaged},
    {"garbage everywhere", [] { return std::string(18856, '\x77'); }, SystemDataStatus::kDamaged},
    {"settings size beyond the file",
     [] {
       std::string p = GoodPlain();
       save_test::PutInt32(&p, 0, 0x7FFFFFF0);
       return save_test::Scramble(p, kKey);
     },
     SystemDataStatus::kDamaged},
    {"negative settings size",
     [] {
       std::string p = GoodPlain();
       save_test::PutInt32(&p, 0, -396);
       return save_test::Scramble(p, kKey);
     },
     SystemDataStatus::kDamaged},
    {"flag block size wrong",
     [] {
       std::string p = GoodPlain();
       save_test::PutInt32(&p, 396, 18455);
       return save_test::Scramble(p, kKey);
     },
     SystemDataStatus::kDamaged},
    {"settings block of an older, smaller layout",
     [] {
       std::string p = GoodPlain();
       p.erase(392, 4);
       save_test::PutInt32(&p, 0, 392);
       return save_test::Scramble(p, kKey);
     },
     SystemDataStatus::kWrongVersion},
    {"flag block of an older, smaller layout",
     [] {
       std::string p = GoodPlain();
       p.resize(p.size() - 80);
       save_test::PutInt32(&p, 396, 18456 - 80);
       return save_test::Scramble(p, kKey);
     },
     SystemDataStatus::kWrongVersion},
};

TEST(SystemDataDamage, EachDamageIsRefusedWithItsBoxAndChangesNothing) {
  for (const DamageCase& c : kCases) {
    // Each case starts from mark 50, so an unchanged mark afterwards shows that a refused decode
    // wrote nothing into the settings.
    save_test::SystemState state = save_test::MarkedState(50);
    EXPECT_EQ(Decode(c.make(), &state), c.status) << c.name;
    EXPECT_EQ(save_test::MarkOf(state), 50) << c.name;
    // This flag cell holds 150 in the marked state, so this check covers the cells as well as the
    // settings.
    EXPECT_EQ((*state.cells)[kCellGlobalFlags + 19].Get(), 150) << c.name;
  }
  // Every failing status maps to its own box text. kMissing maps to none, so a first start shows
  // no box.
  EXPECT_STREQ(SystemDataMessage(SystemDataStatus::kTooShort), save_texts::kSysAbnormal);
  EXPECT_STREQ(SystemDataMessage(SystemDataStatus::kReadFailed), save_texts::kSysReadFailed);
  EXPECT_STREQ(SystemDataMessage(SystemDataStatus::kDamaged), save_texts::kSysDamaged);
  EXPECT_STREQ(SystemDataMessage(SystemDataStatus::kWrongVersion), save_texts::kSysWrongVersion);
  EXPECT_EQ(SystemDataMessage(SystemDataStatus::kMissing), nullptr);
}

TEST(SystemDataDamage, OutOfRangeSettingsAreClampedAndTextsTerminated) {
  std::string plain = GoodPlain();
  struct Field {
    size_t offset;
    int32_t stored;
    int32_t loaded;
  };
  // Each row gives the offset, the out-of-range value written there, and the value the engine
  // keeps. For example, 1000 at offset 296 loads as 30, and both 10 and -2 at 388 load as -1.
  const Field fields[] = {
      {8, 250, 100}, {12, -4, 0},     {16, 101, 100},   {20, 1 << 30, 100}, {76 + 11 * 4, -1, 0},
      {292, 7, 0},   {296, 1000, 30}, {296 + 4, -9, 0}, {304, 400, 100},    {312, 8, 0},
      {380, 10, 0},  {384, -50, 0},   {388, 10, -1},    {388, -2, -1},      {392, 100, -1},
  };
  save_test::SystemState state = save_test::DefaultState();
  for (const Field& f : fields) {
    // Edits pile up in plain without being undone, so each decode also carries every earlier
    // out-of-range field and must still clamp them all.
    save_test::PutInt32(&plain, f.offset, f.stored);
    ASSERT_EQ(Decode(save_test::Scramble(plain, kKey), &state), SystemDataStatus::kOk);
    // Reading the loaded struct at the same offset assumes its bytes lie as they do in the file.
    const std::string raw(reinterpret_cast<const char*>(&state.settings), sizeof state.settings);
    EXPECT_EQ(save_test::Int32At(raw, f.offset), f.loaded) << "offset " << f.offset << " stored " << f.stored;
  }
  // Names and the font face without a terminator are cut at their last byte; an empty face falls back.
  std::memset(plain.data() + 316, 'N', 16 + 16);
  // The two 16-byte name fields from offset 316 have just lost their terminators, and the 32-byte
  // face at 348 is now empty.
  std::memset(plain.data() + 348, 0, 32);
  ASSERT_EQ(Decode(save_test::Scramble(plain, kKey), &state), SystemDataStatus::kOk);
  // A 16-byte field with no terminator keeps 15 bytes, because its last byte becomes the
  // terminator.
  EXPECT_EQ(std::string(state.settings.computer_name), std::string(15, 'N'));
  EXPECT_EQ(std::string(state.settings.user_name), std::string(15, 'N'));
  EXPECT_STREQ(state.settings.font_face, save_texts::kDefaultFontFace);
  // A full 32-byte face with no terminator keeps 31 characters rather than falling back to the
  // default.
  std::memset(plain.data() + 348, 'F', 32);
  ASSERT_EQ(Decode(save_test::Scramble(plain, kKey), &state), SystemDataStatus::kOk);
  EXPECT_EQ(std::string(state.settings.font_face), std::string(31, 'F'));
}

}  // namespace
