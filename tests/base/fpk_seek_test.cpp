// Seeking in members: random access in stored and RLE0 members, forward-only in ZLC2 members.
#include <gtest/gtest.h>

#include <climits>

#include "tests/base/fpk_fixture.h"

using fpk_test::MixedData;
using fpk_test::ReadAll;
using fpk_test::WriteArchive;
using testing_support::TempDir;

namespace {

constexpr int32_t kSize = 200003;

class FpkSeek : public testing::Test {
 protected:
  void SetUp() override {
    data_ = MixedData(kSize, 42);
    std::vector<fpk::MemberInput> members = {
        {"stored", data_, fpk::Packing::kStored},
        {"zlc2", data_, fpk::Packing::kZlc2},
        {"rle0", data_, fpk::Packing::kRle0},
        {"after", "the member after", fpk::Packing::kStored},
    };
    path_ = WriteArchive(dir_, "s.fpk", members, {});
    ASSERT_TRUE(reader_.Create(path_.c_str()));
  }

  // Reads `count` bytes and checks them against the data at `from`.
  void ExpectRead(int32_t count, int32_t from) {
    std::string got(count, '\0');
    int32_t n = reader_.Read(got.data(), count);
    int32_t want = std::max(0, std::min(count, kSize - from));
    ASSERT_EQ(n, want) << "read at " << from;
    EXPECT_TRUE(got.substr(0, n) == data_.substr(from, n)) << "read at " << from;
  }

  TempDir dir_;
  std::string data_;
  std::string path_;
  CFPK reader_;
};

struct Step {
  int32_t origin;
  int32_t offset;
  bool ok;
  int32_t read;  // bytes read after the seek
};

TEST_F(FpkSeek, StoredAndRle0SeekFromEveryOriginWithinTheMember) {
  const Step steps[] = {
      {0, 100000, true, 70001},  // to 100000, read across a cache border
      {1, -50000, true, 1000},   // to 120001
      {1, 65536, true, 65536},   // to 186537, read stops at the end
      {2, 0, true, 1},           // the end: nothing to read
      {2, -kSize, true, 5},      // the start
      {2, 1, false, 0},          // past the end
      {0, -1, false, 0},         // before the start
      {1, INT32_MAX, false, 0},  // far past the end, no overflow
      {1, INT32_MIN, false, 0},  // far before the start
      {3, 0, false, 0},          // no such origin
      {0, kSize - 1, true, 2},   // the last byte
      {0, kSize, true, 1},       // the end from the start
      {0, 65535, true, 131072},  // across two cache borders
      {2, -65537, true, 70000},
  };
  for (const char* name : {"stored", "rle0"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(reader_.Open(name));
    int64_t position = 0;
    for (const Step& s : steps) {
      SCOPED_TRACE(testing::Message() << "seek " << s.origin << " " << s.offset);
      int64_t target = s.origin == 0 ? s.offset : s.origin == 1 ? position + s.offset : int64_t{kSize} + s.offset;
      EXPECT_EQ(reader_.Seek(s.origin, s.offset), s.ok);
      if (s.ok) position = target;
      EXPECT_EQ(reader_.GetFilePosition(), position);
      ExpectRead(s.read, static_cast<int32_t>(position));
      position = std::min<int64_t>(kSize, position + s.read);
      EXPECT_EQ(reader_.GetFilePosition(), position);
    }
    // Reading past the end gives what is left, then nothing.
    ASSERT_TRUE(reader_.Seek(2, -10));
    ExpectRead(100, kSize - 10);
    EXPECT_EQ(reader_.Read(data_.data(), 100), 0);
  }
}

TEST_F(FpkSeek, Zlc2SeeksForwardOrRestartsFromTheBeginning) {
  ASSERT_TRUE(reader_.Open("zlc2"));
  EXPECT_EQ(reader_.GetFilePosition(), -1);
  ExpectRead(1000, 0);
  ASSERT_TRUE(reader_.Seek(0, 0));
  EXPECT_TRUE(ReadAll(reader_, 4096) == data_);
  ASSERT_TRUE(reader_.Seek(0, 131072 + 5));
  ExpectRead(10, 131077);
  ASSERT_TRUE(reader_.Seek(1, 65536));
  ExpectRead(3, 131087 + 65536);
  // Backwards, from the end, or an unknown origin: refused, and the position stays.
  EXPECT_FALSE(reader_.Seek(1, -1));
  EXPECT_FALSE(reader_.Seek(0, -1));
  EXPECT_FALSE(reader_.Seek(2, 0));
  EXPECT_FALSE(reader_.Seek(5, 0));
  ExpectRead(7, 131090 + 65536);
  // A skip past the end stops at the end.
  EXPECT_FALSE(reader_.Seek(1, kSize));
  EXPECT_EQ(reader_.Read(data_.data(), 1), 0);
  ASSERT_TRUE(reader_.Seek(0, kSize));
  EXPECT_EQ(reader_.Read(data_.data(), 1), 0);
  EXPECT_FALSE(reader_.Seek(0, kSize + 1));
  ASSERT_TRUE(reader_.Seek(0, 4095));
  ExpectRead(kSize, 4095);
}

// Random seeks and reads in every packing against the bytes themselves.
TEST_F(FpkSeek, RandomSeeksAndReadsMatchTheData) {
  std::mt19937 rng(5);
  for (const char* name : {"stored", "zlc2", "rle0"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(reader_.Open(name));
    bool forward_only = std::string(name) == "zlc2";
    int32_t position = 0;
    for (int i = 0; i < 150; ++i) {
      int32_t target = static_cast<int32_t>(rng() % (kSize + 1));
      if (forward_only && target >= position && rng() % 2) {
        ASSERT_TRUE(reader_.Seek(1, target - position));
      } else {
        ASSERT_TRUE(reader_.Seek(0, target));
      }
      int32_t count = static_cast<int32_t>(rng() % 70000);
      ExpectRead(count, target);
      position = std::min(kSize, target + count);
    }
  }
  // The member after still reads whole: nothing leaked across members.
  ASSERT_TRUE(reader_.Open("after"));
  EXPECT_EQ(ReadAll(reader_, 64), "the member after");
}

}  // namespace
