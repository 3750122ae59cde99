// The RLE0 and ZLC2 decoders on hand-made streams: each control kind, cuts at the unpacked size,
// back-references into the zeroed history, and streams that end too early.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/base/fpk_fixture.h"

using fpk_test::NameField;
using fpk_test::PutU32;
using fpk_test::ReadAll;
using testing_support::TempDir;

namespace {

FpkRleHeader RleHeader(uint32_t packed, uint32_t unpacked, uint32_t mode, const char* magic = "RLE0") {
  FpkRleHeader h = {};
  std::memcpy(h.magic, magic, 4);
  h.packed_size = packed;
  h.unpacked_size = unpacked;
  h.mode = mode;
  return h;
}

TEST(FpkRle, DecodesEachControlKindAndCutsAtTheUnpackedSize) {
  struct Case {
    const char* label;
    std::string packed;
    uint32_t unpacked;
    uint32_t mode;
    bool ok;
    std::string out;
  };
  const std::string sixty_four = fpk_test::RandomData(64, 3);
  const Case cases[] = {
      {"byte run 0x40 is 65 times", "\x40x", 65, 1, true, std::string(65, 'x')},
      {"literal 0x00 is 64 bytes", std::string(1, '\0') + sixty_four, 64, 1, true, sixty_four},
      {"3-byte unit 0xC1 twice",
       "\xC1"
       "abc",
       6, 1, true, "abcabc"},
      {"2-byte unit 0x80 is 65 times",
       "\x80"
       "ab",
       130, 1, true,
       [] {
         std::string s;
         for (int i = 0; i < 65; ++i) s += "ab";
         return s;
       }()},
      {"mixed",
       "\x02xy\x41z\x81"
       "12",
       8, 1, true, "xyzz1212"},
      {"run cut at the end", "\x45z", 4, 1, true, "zzzz"},
      {"unit cut inside a unit",
       "\xC2"
       "abc",
       7, 1, true, "abcabca"},
      {"literal cut at the end",
       "\x05"
       "abcde",
       3, 1, true, "abc"},
      {"bytes after a full output are ignored",
       "\x01"
       "a\x41z",
       1, 1, true, "a"},
      {"literal runs out",
       "\x05"
       "ab",
       5, 1, false, ""},
      {"unit runs out",
       "\xC1"
       "ab",
       6, 1, false, ""},
      {"output left short", "\x41x", 5, 1, false, ""},
      {"empty", "", 0, 1, true, ""},
      {"mode 0 copies", "hello", 5, 0, true, "hello"},
      {"mode 0 shorter than claimed", "hello", 6, 0, false, ""},
      {"mode 2 refused", "\x41x", 2, 2, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string out(c.unpacked, '\x55');
    FpkRleHeader h = RleHeader(static_cast<uint32_t>(c.packed.size()), c.unpacked, c.mode);
    bool ok =
        CFPK::DecodeRle(h, reinterpret_cast<const uint8_t*>(c.packed.data()), reinterpret_cast<uint8_t*>(out.data()));
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.out);
    }
  }
  std::string out(2, '\0');
  EXPECT_FALSE(CFPK::DecodeRle(RleHeader(2, 2, 1, "RLE1"), reinterpret_cast<const uint8_t*>("\x41x"),
                               reinterpret_cast<uint8_t*>(out.data())));
}

// One-member compact archive whose member holds `member` as it stands, followed by a trailing
// member so that the first one never ends at the end of the file.
std::string ArchiveOf(const TempDir& dir, const std::string& member, const std::string& after = "TAIL") {
  const uint32_t base = 4 + 2 * 32;
  std::string bytes = fpk_test::CompactArchive(
      2,
      {{base, static_cast<uint32_t>(member.size()), NameField("m")},
       {base + static_cast<uint32_t>(member.size()), static_cast<uint32_t>(after.size()), NameField("after")}},
      member + after);
  return dir.Write("d.fpk", bytes);
}

std::string Zlc2(uint32_t unpacked, const std::string& stream) {
  std::string out = "ZLC2";
  PutU32(&out, unpacked);
  return out + stream;
}

TEST(FpkZlc2, DecodesHandMadeStreams) {
  struct Case {
    const char* label;
    std::string member;
    bool opens;
    std::string out;
  };
  const Case cases[] = {
      // Flag 0x80: a back-reference first. b0 = 0 and b1 >> 4 = 0 mean 4096 back: the zeroed history.
      {"reference before the start copies zeros",
       Zlc2(19, std::string("\x80\x00\x0F"
                            "A",
                            4)),
       true, std::string(18, '\0') + "A"},
      {"distance 1 repeats one byte",
       Zlc2(19,
            "\x40"
            "A\x01\x0F"),
       true, std::string(19, 'A')},
      {"overlapping copy",
       Zlc2(12,
            "\x10"
            "abc\x03\x06"),
       true, "abcabcabcabc"},
      {"reads stop at the unpacked size",
       Zlc2(4, std::string("\x10"
                           "abc\x03\x00",
                           6)),
       true, "abca"},
      {"literals over two flag bytes",
       Zlc2(10, std::string("\x00"
                            "abcdefgh\x00"
                            "ij",
                            12)),
       true, "abcdefghij"},
      {"empty member", Zlc2(0, ""), true, ""},
      {"stream ends early: the bytes there are",
       Zlc2(100, std::string("\x00"
                             "xyz",
                             4)),
       true, "xyz"},
      {"reference cut in half", Zlc2(5, std::string("\x80\x01", 2)), true, ""},
      {"no stream for a non-empty member", Zlc2(5, ""), false, ""},
      {"unpacked size above 2 GB",
       Zlc2(0x80000000u, std::string("\x00"
                                     "a",
                                     2)),
       false, ""},
      // Too short to hold the size: an ordinary stored member.
      {"tag without size", "ZLC2ab", true, "ZLC2ab"},
      {"RLE0 tag without header", "RLE0 and a short tail", true, "RLE0 and a short tail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::string path = ArchiveOf(dir, c.member);
    CFPK reader;
    ASSERT_TRUE(reader.Create(path.c_str()));
    ASSERT_EQ(reader.Open("m"), c.opens);
    if (!c.opens) continue;
    // The member ends where the directory says: the following member is never decoded as part of it.
    EXPECT_EQ(ReadAll(reader, 1), c.out);
    ASSERT_TRUE(reader.Open("m"));
    EXPECT_EQ(ReadAll(reader, 4096), c.out);
    ASSERT_TRUE(reader.Open("after"));
    EXPECT_EQ(ReadAll(reader, 4096), "TAIL");
  }
}

// A member that decodes to exactly two chunks, made of back-references that span chunk borders
// and reach into the history carried over from the previous chunk.
TEST(FpkZlc2, ReferencesAcrossChunkBordersUseTheCarriedHistory) {
  const int32_t size = 2 * CFPK::kChunkSize;
  std::string data = fpk_test::RandomData(4096, 9);
  while (data.size() < static_cast<size_t>(size)) data += data.substr(data.size() - 4096, 4096);
  data.resize(size);
  std::string packed = fpk::EncodeZlc2(data);
  EXPECT_LT(packed.size(), static_cast<size_t>(size) / 2);
  TempDir dir;
  CFPK reader;
  ASSERT_TRUE(reader.Create(ArchiveOf(dir, packed).c_str()));
  ASSERT_TRUE(reader.Open("m"));
  EXPECT_EQ(reader.GetFileSize(), size);
  EXPECT_TRUE(ReadAll(reader, 1) == data);
  ASSERT_TRUE(reader.Seek(0, 0));
  EXPECT_TRUE(ReadAll(reader, size) == data);
}

// Random streams against the decoding rule written out plainly: every mix of literals and
// references, every distance (those that read the bytes they write among them) and length, read
// whole (straight into the caller's buffer), in odd pieces and byte by byte.
TEST(FpkZlc2, RandomStreamsDecodeAsTheRuleSays) {
  std::mt19937 rng(5);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::string stream;
    std::string history(4096, '\0');  // the zeroed history, then the output
    // Some rounds keep every reference near (many read their own bytes), some favour literals.
    const uint32_t near = round % 3 == 0 ? 32 : 4096, literal_share = 1 + round % 5;
    while (history.size() < 300000) {
      uint8_t flags = 0;
      std::string items;
      for (int i = 0; i < 8; ++i) {
        flags = static_cast<uint8_t>(flags << 1);
        if (rng() % 8 < literal_share) {
          const char c = static_cast<char>(rng() % 7 == 0 ? rng() : 'a' + rng() % 4);
          items += c;
          history += c;
          continue;
        }
        flags |= 1;
        const uint32_t distance = rng() % 5 == 0 ? 1 + rng() % 24 : 1 + rng() % near;
        const uint32_t length = 3 + rng() % 16;
        const uint32_t coded = distance == 4096 ? 0 : distance;
        items += static_cast<char>(coded & 0xFF);
        items += static_cast<char>((coded >> 8) << 4 | (length - 3));
        for (uint32_t k = 0; k < length; ++k) history += history[history.size() - distance];
      }
      stream += static_cast<char>(flags);
      stream += items;
    }
    const std::string expected = history.substr(4096);
    TempDir dir;
    CFPK reader;
    ASSERT_TRUE(reader.Create(ArchiveOf(dir, Zlc2(static_cast<uint32_t>(expected.size()), stream)).c_str()));
    for (int32_t step : {static_cast<int32_t>(expected.size()), 100000, 7777, 1}) {
      SCOPED_TRACE(step);
      ASSERT_TRUE(reader.Open("m"));
      EXPECT_TRUE(ReadAll(reader, step) == expected);
    }
  }
}

}  // namespace
