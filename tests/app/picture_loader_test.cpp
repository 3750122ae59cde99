// The picture loaders of the application object, started headless on a small data set: pictures by
// id from "cg.fpk", parts by file from "chip.fpk", another archive or a plain file, their boxes,
// the picture-seen marks, and the second try when the card's memory is full.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "media/graphics/kg_encoder.h"
#include "platform/gfx/adapter_profile.h"
#include "platform/gfx/video_memory.h"
#include "platform/system/codepage.h"
#include "tests/support/frame_harness.h"
#include "tests/support/gfx_support.h"
#include "tests/support/scenario_data.h"
#include "tests/support/trace_capture.h"

namespace {

using testing_support::MakeBmp;
using testing_support::ReadPixels;
using testing_support::TestPicture;

std::string Kg(int32_t w, int32_t h, uint32_t seed) {
  const std::vector<uint32_t> px = TestPicture(w, h, seed);
  return EncodeKG(static_cast<uint32_t>(w), static_cast<uint32_t>(h), px.data());
}

// Opaque pixels, as a BMP keeps them.
std::vector<uint32_t> Opaque(std::vector<uint32_t> px) {
  for (uint32_t& p : px) p |= 0xFF000000;
  return px;
}

class PictureLoaders : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetAdapterProfiles({plat::DefaultAdapterProfile()});
    auto members = testing_support::ScenarioMembers("act A\ntext: x\nscene 1/0\n  end\n");
    testing_support::PutMember(&members, "charaid.tbl", "a\n");
    // Ids: 0 a picture, 1 a KG, 2 empty, 3 a picture missing from the archive, 4 a picture whose
    // member is stored in lower case (the table upper-cases names).
    testing_support::PutMember(&members, "bmp.tbl", "BG01.BMP\rchara.kg\r\rMISSING.BMP\rbg02.bmp\r");
    for (const char* table : {"se.tbl", "bgm.tbl", "movie.tbl"}) testing_support::PutMember(&members, table, "");
    h_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
    h_.WriteInstallFile("cg.fpk", testing_support::ArchiveBytes({{"BG01.BMP", MakeBmp(32, 24, 24, bg01_)},
                                                                 {"CHARA.KG", Kg(50, 70, 2)},
                                                                 {"bg02.bmp", MakeBmp(16, 8, 24, bg02_)}}));
    h_.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes({{"MesChip.kg", Kg(800, 416, 3)},
                                                                   {"PARTS.KG", Kg(40, 20, 4)},
                                                                   {"BG500005.BMP", MakeBmp(32, 24, 24, bg01_)}}));
    h_.WriteInstallFile("extra.fpk", testing_support::ArchiveBytes({{"OTHER.KG", Kg(12, 34, 5)}}));
    h_.WriteInstallFile("loose.kg", Kg(7, 9, 6));
    h_.WriteInstallFile("kg.fpk", testing_support::ArchiveBytes({{"CHARA.KG", Kg(30, 30, 7)}}));
    ASSERT_TRUE(h_.Start());
    h_.ClearBoxes();
  }
  void TearDown() override {
    App().Graphics().kg_manager.ReleaseAll();
    for (int i = 0; i < kTextureCount; ++i) App().GetTexture(i)->Release();
    for (int i = 0; i < kSurfaceCount; ++i) App().GetSurface(i)->Release();
    App().Graphics().d3d.Release();
    plat::ResetAdapterProfiles();
  }
  CMorvane& App() { return h_.App(); }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : h_.Boxes()) out.push_back(plat::Cp932ToUtf8Lenient(b.text));
    h_.ClearBoxes();
    return out;
  }
  int32_t Seen(int32_t id) { return App().Scenario().persistent_cells.Get(PersistentCells::kSeenBase + id); }
  // Puts one character picture into the cache, as a drawn frame does.
  void FillCache() {
    App().Graphics().kg_manager.Get(CQVString("CHARA.KG"));
    ASSERT_TRUE(App().Graphics().kg_manager.IsSlotInUse(0));
  }

  testing_support::FrameHarness h_;
  std::vector<uint32_t> bg01_ = TestPicture(32, 24, 11);
  std::vector<uint32_t> bg02_ = TestPicture(16, 8, 12);
};

TEST_F(PictureLoaders, BackgroundsComeFromTheArchiveWhateverTheLetterCaseAndAreMarkedSeen) {
  ASSERT_TRUE(App().LoadCG(0, 0));
  EXPECT_EQ(ReadPixels(App().GetSurface(0)->GetSurface()), Opaque(bg01_));
  EXPECT_EQ(Seen(0), 1);
  ASSERT_TRUE(App().LoadCG(4, 2));
  EXPECT_EQ(ReadPixels(App().GetSurface(2)->GetSurface()), Opaque(bg02_));
  EXPECT_EQ(Seen(4), 1);
  // The plain colours need no table entry.
  ASSERT_TRUE(App().LoadCG(kBackgroundWhite, 0));
  const std::vector<uint32_t> white = ReadPixels(App().GetSurface(0)->GetSurface());
  ASSERT_EQ(white.size(), 800u * 600u);
  for (uint32_t p : white) ASSERT_EQ(p | 0xFF000000, 0xFFFFFFFFu);
  ASSERT_TRUE(App().LoadCG(kBackgroundBlack, 6));
  for (uint32_t p : ReadPixels(App().GetSurface(6)->GetSurface())) ASSERT_EQ(p | 0xFF000000, 0xFF000000u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PictureLoaders, BadBackgroundsShowTheirBoxAndAreSeenOnlyWhenInTheTable) {
  struct Case {
    int32_t id, layer;
    const char* box;  // null: no box
    int32_t seen;     // mark afterwards, -1 not checked (outside the table)
  };
  const Case cases[] = {
      {8000, 0, "CG番号が範囲外です (8000/0)", -1},
      {-5, 0, "CG番号が範囲外です (-5/0)", -1},
      {0, 7, "CG番号が範囲外です (0/7)", 0},
      {kBackgroundWhite, 7, "CG番号が範囲外です (-2147483647/7)", -1},
      {1, 0, "指定のファイルはCGではなくKGです (1)", 1},
      {2, 0, "有効なCG番号ではありません (2)", 1},
      {3, 0, nullptr, 1},  // a missing member only goes to the log
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_FALSE(App().LoadCG(c.id, c.layer));
    const std::vector<std::string> boxes = Boxes();
    if (c.box != nullptr) {
      EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    if (c.seen >= 0) {
      EXPECT_EQ(Seen(c.id), c.seen);
    }
  }
  EXPECT_EQ(Seen(7999), 0);
}

// A picture that cannot be read leaves a line naming its member and archive on standard error when
// the development trace is on, and nothing without it.
TEST_F(PictureLoaders, ReadFailuresAreTracedWithMemberAndArchiveWhenAskedFor) {
  const std::string damaged = h_.WriteInstallFile("damaged.fpk", std::string(300, '\x5A'));
  int characters = 0;
  const testing_support::FailingLoad cases[] = {
      {"a member missing from cg.fpk", [&] { return App().LoadCG(3, 0); }, "MISSING.BMP", "cg.fpk"},
      {"a part from a damaged archive", [&] { return App().LoadTexture("PARTS.KG", 3, damaged.c_str()); }, "PARTS.KG",
       "damaged.fpk"},
      // The cache tries a name only once: each run asks for another.
      {"a character missing from kg.fpk",
       [&] {
         KGManager& cache = App().Graphics().kg_manager;
         const std::string name = "NOBODY" + std::to_string(++characters) + ".KG";
         return cache.Get(CQVString(name.c_str())) != cache.GetFallback();
       },
       "NOBODY", "kg.fpk"},
      {"a damaged cg.fpk",
       [&] {
         h_.WriteInstallFile("cg.fpk", std::string(100, '\x01'));
         return App().LoadCG(0, 0);
       },
       "BG01.BMP", "cg.fpk"},
  };
  for (const testing_support::FailingLoad& c : cases) {
    testing_support::ExpectFailureTracedOnlyWhenAsked(c);
    h_.ClearBoxes();
  }
}

TEST_F(PictureLoaders, AFullCardEmptiesTheCharacterCacheAndTriesAgain) {
  // Once: the second try in video memory succeeds.
  FillCache();
  plat::InjectOutOfVideoMemory(1);
  ASSERT_TRUE(App().LoadCG(0, 0));
  EXPECT_FALSE(App().Graphics().kg_manager.IsSlotInUse(0));
  EXPECT_EQ(ReadPixels(App().GetSurface(0)->GetSurface()), Opaque(bg01_));

  // Twice: the last try is in system memory.
  FillCache();
  plat::InjectOutOfVideoMemory(2);
  ASSERT_TRUE(App().LoadSurface("BG500005.BMP", 1, nullptr));
  EXPECT_FALSE(App().Graphics().kg_manager.IsSlotInUse(0));
  plat::SurfaceDesc desc;
  ASSERT_EQ(App().GetSurface(1)->GetSurface()->GetDesc(&desc), plat::kGfxOk);
  EXPECT_EQ(desc.pool, plat::Pool::kSystemMem);
  EXPECT_EQ(ReadPixels(App().GetSurface(1)->GetSurface()), Opaque(bg01_));

  // A missing member is no memory problem: no second try, and the cache keeps its pictures.
  FillCache();
  plat::InjectOutOfVideoMemory(1);
  EXPECT_FALSE(App().LoadCG(3, 0));
  EXPECT_TRUE(App().Graphics().kg_manager.IsSlotInUse(0));
  plat::InjectOutOfVideoMemory(0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PictureLoaders, PicturesByIdIntoTextureSlots) {
  ASSERT_TRUE(App().LoadKG(1, 13));
  EXPECT_EQ(App().GetTexture(13)->GetWidth(), 50);
  EXPECT_EQ(App().GetTexture(13)->GetHeight(), 70);
  ASSERT_TRUE(App().LoadKG(0, 14));  // a plain picture through the image loader
  EXPECT_EQ(App().GetTexture(14)->GetWidth(), 32);
  EXPECT_EQ(App().GetTexture(14)->GetHeight(), 24);
  // Loading into a texture marks nothing as seen.
  EXPECT_EQ(Seen(1), 0);
  EXPECT_EQ(Seen(0), 0);
  EXPECT_TRUE(Boxes().empty());

  EXPECT_FALSE(App().LoadKG(8000, 0));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"KG番号が範囲外です (8000/0)"});
  EXPECT_FALSE(App().LoadKG(1, 50));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"KG番号が範囲外です (1/50)"});
  EXPECT_FALSE(App().LoadKG(2, 0));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"有効なCG番号ではありません (2)"});
  EXPECT_FALSE(App().LoadKG(3, 0));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PictureLoaders, PartsComeFromTheNamedArchiveTheDefaultOneOrAPlainFile) {
  ASSERT_TRUE(App().LoadTexture("PARTS.KG", 8, nullptr));
  EXPECT_EQ(App().GetTexture(8)->GetWidth(), 40);
  ASSERT_TRUE(App().LoadTexture("other.kg", 9, "EXTRA.FPK"));
  EXPECT_EQ(App().GetTexture(9)->GetHeight(), 34);
  ASSERT_TRUE(App().LoadTexture("LOOSE.KG", 10, ""));
  EXPECT_EQ(App().GetTexture(10)->GetWidth(), 7);
  ASSERT_TRUE(App().LoadSurface("bg500005.bmp", 0, nullptr));
  EXPECT_EQ(App().GetSurface(0)->GetWidth(), 32);
  EXPECT_TRUE(Boxes().empty());

  // Not in the default archive, only as a plain file.
  EXPECT_FALSE(App().LoadTexture("LOOSE.KG", 11, nullptr));
  EXPECT_FALSE(App().LoadTexture("NONE.KG", 11, "extra.fpk"));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(App().LoadTexture("PARTS.KG", 50, nullptr));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"テクスチャ番号が範囲外です (50/50)"});
  EXPECT_FALSE(App().LoadTexture(nullptr, 3, nullptr));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"テクスチャ番号が範囲外です (3/50)"});
  EXPECT_FALSE(App().LoadSurface("BG500005.BMP", 7, nullptr));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"サーフェス番号が不正です (7/7)"});
  EXPECT_FALSE(App().LoadSurface("BG500005.BMP", -1, nullptr));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"サーフェス番号が不正です (-1/7)"});
}

TEST_F(PictureLoaders, TheMessageWindowStartsWithItsChipSheet) {
  MessageWindow& w = App().Scenario().message_window;
  w.visible = 1;
  w.SetLine(0, "abc");
  w.size_class[2] = 0;
  w.hover_id = 4;
  w.text_colour = 0x123456;
  ASSERT_TRUE(App().InitMessageWindow());
  EXPECT_EQ(App().GetTexture(5)->GetWidth(), 800);
  EXPECT_EQ(App().GetTexture(5)->GetHeight(), 416);
  EXPECT_EQ(w.visible, 0);
  EXPECT_EQ(w.chip_slot, 5);
  EXPECT_EQ(w.y, 392);
  EXPECT_TRUE(w.line[0].IsEmpty());
  EXPECT_EQ(w.size_class[2], 1);
  EXPECT_EQ(w.hover_id, -1);
  EXPECT_EQ(w.text_colour, 0xFFFFFF);
  EXPECT_EQ(w.outline_colour, 0x5E060C);
  EXPECT_TRUE(App().MessageWindowHook(true));

  // Without the sheet the caller is told (and reports it itself).
  App().GetTexture(5)->Release();
  h_.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes({{"PARTS.KG", Kg(4, 4, 1)}}));
  EXPECT_FALSE(App().InitMessageWindow());
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
