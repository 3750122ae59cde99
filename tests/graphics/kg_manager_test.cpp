/*
 * Tests the picture cache, which maps file names to textures held in a fixed set of slots. The
 * tests check which slot each name lands in, which slot is evicted and what the use clock reads;
 * in the first test, 23 Gets leave the clock at 23. A name that cannot be loaded yields the shared
 * fallback texture, is reported once through the error callback and is remembered as failed. The
 * fixture builds a test device, collects every report in errors_, and gives the device to the
 * cache before each test. Pictures are 8x6 KG files in a temporary directory, and their full paths
 * serve as cache names.
 */
#include "media/graphics/kg_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/graphics/kg_encoder.h"
#include "tests/support/frame_harness.h"
#include "tests/support/gfx_support.h"
#include "tests/support/picture_support.h"
#include "tests/support/temp_dir.h"

namespace {

class KGManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::CreateTestDevice(&d3d_));
    cache_.SetErrorReporter([this](const char* text) { errors_.push_back(text); });
    cache_.SetDevice(&d3d_);
  }
  // Writes a small KG file and returns its path (the cache is used without an archive here).
  std::string Picture(const std::string& name, uint32_t seed = 1) {
    // Different seeds give different pixels, so two pictures written here can be told apart.
    const std::vector<uint32_t> pic = testing_support::TestPicture(8, 6, seed);
    return dir_.Write(name, EncodeKG(8, 6, pic.data()));
  }
  int UsedSlots() const {
    int n = 0;
    for (int32_t i = 0; i < KGManager::kSlotCount; ++i) n += cache_.IsSlotInUse(i);
    return n;
  }

  CD3D9 d3d_;
  testing_support::TempDir dir_;
  std::vector<std::string> errors_;
  // Declared last so it is destroyed first, while errors_ (captured by its reporter) and d3d_ (its
  // device) still exist.
  KGManager cache_;
};

TEST_F(KGManagerTest, KeepsTheTwentyMostRecentAndEvictsTheLeastRecentlyUsed) {
  std::vector<std::string> names;
  for (int i = 0; i < 21; ++i) names.push_back(Picture("c" + std::to_string(i) + ".kg", i + 1));
  // Twenty misses fill slots 0 to 19 in order, so slot i holds names[i], which the FindSlot checks
  // below rely on.
  for (int i = 0; i < 20; ++i) ASSERT_NE(cache_.Get(names[i].c_str()), cache_.GetFallback());
  EXPECT_EQ(UsedSlots(), 20);
  // Asking again for the first one makes it recent without loading: same texture, same slot.
  CDD9Texture* first = cache_.Get(names[0].c_str());
  EXPECT_EQ(cache_.FindSlot(names[0].c_str()), 0);
  // The 21st now pushes out the second, the least recently used.
  CDD9Texture* last = cache_.Get(names[20].c_str());
  EXPECT_NE(last, cache_.GetFallback());
  EXPECT_EQ(cache_.FindSlot(names[1].c_str()), -1);
  // After names[0] was re-stamped, names[1] holds the oldest stamp, so its slot 1 is the one
  // reused.
  EXPECT_EQ(cache_.FindSlot(names[20].c_str()), 1);
  EXPECT_EQ(cache_.Get(names[0].c_str()), first);
  EXPECT_EQ(UsedSlots(), 20);
  EXPECT_TRUE(errors_.empty());
  // 20 loads, the repeat of names[0], names[20] and the final names[0] make 23 Gets, one tick
  // each.
  EXPECT_EQ(cache_.GetUseClock(), 23);
}

TEST_F(KGManagerTest, NamesThatDifferInLetterCaseAreDifferentPictures) {
  const std::string lower = Picture("chara.kg", 1);
  const std::string upper = Picture("CHARA.kg", 2);
  CDD9Texture* a = cache_.Get(lower.c_str());
  CDD9Texture* b = cache_.Get(upper.c_str());
  EXPECT_NE(a, b);
  EXPECT_NE(b, cache_.GetFallback());
  EXPECT_EQ(UsedSlots(), 2);
}

TEST_F(KGManagerTest, AMissingFileIsReportedOnceAndDoesNotEmptyTheCache) {
  const std::string present = Picture("here.kg");
  CDD9Texture* loaded = cache_.Get(present.c_str());
  const std::string missing = dir_.File("gone.kg");
  // Only the first attempt reports; the name is then marked failed and later Gets return the
  // fallback without another report.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cache_.Get(missing.c_str()), cache_.GetFallback());
  ASSERT_EQ(errors_.size(), 1u);
  // The expected text is the prefix, the full path and a suffix built by testing_support::Sjis.
  EXPECT_EQ(errors_[0], "KGManager: " + missing + testing_support::Sjis("が開けませんでした"));
  EXPECT_TRUE(cache_.IsFailedName(missing.c_str()));
  // The characters already on screen stay loaded.
  EXPECT_EQ(cache_.FindSlot(present.c_str()), 0);
  EXPECT_EQ(cache_.Get(present.c_str()), loaded);
  EXPECT_EQ(UsedSlots(), 1);
  // An empty name is the fallback, quietly.
  EXPECT_EQ(cache_.Get(""), cache_.GetFallback());
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(KGManagerTest, WithoutADeviceNothingIsMarkedFailed) {
  const std::string name = Picture("later.kg");
  KGManager early([this](const char* text) { errors_.push_back(text); });
  EXPECT_EQ(early.Get(name.c_str()), early.GetFallback());
  // Without a device the miss is neither reported nor remembered, so the same name loads once
  // SetDevice is called.
  EXPECT_FALSE(early.IsFailedName(name.c_str()));
  EXPECT_TRUE(errors_.empty());
  early.SetDevice(&d3d_);
  EXPECT_NE(early.Get(name.c_str()), early.GetFallback());
}

TEST_F(KGManagerTest, TheFallbackIsOneTransparentPixel) {
  const CDD9Texture* fallback = cache_.GetFallback();
  ASSERT_FALSE(fallback->GetTiles().empty());
  EXPECT_EQ(fallback->GetWidth(), 1);
  EXPECT_EQ(fallback->GetHeight(), 1);
  for (const TextureTile& t : fallback->GetTiles()) {
    const plat::Surface* source = t.alpha != nullptr ? t.alpha->Level(0) : t.colour->Level(0);
    const uint32_t raw = testing_support::RawPixel(source, 0, 0);
    // A separate alpha texture is compared as a whole raw value, while a colour-only tile keeps
    // alpha in the top byte of its 32-bit pixel.
    EXPECT_EQ(t.alpha != nullptr ? raw : raw >> 24, 0u);
  }
}

TEST_F(KGManagerTest, FreeAllReloadsAndReleaseAllForgetsFailures) {
  const std::string name = Picture("a.kg");
  const std::string missing = dir_.File("b.kg");
  cache_.Get(name.c_str());
  cache_.Get(missing.c_str());
  // FreeAll empties every slot but keeps the failed-name list, as the next check shows.
  cache_.FreeAll();
  EXPECT_EQ(UsedSlots(), 0);
  EXPECT_TRUE(cache_.IsFailedName(missing.c_str()));
  EXPECT_NE(cache_.Get(name.c_str()), cache_.GetFallback());
  EXPECT_EQ(UsedSlots(), 1);

  // ReleaseAll goes further: slots, the device pointer, the fallback's tiles and the failed names
  // are all dropped.
  cache_.ReleaseAll();
  EXPECT_EQ(UsedSlots(), 0);
  EXPECT_EQ(cache_.GetDevice(), nullptr);
  EXPECT_TRUE(cache_.GetFallback()->GetTiles().empty());
  cache_.SetDevice(&d3d_);
  Picture("b.kg");  // the file has appeared meanwhile
  // The name is no longer marked failed, so it is tried and now loads; errors_ still holds only
  // the report from the earlier Get.
  EXPECT_NE(cache_.Get(missing.c_str()), cache_.GetFallback());
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(KGManagerTest, DeviceLossKeepsTheSlotsAndResetReloadsThem) {
  const std::string name = Picture("a.kg", 7);
  CDD9Texture* tex = cache_.Get(name.c_str());
  // Device loss drops the tiles inside the cached texture object but keeps the object and its
  // slot, so pointers handed out earlier stay usable.
  cache_.OnLostDevice();
  EXPECT_TRUE(tex->GetTiles().empty());
  EXPECT_EQ(cache_.FindSlot(name.c_str()), 0);
  // Reset rebuilds the tiles of that same object and of the fallback; a null device is refused.
  EXPECT_TRUE(cache_.OnResetDevice(&d3d_));
  EXPECT_FALSE(tex->GetTiles().empty());
  EXPECT_FALSE(cache_.GetFallback()->GetTiles().empty());
  EXPECT_FALSE(cache_.OnResetDevice(nullptr));
}

TEST_F(KGManagerTest, LoadSlotRefusesBadSlotsAndTakenSlots) {
  const std::string name = Picture("a.kg");
  EXPECT_FALSE(cache_.LoadSlot(-1, name.c_str()));
  EXPECT_FALSE(cache_.LoadSlot(KGManager::kSlotCount, name.c_str()));
  ASSERT_TRUE(cache_.LoadSlot(3, name.c_str()));
  EXPECT_FALSE(cache_.LoadSlot(3, name.c_str()));
  EXPECT_EQ(cache_.FindFreeSlot(), 0);
  // A slot stamped at the current clock is not "least recently used" yet.
  EXPECT_EQ(cache_.FindLeastRecentlyUsed(), -1);
  cache_.Get(name.c_str());
  // Get moved the clock past slot 3's stamp, so the slot now counts as least recently used.
  EXPECT_EQ(cache_.FindLeastRecentlyUsed(), 3);
  cache_.FreeSlot(3);
  // Freeing a slot twice is accepted; the slot simply stays free.
  cache_.FreeSlot(3);
  EXPECT_FALSE(cache_.IsSlotInUse(3));
  EXPECT_EQ(cache_.FindLeastRecentlyUsed(), -1);
}

}  // namespace
