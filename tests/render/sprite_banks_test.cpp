#include "engine/render/sprite_banks.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/draw_command.h"
#include "engine/render/sprite_handles.h"

namespace {

TEST(SpriteBanks, AllocationTakesTheFirstFreeSlotFromTheStartAndRefusesBadBanks) {
  SpriteBanks banks;
  EXPECT_EQ(banks.AllocSprite(2, 0), -1);
  EXPECT_EQ(banks.AllocSprite(-1, 0), -1);
  EXPECT_EQ(banks.AllocSprite(0, 400), -1);
  EXPECT_EQ(banks.AllocSprite(0, 399), 399);
  EXPECT_EQ(banks.AllocSprite(0, 399), -1);
  EXPECT_EQ(banks.AllocSprite(0, -5), 0);
  EXPECT_EQ(banks.AllocSprite(0, 0), 1);
  // The banks are separate.
  EXPECT_EQ(banks.AllocSprite(1, 0), 0);
  banks.FreeSprite(0, 0);
  EXPECT_EQ(banks.AllocSprite(0, 0), 0);
  for (int i = 2; i < 399; ++i) ASSERT_EQ(banks.AllocSprite(0, 0), i);
  EXPECT_EQ(banks.AllocSprite(0, 0), -1);  // the flash record is never handed out
  EXPECT_FALSE(banks.GetFlashSprite().in_use);
}

TEST(SpriteBanks, FreedSlotsKeepTheirFieldsAndAllocationResetsTextBlendAndKind) {
  SpriteBanks banks;
  const int32_t i = banks.AllocSprite(1, 0);
  banks.SetSpriteText(1, i, 2, 30, 40, "name");
  banks.GetSprite(1, i)->blend_mode = 1;
  banks.FreeSprite(-1, 1);
  EXPECT_TRUE(banks.GetSprite(1, i)->in_use);
  banks.FreeSprite(i, 1);
  const SpriteSlot* s = banks.GetSprite(1, i);
  EXPECT_FALSE(s->in_use);
  EXPECT_EQ(s->x, 30);
  EXPECT_EQ(s->texture, 2);
  EXPECT_STREQ(s->text.GetString(), "name");
  ASSERT_EQ(banks.AllocSprite(1, 0), i);
  EXPECT_TRUE(s->text.IsEmpty());
  EXPECT_EQ(s->blend_mode, 0);
  EXPECT_EQ(s->kind, SPRITE_IMAGE);
}

TEST(SpriteBanks, AFailedAllocationIsNeverWrittenThrough) {
  SpriteBanks banks;
  for (int i = 0; i < 400; ++i) banks.AllocSprite(0, 0);
  const int32_t none = banks.AllocSprite(0, 0);
  ASSERT_EQ(none, -1);
  EXPECT_EQ(banks.GetSprite(0, none), nullptr);
  EXPECT_EQ(banks.SetSpriteImage(0, none, 3, 1, 2, nullptr), -1);
  EXPECT_EQ(banks.SetSpriteText(1, none, 0, 1, 2, "x"), -1);
  EXPECT_EQ(banks.SetSpriteImageEx(0, 400, 3, 1, 2, 0, 0, 1, 1, 1, 1, nullptr), -1);
  EXPECT_EQ(banks.GetSprite(0, 400), nullptr);
  // Neither the flash record nor a neighbour took the write.
  EXPECT_FALSE(banks.GetFlashSprite().in_use);
  EXPECT_EQ(banks.GetSprite(0, 399)->texture, -1);
}

TEST(SpriteBanks, SetUpFillsTheRecord) {
  SpriteBanks banks;
  banks.SetTextureSize([](int32_t texture, int32_t* w, int32_t* h) {
    if (texture != 7) return false;
    *w = 320;
    *h = 240;
    return true;
  });
  SpriteSlot* s = banks.GetSprite(5, 3);  // any bank but 0 is bank 1
  s->motion_flags = kMotionAlpha;
  s->tint_amount = 9;
  EXPECT_EQ(banks.SetSpriteImage(5, 3, 7, 10, 20, nullptr), 3);
  EXPECT_EQ(s->bank, 1);
  EXPECT_TRUE(s->in_use);
  EXPECT_EQ(s->motion_flags, 0u);
  EXPECT_EQ(s->source, (SpriteRect{0, 0, 320, 240}));
  EXPECT_EQ(s->width, 320);
  EXPECT_EQ(s->height, 240);
  EXPECT_EQ(s->alpha, 255);
  EXPECT_EQ(s->tint_amount, 0);

  banks.SetSpriteImage(0, 0, -1, 0, 0, nullptr);
  EXPECT_EQ(banks.GetSprite(0, 0)->source, (SpriteRect{0, 0, 1, 1}));
  const SpriteRect part{10, 20, 50, 28};
  banks.SetSpriteImage(0, 1, 7, 0, 0, &part);
  EXPECT_EQ(banks.GetSprite(0, 1)->width, 40);
  EXPECT_EQ(banks.GetSprite(0, 1)->height, 8);

  banks.SetSpriteText(0, 2, 4, 5, 6, "abc");
  const SpriteSlot* t = banks.GetSprite(0, 2);
  EXPECT_EQ(t->kind, SPRITE_TEXT);
  EXPECT_EQ(t->texture, 4);
  EXPECT_EQ(t->tint_red + t->tint_green + t->tint_blue, 3 * 255);
  EXPECT_EQ(t->width, 27);
  EXPECT_EQ(t->height, 27);

  banks.SetSpriteImageEx(0, 3, 7, 0, 0, 11, 12, 100, 200, 30, 40, nullptr);
  const SpriteSlot* q = banks.GetSprite(0, 3);
  EXPECT_EQ(q->kind, SPRITE_QUAD);
  EXPECT_EQ(q->width, 100 | (200 << 16));
  EXPECT_EQ(q->height, 30 | (40 << 16));
  EXPECT_EQ(q->pivot_x, 11);
}

TEST(SpriteBanks, CopyingARecordCopiesItsText) {
  SpriteSlot a;
  a.text = "first";
  a.x = 4;
  SpriteSlot b;
  b = a;
  a.text = "changed";
  EXPECT_STREQ(b.text.GetString(), "first");
  EXPECT_EQ(b.x, 4);
}

}  // namespace

namespace {

// The snapshot scans each bank only up to its reach, so the reach must cover every slot in use
// after any sequence of allocations, set-ups, pointer writes and frees, and fall back once the top
// slots are freed.
TEST(SpriteBanks, ReachCoversEverySlotInUseAndFallsBackWhenTheTopIsFreed) {
  struct Step {
    char op;  // 'a' allocate from `index`, 'f' free, 'i' set up an image, 'p' in use through GetSprite, 'z' free all
    int32_t index;
    int32_t reach;
  };
  const std::vector<Step> steps = {
      {'a', 0, 1}, {'a', 0, 2}, {'a', 10, 11}, {'f', 1, 11},  {'f', 10, 1},    {'f', 0, 0},
      {'f', 0, 0}, {'i', 7, 8}, {'p', 20, 21}, {'f', 20, 8},  {'a', 399, 400}, {'f', 399, 8},
      {'a', 0, 8}, {'f', 7, 1}, {'f', -1, 1},  {'f', 400, 1}, {'z', 0, 0},     {'a', 3, 4},
  };
  SpriteBanks banks;
  for (size_t n = 0; n < steps.size(); ++n) {
    const Step& s = steps[n];
    if (s.op == 'a') banks.AllocSprite(1, s.index);
    if (s.op == 'f') banks.FreeSprite(s.index, 1);
    if (s.op == 'i') banks.SetSpriteImage(1, s.index, 1, 0, 0, nullptr);
    if (s.op == 'p') banks.GetSprite(1, s.index)->in_use = 1;
    if (s.op == 'z') banks.FreeAll();
    EXPECT_EQ(banks.Reach(1), s.reach) << "step " << n;
    EXPECT_EQ(banks.Reach(0), 0) << "step " << n << ": the other bank";
    for (int32_t i = banks.Reach(1); i < SpriteBanks::kSlotsPerBank; ++i) {
      ASSERT_FALSE(banks.Slot(1, i).in_use) << "step " << n << ": slot " << i << " beyond the reach";
    }
  }
}

// Slots taken while screens lie over the page are drawn after the page's, whatever their indices;
// a screen that fills the picture hides what lies under it; slots a closed screen left behind sink
// to the page again.
TEST(SpriteBanks, ScreensOverThePageDrawAboveItWhateverTheirSlots) {
  SpriteBanks banks;
  auto take = [&](int32_t start, int32_t x) {
    const int32_t index = banks.AllocSprite(1, start);
    banks.SetSpriteImage(1, index, 1, x, 0, nullptr);
    return index;
  };
  auto drawn = [&] {
    std::vector<int32_t> xs;
    banks.ForEachDrawn(1, [&](const SpriteSlot& s) { xs.push_back(s.x); });
    return xs;
  };
  const int32_t low = take(0, 1);  // a page sprite in slot 0, freed below for a screen to take
  take(5, 2);                      // the page's calendar, at a higher slot
  banks.FreeSprite(low, 1);
  EXPECT_EQ(drawn(), (std::vector<int32_t>{2}));

  banks.SetCover(1, 0);  // a panel over the page
  EXPECT_EQ(take(0, 10), 0);
  EXPECT_EQ(drawn(), (std::vector<int32_t>{2, 10}));
  banks.SetCover(2, 2);  // a whole screen over the panel
  EXPECT_EQ(take(0, 20), 1);
  EXPECT_EQ(drawn(), (std::vector<int32_t>{20}));
  banks.SetCover(1, 0);  // closed without giving its slot back
  EXPECT_EQ(drawn(), (std::vector<int32_t>{2, 10, 20}));
  banks.SetCover(0, 0);
  EXPECT_EQ(drawn(), (std::vector<int32_t>{10, 20, 2}));
}
}  // namespace

namespace {

// What the renderer draws of a sprite that slides from x 0 to 100 over frames 10..20 and is then
// given an alpha fade: the slide must go on, and a fade of no length must not hold the start value.
TEST(SpriteFade, AFadeKeepsTheSpritesOtherMotionAndAFadeOfNoLengthLandsAtOnce) {
  struct Case {
    uint32_t start, end;
    int32_t from, to;
    int32_t alpha_at_15, alpha_at_20;
  };
  const Case cases[] = {
      {10, 20, 0, 255, 127, 255},
      {10, 20, 255, 0, 128, 0},
      {10, 10, 0, 255, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " " << c.from << "->" << c.to);
    SpriteSlot s;
    s.in_use = 1;
    s.motion_flags = kMotionX;
    s.motion_start = 10;
    s.motion_end = 20;
    s.x = 0;
    s.x_end = 100;
    SetSpriteFade(&s, c.start, c.end, c.from, c.to);
    DrawCommand mid, end;
    InterpolateSpriteToDrawCommand(&s, &mid, 15, nullptr, nullptr);
    InterpolateSpriteToDrawCommand(&s, &end, 20, nullptr, nullptr);
    EXPECT_EQ(mid.x, 50);
    EXPECT_EQ(end.x, 100);
    EXPECT_EQ(mid.alpha, c.alpha_at_15);
    EXPECT_EQ(end.alpha, c.alpha_at_20);
  }
}

}  // namespace
