// Damaged archives: truncated, lying or garbage bytes make Create or Open fail (or a read come up
// short) and never make the reader read, write or allocate beyond what the file holds.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/base/fpk_fixture.h"

using fpk_test::CompactArchive;
using fpk_test::NameField;
using fpk_test::PutU32;
using fpk_test::RawEntry;
using fpk_test::ReadAll;
using fpk_test::TrailerArchive;
using testing_support::TempDir;

namespace {

// Builds an RLE0 member: the four-byte tag, then six 32-bit words (zero, packed size, unpacked
// size, mode, zero), then the stream bytes as given, so each header field can be set to a false
// value.
std::string RleMember(uint32_t packed, uint32_t unpacked, uint32_t mode, const std::string& bytes) {
  std::string out = "RLE0";
  PutU32(&out, 0);
  PutU32(&out, packed);
  PutU32(&out, unpacked);
  PutU32(&out, mode);
  PutU32(&out, 0);
  return out + bytes;
}

// A compact archive with member "m" holding `member` and a good member "ok" after it.
std::string WithMember(const std::string& member, uint32_t size_field = UINT32_MAX, uint32_t offset_field = 0) {
  // 68 is the offset right after a 4-byte head and two 32-byte directory entries; member "m"
  // starts there unless told otherwise.
  const uint32_t base = 4 + 2 * 32;
  // UINT32_MAX means "use the member's real length", so a size field of exactly UINT32_MAX cannot
  // be asked for.
  uint32_t size = size_field == UINT32_MAX ? static_cast<uint32_t>(member.size()) : size_field;
  // Zero means "use base", so an offset field of 0 cannot be asked for either.
  uint32_t offset = offset_field == 0 ? base : offset_field;
  // Entry "ok" is placed from the real length of `member`, so it stays correct however m's own
  // fields lie.
  return CompactArchive(
      2, {{offset, size, NameField("m")}, {base + static_cast<uint32_t>(member.size()), 4, NameField("ok")}},
      member + "good");
}

TEST(FpkBadInput, DamagedDirectoriesFailCreate) {
  std::string huge_count;
  // A count of 0x00FFFFFF followed by only 100 bytes, far too few for the directory that count
  // claims.
  PutU32(&huge_count, 0x00FFFFFF);
  huge_count += std::string(100, 'x');
  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"count word cut", std::string("\x01\x00", 2)},
      {"count larger than the file", huge_count},
      {"directory one byte short", CompactArchive(1, {{36, 0, NameField("a")}}, "").substr(0, 35)},
      {"trailer missing", std::string("\x01\x00\x00\x80", 4)},
      {"trailer cut", std::string("\x00\x00\x00\x80\x00\x00\x00", 7)},
      {"directory offset past the end", TrailerArchive(0x80000001u, "abcd", {}, 7) + std::string(36, 'z')},
      {"masked count larger than the file", TrailerArchive(0x80FFFFFFu, "", {}, 7)},
      {"plain count larger than the file", TrailerArchive(0x01FFFFFFu, "", {}, 0)},
      {"directory offset far away",
       [] {
         // Builds a valid empty archive, then overwrites its last four bytes with all ones to give
         // the far-away offset.
         std::string s = TrailerArchive(0x80000000u, "", {}, 0);
         s.replace(s.size() - 4, 4, "\xff\xff\xff\xff");
         return s;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::string path = dir.Write("bad.fpk", c.bytes);
    CFPK reader;
    // Every case must fail Create, and the reader must then behave as empty.
    EXPECT_FALSE(reader.Create(path.c_str()));
    // A failed Create leaves the reader empty.
    EXPECT_EQ(reader.GetMemberCount(), 0);
    EXPECT_FALSE(reader.Open("a"));
    // Read must report zero bytes, so nothing is written to the one-byte destination.
    EXPECT_EQ(reader.Read(&reader, 1), 0);
  }
  CFPK reader;
  // A path inside a folder that does not exist fails the same way.
  EXPECT_FALSE(reader.Create("/nonexistent/folder/none.fpk"));
}

TEST(FpkBadInput, EmptyDirectoriesOpenAndFindNothing) {
  const std::string cases[] = {
      CompactArchive(0, {}, ""),
      TrailerArchive(0x80000000u, "", {}, 0x5555AAAAu),
      TrailerArchive(0x01000000u, "data", {}, 0),
  };
  for (const std::string& bytes : cases) {
    TempDir dir;
    CFPK reader;
    // An empty directory is no failure: Create succeeds in all three layouts.
    ASSERT_TRUE(reader.Create(dir.Write("e.fpk", bytes).c_str()));
    EXPECT_EQ(reader.GetMemberCount(), 0);
    EXPECT_FALSE(reader.Open("anything"));
    // Even the empty name finds nothing.
    EXPECT_FALSE(reader.Open(""));
  }
}

// Member "m" is damaged in each case; member "ok" beside it always reads.
TEST(FpkBadInput, DamagedMembersFailOpenOrComeUpShort) {
  struct Case {
    const char* label;
    std::string archive;
    // Whether Open("m") succeeds; `reads` is then everything it yields.
    bool opens;
    std::string reads;
  };
  // 80 bytes: the 68 of head and directory, the 8 bytes of "abcdefgh", then the 4 of "good", so an
  // offset of 80 with size 0 sits exactly at the end.
  const uint32_t end_of_file = 4 + 2 * 32 + 8 + 4;
  const Case cases[] = {
      {"offset past the end", WithMember("abcdefgh", 8, 5000), false, ""},
      {"size past the end", WithMember("abcdefgh", 100), false, ""},
      {"offset and size wrap 32 bits", WithMember("abcdefgh", 0xFFFFFFF0u, 0x20), false, ""},
      {"empty member at the very end", WithMember("abcdefgh", 0, end_of_file), true, ""},
      {"RLE0 unpacked size huge", WithMember(RleMember(2, 0x7FFFFFFF, 1, "\x41x")), false, ""},
      {"RLE0 unpacked size negative", WithMember(RleMember(2, 0xFFFFFFFF, 1, "\x41x")), false, ""},
      {"RLE0 packed size past the member", WithMember(RleMember(50, 2, 1, "\x41x")), false, ""},
      {"RLE0 packed size huge", WithMember(RleMember(0xFFFFFFF0u, 2, 1, "\x41x")), false, ""},
      {"RLE0 mode 2", WithMember(RleMember(2, 2, 2, "\x41x")), false, ""},
      {"RLE0 stream runs out", WithMember(RleMember(2, 5, 1, "\x03x")), false, ""},
      {"RLE0 mode 0 claims more than it holds", WithMember(RleMember(2, 3, 0, "xy")), false, ""},
      {"RLE0 good", WithMember(RleMember(2, 2, 1, "\x41x")), true, "xx"},
      {"ZLC2 unpacked size negative",
       WithMember(std::string("ZLC2\xff\xff\xff\xff\x00"
                              "a",
                              10)),
       false, ""},
      {"ZLC2 stream runs out",
       WithMember(std::string("ZLC2\x10\x00\x00\x00\x00"
                              "ab",
                              11)),
       true, "ab"},
      {"ZLC2 huge size, short stream",
       WithMember(std::string("ZLC2\xff\xff\xff\x7f\x00"
                              "ab",
                              11)),
       true, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    CFPK reader;
    ASSERT_TRUE(reader.Create(dir.Write("m.fpk", c.archive).c_str()));
    EXPECT_EQ(reader.Open("m"), c.opens);
    if (c.opens) {
      EXPECT_EQ(ReadAll(reader, 1000), c.reads);
    } else {
      // A failed Open leaves no member open: size 0, nothing read, and Seek refused.
      EXPECT_EQ(reader.GetFileSize(), 0);
      EXPECT_EQ(reader.Read(&reader, 1), 0);
      EXPECT_FALSE(reader.Seek(0, 0));
    }
    // Opened after m in every case, showing m's damage does not spoil the reader or its neighbour.
    ASSERT_TRUE(reader.Open("ok"));
    EXPECT_EQ(ReadAll(reader, 1000), "good");
  }
}

// A name that fills its 24 bytes without a terminator is never matched (nor read past).
TEST(FpkBadInput, NameWithoutTerminatorIsNeverFound) {
  // Exactly 24 letters, filling the whole name field with no terminator.
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWX";
  for (bool masked : {false, true}) {
    std::vector<RawEntry> entries = {{4, 3, full, CFPK::HashName(full.c_str())},
                                     {7, 2, NameField("ok"), CFPK::HashName("ok")}};
    // Keeps the two entries in ascending hash order, lower first.
    if (entries[1].hash < entries[0].hash) std::swap(entries[0], entries[1]);
    // In both layouts "bad" (3 bytes) belongs to the full name and "ok" (2 bytes) follows it in
    // the data "badok"; 68 and 71 are those places after the compact head and two entries.
    std::string bytes = masked ? TrailerArchive(0x80000002u, "badok", entries, 0x01020304u)
                               : CompactArchive(2, {{68, 3, full}, {71, 2, NameField("ok")}}, "badok");
    TempDir dir;
    CFPK reader;
    ASSERT_TRUE(reader.Create(dir.Write("n.fpk", bytes).c_str()));
    EXPECT_FALSE(reader.Open(full.c_str()));
    // A 23-letter prefix must not match either, so a comparison may not stop early or run past the
    // field.
    EXPECT_FALSE(reader.Open(full.substr(0, 23).c_str()));
    // The stored name is "ok", so this lookup finds it regardless of case.
    ASSERT_TRUE(reader.Open("OK"));
    EXPECT_EQ(ReadAll(reader, 10), "ok");
  }
}

// Garbage of many lengths and seeds: whatever Create and Open accept reads within bounds.
TEST(FpkBadInput, RandomBytesNeverMisbehave) {
  TempDir dir;
  // A fixed seed makes each of the 300 rounds reproducible; lengths stay under 400 bytes.
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = fpk_test::RandomData(rng() % 400, rng());
    if (round % 3 == 0 && bytes.size() >= 4) bytes[3] = 0;  // compact layout
    // The remaining third of rounds keeps its bytes exactly as drawn.
    if (round % 3 == 1 && bytes.size() >= 4) bytes[2] = bytes[1] = 0;
    std::string path = dir.Write("r.fpk", bytes);
    CFPK reader;
    if (!reader.Create(path.c_str())) continue;
    // At most the first 8 members are tried per round, keeping the run short.
    for (int32_t i = 0; i < std::min(reader.GetMemberCount(), 8); ++i) {
      // Zero-filled and one byte longer than the field, so a 24-byte name without terminator still
      // ends within the buffer.
      char name[25] = {};
      std::memcpy(name, reader.GetDirectory()[i].name, 24);
      if (!reader.Open(name)) continue;
      std::string all = ReadAll(reader, 37);
      // Nothing read may exceed the reported size; a negative size counts as zero.
      EXPECT_LE(static_cast<int64_t>(all.size()), std::max<int64_t>(reader.GetFileSize(), 0));
    }
  }
}

}  // namespace
