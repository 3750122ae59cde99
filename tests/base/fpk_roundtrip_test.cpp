// Archives written by the packer read back exactly through CFPK, for every layout and packing.
#include <gtest/gtest.h>

#include <map>

#include "tests/base/fpk_fixture.h"
#include "tests/support/temp_dir.h"

using fpk_test::MixedData;
using fpk_test::RandomData;
using fpk_test::ReadAll;
using fpk_test::WriteArchive;
using testing_support::TempDir;

namespace {

// Each format is a directory layout plus whether its entries carry name hashes; the label names
// the test instances and the SCOPED_TRACE lines.
struct Format {
  const char* label;
  fpk::Layout layout;
  bool hashed;
};
// Three formats times the four packings below give the twelve instances of FpkRoundTrip.
constexpr Format kFormats[] = {
    {"compact", fpk::Layout::kCompact, false},
    {"trailer_plain", fpk::Layout::kTrailer, false},
    {"trailer_hashed", fpk::Layout::kTrailer, true},
};
// kAuto lets the packer choose per member, so the chosen packing is read back from the member
// report rather than from this list.
constexpr fpk::Packing kPackings[] = {fpk::Packing::kStored, fpk::Packing::kZlc2, fpk::Packing::kRle0,
                                      fpk::Packing::kAuto};
// Around the 4-byte tag, the 4096-byte window, the 65536-byte chunk, and several chunks.
constexpr size_t kSizes[] = {0,    1,     2,     3,     4,     5,      4095,   4096,
                             4097, 65511, 65535, 65536, 65537, 131072, 200003, 3 * 1048576 + 17};

// gtest calls this to print a Format parameter in failure messages, so they show the label and not
// the struct's raw bytes.
void PrintTo(const Format& format, std::ostream* os) {
  *os << format.label;
}

// The value GetPackMethod is expected to return: 1 for ZLC2, 2 for RLE0, 0 for stored and for any
// other packing.
int32_t MethodOf(fpk::Packing p) {
  return p == fpk::Packing::kZlc2 ? 1 : p == fpk::Packing::kRle0 ? 2 : 0;
}

class FpkRoundTrip : public testing::TestWithParam<std::tuple<Format, fpk::Packing>> {};

// Each member is read three ways, reopening it each time so that every read starts at position 0.
TEST_P(FpkRoundTrip, EveryMemberReadsBackInBulkInPiecesAndByteByByte) {
  const auto& [format, packing] = GetParam();
  TempDir dir;
  std::vector<fpk::MemberInput> members;
  // Seeding MixedData with the size makes members of different sizes hold different bytes, e.g.
  // "m4096.bin" comes from seed 4096.
  for (size_t size : kSizes) {
    members.push_back({"m" + std::to_string(size) + ".bin", MixedData(size, static_cast<uint32_t>(size)), packing});
  }
  // Random noise hardly compresses and the zeros compress to almost nothing, which covers the two
  // extremes of every packing.
  members.push_back({"noise.bin", RandomData(70000, 7), packing});
  members.push_back({"zeros.bin", std::string(140000, '\0'), packing});
  std::vector<fpk::MemberReport> report;
  std::string path = WriteArchive(dir, "a.fpk", members, {format.layout, format.hashed, 0x12345678u}, &report);

  CFPK reader;
  ASSERT_TRUE(reader.Create(path.c_str()));
  EXPECT_EQ(reader.GetMemberCount(), static_cast<int32_t>(members.size()));
  for (size_t i = 0; i < members.size(); ++i) {
    const std::string& want = members[i].data;
    SCOPED_TRACE(members[i].name);
    // A requested packing must be honoured; kAuto and empty members are left out of this check.
    if (packing != fpk::Packing::kAuto && !want.empty()) {
      EXPECT_EQ(report[i].packing, packing);
    }
    ASSERT_TRUE(reader.Open(members[i].name.c_str()));
    // Compared with the packing the report gives, so kAuto members are checked against what the
    // packer actually picked.
    EXPECT_EQ(reader.GetPackMethod(), MethodOf(report[i].packing));
    EXPECT_EQ(reader.GetFileSize(), static_cast<int32_t>(want.size()));
    // Pieces of 1048576 bytes: the 3145745-byte member comes back in three full reads and a fourth
    // of 17 bytes.
    EXPECT_TRUE(ReadAll(reader, 1 << 20) == want);

    ASSERT_TRUE(reader.Open(members[i].name.c_str()));
    // 7777 fits neither the 4096-byte window nor the 65536-byte chunk, so piece borders fall at
    // odd places inside both.
    EXPECT_TRUE(ReadAll(reader, 7777) == want);
    // Once the member is used up, a zero-length read returns 0 even with a null buffer.
    EXPECT_EQ(reader.Read(nullptr, 0), 0);

    // The byte-by-byte pass reads the 3 MB member only when it is packed as ZLC2; every smaller
    // member gets it in all packings.
    if (want.size() <= 300000 || packing == fpk::Packing::kZlc2) {
      ASSERT_TRUE(reader.Open(members[i].name.c_str()));
      EXPECT_TRUE(ReadAll(reader, 1) == want);
    }
  }
  reader.Close();
}

// Instance names join the format label and the packing name, e.g. compact_ plus the ZLC2 name.
INSTANTIATE_TEST_SUITE_P(AllFormats, FpkRoundTrip,
                         testing::Combine(testing::ValuesIn(kFormats), testing::ValuesIn(kPackings)),
                         [](const auto& param_info) {
                           return std::string(std::get<0>(param_info.param).label) + "_" +
                                  fpk::PackingName(std::get<1>(param_info.param));
                         });

TEST(FpkPacker, AutoPackingPicksTheSmallestForm) {
  std::vector<fpk::MemberInput> members = {
      {"text", MixedData(100000, 1), fpk::Packing::kAuto},
      {"noise", RandomData(5000, 2), fpk::Packing::kAuto},
      {"runs", std::string(3000, 'a') + std::string(3000, 'b'), fpk::Packing::kAuto},
  };
  std::vector<fpk::MemberReport> report;
  std::string bytes, error;
  // Empty options pick the default layout.
  ASSERT_TRUE(fpk::BuildArchive(members, {}, &bytes, &report, &error)) << error;
  EXPECT_EQ(report[0].packing, fpk::Packing::kZlc2);
  EXPECT_LT(report[0].packed_size, 100000u / 2);
  // 5000 random bytes come out no smaller when packed, so auto keeps them stored.
  EXPECT_EQ(report[1].packing, fpk::Packing::kStored);
  // 6000 bytes made of two runs must pack into at most 224 bytes.
  EXPECT_LE(report[2].packed_size, 24u + 200u);
}

// Members that a reader could misjudge: stored bytes that begin with a packing tag, members
// shorter than the tag, and an empty member at the very end of a compact archive.
TEST(FpkPacker, SettlesTheFormatsOpenCorners) {
  // tag1 and tag2 begin with a tag yet ask to be stored; tag3 looks like a ZLC2 header claiming
  // 0x7FFFFFFF bytes; s1 to s3 are shorter than the 4-byte tag.
  const std::vector<fpk::MemberInput> members = {
      {"tag1", "ZLC2 stored bytes", fpk::Packing::kStored},
      {"tag2", "RLE0", fpk::Packing::kStored},
      {"tag3", "ZLC2\xff\xff\xff\x7f", fpk::Packing::kAuto},
      {"s2", "ZL", fpk::Packing::kStored},
      {"s3", "C2\x01", fpk::Packing::kStored},
      {"s1", "R", fpk::Packing::kStored},
      {"e1", "", fpk::Packing::kZlc2},
      {"e2", "", fpk::Packing::kRle0},
      {"last", "", fpk::Packing::kStored},
  };
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.label);
    TempDir dir;
    std::vector<fpk::MemberReport> report;
    std::string path = WriteArchive(dir, "c.fpk", members, {format.layout, format.hashed, 99}, &report);
    std::string raw;
    ASSERT_TRUE(testing_support::ReadFile(path.c_str(), &raw));
    for (const fpk::MemberReport& r : report) {
      SCOPED_TRACE(r.name);
      // Whatever a reader reads at the offset, the tag it finds is the packing that was written.
      std::string head = raw.substr(r.offset, 4);
      // The tag test must agree with the report, so a stored request whose bytes begin with a tag
      // cannot come back reported as kStored.
      bool tagged = head == "ZLC2" || head == "RLE0";
      EXPECT_EQ(tagged, r.packing != fpk::Packing::kStored);
      // An empty or short member still has bytes after it to read ahead.
      EXPECT_LT(r.offset + 3u, raw.size());
    }
    CFPK reader;
    ASSERT_TRUE(reader.Create(path.c_str()));
    for (const fpk::MemberInput& m : members) {
      SCOPED_TRACE(m.name);
      ASSERT_TRUE(reader.Open(m.name.c_str()));
      EXPECT_EQ(reader.GetFileSize(), static_cast<int32_t>(m.data.size()));
      // Pieces of 3 bytes are shorter than the tag, so no read ever covers a whole tag.
      EXPECT_EQ(ReadAll(reader, 3), m.data);
    }
  }
}

TEST(FpkPacker, RefusesNamesTheReaderCouldNotTellApartOrHold) {
  struct Case {
    std::vector<std::string> names;
    const char* message_part;
  };
  const Case cases[] = {
      {{"abcdefghijklmnopqrstuvwx"}, "longer than 23 bytes"},
      {{"Readme.TXT", "README.txt"}, "differ only in letter case"},
      {{""}, "empty"},
      {{std::string("a\0b", 3)}, "NUL"},
  };
  for (const Case& c : cases) {
    std::vector<fpk::MemberInput> members;
    for (const std::string& n : c.names) members.push_back({n, "x", fpk::Packing::kAuto});
    std::string bytes, error;
    // Each case must be refused, with an error text containing the given phrase.
    EXPECT_FALSE(fpk::BuildArchive(members, {}, &bytes, nullptr, &error));
    EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
  }
  // 23 bytes is the longest name, and names that differ in a double-byte character's second
  // byte are different names.
  std::vector<fpk::MemberInput> ok = {{"abcdefghijklmnopqrstuvw", "x"}, {"\x83\x41", "a"}, {"\x83\x61", "b"}};
  std::string bytes, error;
  // Names of 23 bytes and names differing only in a second byte must be accepted together.
  EXPECT_TRUE(fpk::BuildArchive(ok, {}, &bytes, nullptr, &error)) << error;
}

// Each byte counts as signed and is weighted by its 1-based position: "\x81\x40" gives -127 + 2*64
// = 1, and "\xff" gives -1, which wraps to 65535.
TEST(FpkNames, HashIsTheWeightedSumOfUpperCasedSignedBytes) {
  struct Case {
    const char* name;
    uint16_t hash;
  };
  const Case cases[] = {
      {"", 0},
      {"A", 65},
      {"ab", 65 + 2 * 66},
      {"AB", 65 + 2 * 66},
      {"\x81\x40", static_cast<uint16_t>(-127 + 2 * 64)},
      {"\xff", 65535},
      // Only the first 23 bytes count.
      {"AAAAAAAAAAAAAAAAAAAAAAAZ", 65 * (23 * 24 / 2)},
      {"\x83\x61", static_cast<uint16_t>(-125 + 2 * 65)},
  };
  for (const Case& c : cases) EXPECT_EQ(CFPK::HashName(c.name), c.hash) << c.name;
}

// Groups of names with one hash, found among many others in a hashed archive; lookups of names
// with the same hash that are not there fail.
TEST(FpkNames, NamesWithEqualHashesAreAllFound) {
  // All 6760 names of two capitals and a digit, grouped by hash.
  std::map<uint16_t, std::vector<std::string>> by_hash;
  for (char a = 'A'; a <= 'Z'; ++a) {
    for (char b = 'A'; b <= 'Z'; ++b) {
      for (char c = '0'; c <= '9'; ++c) {
        std::string n = {a, b, c};
        by_hash[CFPK::HashName(n.c_str())].push_back(n);
      }
    }
  }
  std::vector<fpk::MemberInput> members;
  std::vector<std::string> absent;
  for (const auto& [hash, names] : by_hash) {
    // Only groups of four or more names are used; the last name of each group stays out, so every
    // absent name shares a hash with names that are present.
    if (names.size() < 4) continue;
    for (size_t i = 0; i + 1 < names.size(); ++i) members.push_back({names[i], "data of " + names[i]});
    absent.push_back(names.back());
    // Stops once more than 600 members are collected.
    if (members.size() > 600) break;
  }
  ASSERT_GT(members.size(), 600u);
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.label);
    TempDir dir;
    std::string path = WriteArchive(dir, "h.fpk", members, {format.layout, format.hashed, 0xA5A5A5A5u});
    CFPK reader;
    ASSERT_TRUE(reader.Create(path.c_str()));
    for (const fpk::MemberInput& m : members) {
      ASSERT_TRUE(reader.Open(m.name.c_str())) << m.name;
      EXPECT_EQ(ReadAll(reader, 100), m.data);
    }
    for (const std::string& n : absent) EXPECT_FALSE(reader.Open(n.c_str())) << n;
  }
}

TEST(FpkNames, LookupIgnoresAsciiCaseButNotSecondBytes) {
  TempDir dir;
  std::vector<fpk::MemberInput> members = {
      {"Bg01.PNG", "picture"}, {"\x83\x41.txt", "katakana a"}, {"\x83\x61.txt", "katakana tsu"}};
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.label);
    std::string path =
        WriteArchive(dir, std::string(format.label) + ".fpk", members, {format.layout, format.hashed, 1});
    CFPK reader;
    ASSERT_TRUE(reader.Create(path.c_str()));
    for (const char* name : {"bg01.png", "BG01.PNG", "Bg01.PNG"}) {
      ASSERT_TRUE(reader.Open(name)) << name;
      EXPECT_EQ(ReadAll(reader, 64), "picture");
    }
    // ".TXT" matches ".txt", but the byte 0x61 after 0x83 is not folded to 0x41, so the two
    // katakana names stay apart.
    ASSERT_TRUE(reader.Open("\x83\x61.TXT"));
    EXPECT_EQ(ReadAll(reader, 64), "katakana tsu");
    ASSERT_TRUE(reader.Open("\x83\x41.TXT"));
    EXPECT_EQ(ReadAll(reader, 64), "katakana a");
    // Neither a shorter name nor one with a trailing space matches.
    EXPECT_FALSE(reader.Open("bg01.pn"));
    EXPECT_FALSE(reader.Open("bg01.png "));
  }
}

// Hashed directories that are not sorted, and plain 36-byte directories whose hash fields hold
// anything, still find every member.
TEST(FpkNames, UnsortedAndPlainDirectoriesFindEveryMember) {
  using fpk_test::NameField;
  using fpk_test::RawEntry;
  const std::vector<std::string> names = {"zz9", "a", "MIDDLE", "b2", "AB", "CA"};
  std::string body;
  std::vector<RawEntry> entries;
  for (const std::string& n : names) {
    // Offsets add 4 for the count word that TrailerArchive writes before the body; each member
    // holds its name plus "-end".
    entries.push_back({static_cast<uint32_t>(4 + body.size()), static_cast<uint32_t>(n.size() + 4), NameField(n),
                       CFPK::HashName(n.c_str())});
    body += n + "-end";
  }
  // Descending hash order: the binary search misses, the scan over equal hashes finds.
  std::vector<RawEntry> descending = entries;
  std::sort(descending.begin(), descending.end(), [](const RawEntry& a, const RawEntry& b) { return a.hash > b.hash; });
  std::vector<RawEntry> garbage_hashes = entries;
  // 0xBEEF matches none of the names' hashes.
  for (RawEntry& e : garbage_hashes) e.hash = 0xBEEF;
  struct Case {
    const char* label;
    std::string bytes;
  };
  // The low bits give 6 entries; TrailerArchive masks entries with the key only when bit 31 is
  // set, so the last two directories are plain despite other top bits.
  const Case cases[] = {
      {"masked_unsorted", fpk_test::TrailerArchive(0x80000000u | 6, body, descending, 0xDEADBEEFu)},
      {"plain_trailer", fpk_test::TrailerArchive(0x01000000u | 6, body, garbage_hashes, 0x11111111u)},
      {"other_top_bits", fpk_test::TrailerArchive(0x7F000000u | 6, body, garbage_hashes, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    std::string path = dir.Write("u.fpk", c.bytes);
    CFPK reader;
    ASSERT_TRUE(reader.Create(path.c_str()));
    for (const std::string& n : names) {
      ASSERT_TRUE(reader.Open(n.c_str())) << n;
      EXPECT_EQ(ReadAll(reader, 5), n + "-end");
    }
  }
}

}  // namespace
