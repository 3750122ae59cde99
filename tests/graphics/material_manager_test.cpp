// The material registry: shared entries by kind, name and archive, reference counts, and ids that
// only come back after the counter has gone round.
#include "media/graphics/material_manager.h"

#include <gtest/gtest.h>

namespace {

TEST(MaterialManager, SameMaterialIsSharedAndGoesWithItsLastReference) {
  CMaterialManager m;
  const int32_t id = m.Acquire(2, "title.kg", "chip.fpk");
  EXPECT_EQ(id, 0);
  EXPECT_EQ(m.Acquire(2, "TITLE.KG", "Chip.FPK"), id) << "names without regard to case";
  MaterialEntry e;
  ASSERT_TRUE(m.GetEntry(id, &e));
  EXPECT_EQ(e.references, 2);
  EXPECT_STREQ(e.name.GetString(), "title.kg");
  EXPECT_NE(m.Acquire(3, "title.kg", "chip.fpk"), id) << "another kind is another material";
  EXPECT_NE(m.Acquire(2, "title.kg", "cg.fpk"), id);
  EXPECT_EQ(m.Find(0, "title.kg", nullptr), id) << "kind 0 and no archive match any";
  EXPECT_EQ(m.Find(0, nullptr, "cg.fpk"), 2);
  EXPECT_EQ(m.Find(5, nullptr, nullptr), -1);

  EXPECT_EQ(m.AddRef(id), 3);
  EXPECT_EQ(m.Release(2, "title.kg", "chip.fpk"), 2);
  EXPECT_EQ(m.ReleaseById(id), 1);
  EXPECT_EQ(m.ReleaseById(id), 0);
  EXPECT_FALSE(m.GetEntry(id, &e));
  EXPECT_TRUE(m.FindById(id) == m.End());
  EXPECT_EQ(m.Release(2, "title.kg", "chip.fpk"), 0);
  EXPECT_EQ(m.ReleaseById(77), 0);
  EXPECT_EQ(m.AddRef(77), 0);
}

TEST(MaterialManager, FreedIdsComeBackOnlyAfterTheCounterWraps) {
  CMaterialManager m;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.Acquire(1, std::to_string(i).c_str(), ""), i);
  m.ReleaseById(1);
  EXPECT_EQ(m.Acquire(1, "new", ""), 4);
  // Fill every id up to the end of the range: the next one wraps to the freed id 1.
  for (int i = 5; i < CMaterialManager::kIdCount; ++i)
    ASSERT_EQ(m.Acquire(1, ("m" + std::to_string(i)).c_str(), ""), i);
  EXPECT_EQ(m.Acquire(1, "wrapped", ""), 1);
  EXPECT_EQ(m.NextFreeId(), -1) << "every id taken";
  EXPECT_EQ(m.Acquire(1, "one too many", ""), -1);
  EXPECT_EQ(m.Find(1, "one too many", nullptr), -1);
}

}  // namespace
