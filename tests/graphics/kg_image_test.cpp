// KG pictures: decoding runs, refusing damaged files, and round trips through the encoder and
// through morvane-tool.
#include "media/graphics/kg_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/graphics/kg_encoder.h"
#include "platform/image/image_file.h"
#include "platform/system/file.h"
#include "tests/support/gfx_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"
#include "tools/fpk_writer.h"

namespace {

// Writes v as little-endian 16 bits; Put32 writes the low half first, giving little-endian 32
// bits.
void Put16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A KG file from its parts; data_size 0 means the real size.
std::string MakeKG(uint32_t w, uint32_t h, const std::vector<uint32_t>& rows, const std::string& data,
                   uint32_t data_size = 0) {
  // Layout: the "GCGK" magic, 16-bit width, 16-bit height, 32-bit data size, one 32-bit data
  // offset per entry of rows, then the data. The caller chooses how many offsets to write, so a
  // short table can be built on purpose.
  std::string s = "GCGK";
  Put16(&s, w);
  Put16(&s, h);
  Put32(&s, data_size != 0 ? data_size : static_cast<uint32_t>(data.size()));
  for (uint32_t r : rows) Put32(&s, r);
  return s + data;
}

bool Load(CKG* kg, const std::string& file) {
  return kg->LoadFromMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

// The 0xDEADBEEF fill makes any pixel that Decode did not write differ from every expected value.
std::vector<uint32_t> Decode(const CKG& kg) {
  std::vector<uint32_t> out(static_cast<size_t>(kg.GetWidth()) * kg.GetHeight(), 0xDEADBEEF);
  kg.Decode(out.data());
  return out;
}

// A run is an alpha byte and a count byte. Only a nonzero alpha is followed by count RGB triples.
// With alpha 0x80, count 1 and bytes FF 00 00, the pixel is 0x80FF0000.
TEST(KGImage, DecodesRunsOfColourAndTransparency) {
  CKG kg;
  // 1x1: alpha 128, red.
  ASSERT_TRUE(Load(&kg, MakeKG(1, 1, {0}, std::string("\x80\x01\xFF\x00\x00", 5))));
  EXPECT_EQ(Decode(kg), std::vector<uint32_t>{0x80FF0000u});
  // Count 0 means 256: a transparent run and an opaque one of 256 pixels each.
  std::string data("\x00\x00\xFF\x00", 4);
  // Transparent runs carry no colour bytes, so the opaque run's triples follow at once; pixel 256
  // + i is 0xFF000000 | i << 16 | 0x1020.
  for (int i = 0; i < 256; ++i) data += std::string{static_cast<char>(i), 0x10, 0x20};
  ASSERT_TRUE(Load(&kg, MakeKG(512, 1, {0}, data)));
  const std::vector<uint32_t> px = Decode(kg);
  EXPECT_EQ(px[0], 0u);
  EXPECT_EQ(px[255], 0u);
  EXPECT_EQ(px[256], 0xFF001020u);
  EXPECT_EQ(px[511], 0xFFFF1020u);
}

// Both row offsets are 0, so the rows share one run of 3 pixels; the third pixel of each 2-wide
// row is dropped. GetRow gives a row's data offset and also returns 0 for rows 2 and -1, outside
// the picture.
TEST(KGImage, RowsMayShareBytesAndRunsPastTheEdgeAreDropped) {
  CKG kg;
  // Row data: 3 pixels of alpha 255 where the row is only 2 wide; both rows use it.
  const std::string row("\xFF\x03\x01\x02\x03\x04\x05\x06\x07\x08\x09", 11);
  ASSERT_TRUE(Load(&kg, MakeKG(2, 2, {0, 0}, row)));
  EXPECT_EQ(kg.GetRow(1), 0u);
  EXPECT_EQ(kg.GetRow(2), 0u);
  EXPECT_EQ(kg.GetRow(-1), 0u);
  EXPECT_EQ(Decode(kg), (std::vector<uint32_t>{0xFF010203u, 0xFF040506u, 0xFF010203u, 0xFF040506u}));
}

TEST(KGImage, RefusesFilesThatAreNotWholePictures) {
  // Alpha 0x40 with count 2, then 6 colour bytes: one complete 2-pixel row in 8 bytes.
  const std::string good_row("\x40\x02\x01\x02\x03\x04\x05\x06", 8);
  struct Case {
    const char* name;
    std::string file;
  };
  std::string bad_magic = MakeKG(2, 1, {0}, good_row);
  bad_magic[0] = 'X';
  std::string huge_size = MakeKG(2, 1, {0}, good_row, 0x7FFFFFF0);
  // Each case is refused and leaves no picture: width 0 and null data. "row offset at the end"
  // uses 8, equal to the data size. "run header cut short" needs 4 pixels, but only one byte
  // follows the 2-pixel run.
  const Case cases[] = {
      {"empty", ""},
      {"short header", std::string("GCGK\x02\x00", 6)},
      {"wrong magic", bad_magic},
      {"zero width", MakeKG(0, 1, {0}, good_row)},
      {"zero height", MakeKG(2, 0, {}, good_row)},
      {"zero data size", MakeKG(2, 1, {0}, "")},
      {"data size beyond the file", huge_size},
      {"data size over 2 GiB", MakeKG(2, 1, {0}, good_row, 0x90000000)},
      {"row table cut short", MakeKG(2, 3, {0}, "")},
      {"row offset outside the data", MakeKG(2, 1, {100}, good_row)},
      {"row offset at the end", MakeKG(2, 1, {8}, good_row)},
      {"run header cut short", MakeKG(4, 1, {0}, good_row + "\x00")},
      {"colour bytes cut short", MakeKG(2, 1, {0}, std::string("\x40\x02\x01\x02\x03\x04", 6))},
      {"row shorter than the width", MakeKG(3, 1, {0}, good_row)},
      {"too many pixels", MakeKG(65535, 65535, std::vector<uint32_t>(65535, 0), good_row)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CKG kg;
    EXPECT_FALSE(Load(&kg, c.file));
    EXPECT_EQ(kg.GetWidth(), 0);
    EXPECT_EQ(kg.GetData(), nullptr);
  }
  // Every prefix of a good file is refused too.
  const std::vector<uint32_t> small = testing_support::TestPicture(20, 3);
  const std::string good = EncodeKG(20, 3, small.data());
  // Every prefix shorter than the whole encoded file, including the empty one, must fail to load.
  for (size_t n = 0; n < good.size(); ++n) {
    CKG kg;
    ASSERT_FALSE(Load(&kg, good.substr(0, n))) << n;
  }
}

TEST(KGImage, LoadReadsLooseFilesAndFreesOnFailure) {
  testing_support::TempDir dir;
  const std::vector<uint32_t> pic = testing_support::TestPicture(33, 7);
  const std::string path = dir.Write("chara.kg", EncodeKG(33, 7, pic.data()));
  CKG kg;
  // A null archive argument loads path as a loose file.
  ASSERT_TRUE(kg.Load(path.c_str(), nullptr));
  EXPECT_EQ(kg.GetWidth(), 33);
  EXPECT_EQ(Decode(kg), pic);
  // A failed load also clears the picture loaded before it.
  EXPECT_FALSE(kg.Load(dir.File("missing.kg").c_str(), nullptr));
  EXPECT_EQ(kg.GetWidth(), 0);
}

TEST(KGImage, LoadReadsArchiveMembersOfEveryPacking) {
  testing_support::TempDir dir;
  const std::vector<uint32_t> pic = testing_support::TestPicture(90, 40, 5);
  const std::string kg = EncodeKG(90, 40, pic.data());
  // The same picture is stored under each packing, plus a half-length copy that cannot decode into
  // a whole picture.
  std::vector<fpk::MemberInput> members = {{"STORED.KG", kg, fpk::Packing::kStored},
                                           {"ZLC.KG", kg, fpk::Packing::kZlc2},
                                           {"RLE.KG", kg, fpk::Packing::kRle0},
                                           {"BROKEN.KG", kg.substr(0, kg.size() / 2), fpk::Packing::kZlc2}};
  std::string archive, error;
  ASSERT_TRUE(fpk::BuildArchive(members, fpk::WriteOptions{}, &archive, nullptr, &error)) << error;
  const std::string path = dir.Write("kg.fpk", archive);
  // "rle.kg" finds the member stored as "RLE.KG", so member names match regardless of case.
  for (const char* name : {"STORED.KG", "ZLC.KG", "rle.kg"}) {
    SCOPED_TRACE(name);
    CKG image;
    ASSERT_TRUE(image.Load(name, path.c_str()));
    EXPECT_EQ(Decode(image), pic);
  }
  CKG image;
  EXPECT_FALSE(image.Load("BROKEN.KG", path.c_str()));
  EXPECT_FALSE(image.Load("MISSING.KG", path.c_str()));
  EXPECT_FALSE(image.Load("STORED.KG", dir.File("nothing.fpk").c_str()));
  EXPECT_EQ(image.GetData(), nullptr);
}

TEST(KGEncoder, RoundTripsPicturesOfManyShapes) {
  // Widths 256, 257 and 513 sit at and just past multiples of the 256-pixel longest run; 3x700
  // gives many short rows.
  const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {256, 2}, {257, 3}, {800, 600}, {3, 700}, {513, 5}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(w);
    const std::vector<uint32_t> pic = testing_support::TestPicture(static_cast<int32_t>(w), static_cast<int32_t>(h), w);
    const std::string file = EncodeKG(w, h, pic.data());
    CKG kg;
    ASSERT_TRUE(Load(&kg, file));
    EXPECT_EQ(Decode(kg), pic);
  }
  // A zero width, or a width of 70000 that does not fit the 16-bit header field, produces an empty
  // string instead of a file.
  EXPECT_TRUE(EncodeKG(0, 1, nullptr).empty());
  std::vector<uint32_t> wide(70000);
  EXPECT_TRUE(EncodeKG(70000, 1, wide.data()).empty());
}

std::string Tool() {
  return testing_support::MorvaneToolPath();
}

// Runs the tool through the shell with standard error discarded; the std::system status is 0 only
// when the command succeeded.
int RunTool(const std::string& args) {
  return std::system((Tool() + " " + args + " 2>/dev/null").c_str());
}

// Goes PNG to KG to PNG. The KG must decode to the source pixels, and the PNG must read back as
// A8R8G8B8 with identical values.
TEST(KGTool, EncodesPngAndDecodesBackToTheSamePixels) {
  ASSERT_TRUE(plat::FileExists(Tool().c_str()));
  testing_support::TempDir dir;
  const std::vector<uint32_t> pic = testing_support::TestPicture(300, 40, 7);
  std::string png;
  ASSERT_TRUE(plat::WritePng(300, 40, pic.data(), &png));
  dir.Write("in.png", png);
  ASSERT_EQ(RunTool("kg encode " + dir.File("in.png") + " " + dir.File("out.kg")), 0);
  ASSERT_EQ(RunTool("kg decode " + dir.File("out.kg") + " " + dir.File("back.png")), 0);
  std::string kg_file, back;
  ASSERT_TRUE(testing_support::ReadFile(dir.File("out.kg").c_str(), &kg_file));
  ASSERT_TRUE(testing_support::ReadFile(dir.File("back.png").c_str(), &back));
  CKG kg;
  ASSERT_TRUE(Load(&kg, kg_file));
  EXPECT_EQ(Decode(kg), pic);
  plat::DecodedImage decoded;
  ASSERT_EQ(plat::DecodeImageFromMemory(back.data(), back.size(), &decoded), plat::kGfxOk);
  EXPECT_EQ(decoded.info.format, plat::kFmtA8R8G8B8);
  EXPECT_EQ(decoded.pixels, pic);  // unpremultiplied, exactly the decoded pixels
}

TEST(KGTool, RefusesBadInputWithAnError) {
  ASSERT_TRUE(plat::FileExists(Tool().c_str()));
  testing_support::TempDir dir;
  // A header cut short after its first byte, and a PNG signature followed by junk.
  dir.Write("bad.kg", "GCGK\x01");
  dir.Write("bad.png", "\x89PNG\r\n\x1a\n garbage");
  EXPECT_NE(RunTool("kg decode " + dir.File("bad.kg") + " " + dir.File("x.png")), 0);
  EXPECT_NE(RunTool("kg encode " + dir.File("bad.png") + " " + dir.File("x.kg")), 0);
  EXPECT_NE(RunTool("kg encode " + dir.File("missing.png") + " " + dir.File("x.kg")), 0);
  EXPECT_NE(RunTool("kg frobnicate a b"), 0);
  // Failed runs must not leave output files behind.
  EXPECT_FALSE(plat::FileExists(dir.File("x.png").c_str()));
  EXPECT_FALSE(plat::FileExists(dir.File("x.kg").c_str()));
}

}  // namespace
