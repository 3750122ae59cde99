// The voice message screen: pointing at a character slides its picture in and fades its caption
// in while the last one slides out; a click plays (or, without the file, reports) its message;
// the right button leaves.
#include <string>

#include "tests/screens/peripheral_fixture.h"

namespace peripheral_test {
namespace {

// Button centres of items 0, 3 and 7, and of the back button.
constexpr int32_t kItem0[2] = {40, 206}, kItem3[2] = {274, 206}, kItem7[2] = {196, 428}, kBack[2] = {737, 573};

class VoiceMessageTest : public PeripheralTest {
 protected:
  void Open() { OpenOverPage(GAMESTAGE_VOICEMESSAGE, 100); }
  // The sprite of `bank` showing `source`, or null.
  const SpriteSlot* Showing(int32_t bank, const SpriteRect& source) {
    for (const SpriteSlot* s : SpritesInUse(bank)) {
      if (s->source == source) return s;
    }
    return nullptr;
  }
};

TEST_F(VoiceMessageTest, PointingAtACharacterSlidesItInAndTheLastOneOut) {
  Open();
  EXPECT_EQ(ContextName(), "VoiceMessage");
  // Item 0 stands at once: picture (400, 94) below, caption at (401, 472) above.
  const SpriteSlot* first = Showing(0, {0, 0, 400, 449});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->x, 400);
  EXPECT_EQ(first->motion_flags, 0u);
  ASSERT_NE(Showing(1, {0, 675, 370, 729}), nullptr);
  EXPECT_EQ(SpritesInUse(0).size(), 1u);

  // Pointing at item 0 changes nothing; at item 3 the change starts.
  PointAt(kItem0[0], kItem0[1]);
  EXPECT_EQ(Showing(0, {0, 0, 400, 449})->motion_flags, 0u);
  PointAt(kItem3[0], kItem3[1]);
  const uint32_t start = App().GetFrameCount() - 1;
  const SpriteSlot* out = Showing(0, {0, 0, 400, 449});
  const SpriteSlot* in = Showing(0, {287, 449, 526, 898});
  ASSERT_NE(out, nullptr);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(out->x, 400);
  EXPECT_EQ(out->x_end, 200);
  EXPECT_EQ(out->alpha, 255);
  EXPECT_EQ(out->alpha_end, 0);
  EXPECT_EQ(in->x, 672);
  EXPECT_EQ(in->x_end, 472);
  EXPECT_EQ(in->alpha, 0);
  EXPECT_EQ(in->alpha_end, 255);
  EXPECT_EQ(in->motion_flags, kMotionX | kMotionAlpha);
  EXPECT_EQ(in->motion_start, start);
  EXPECT_EQ(in->motion_end, start + 30);
  const SpriteSlot* caption_out = Showing(1, {0, 675, 370, 729});
  const SpriteSlot* caption_in = Showing(1, {0, 837, 370, 891});
  ASSERT_NE(caption_out, nullptr);
  ASSERT_NE(caption_in, nullptr);
  EXPECT_EQ(caption_out->alpha_end, 0);
  EXPECT_EQ(caption_in->alpha_end, 255);
  EXPECT_EQ(caption_in->motion_flags, kMotionAlpha);

  // Back to item 0 before the change ends: a new change from item 3; item 7 comes from sheet 14.
  PointAt(kItem0[0], kItem0[1]);
  EXPECT_EQ(Showing(0, {287, 449, 526, 898})->x_end, 272);
  EXPECT_EQ(Showing(0, {0, 0, 400, 449})->x, 600);
  PointAt(kItem7[0], kItem7[1]);
  EXPECT_EQ(Showing(0, {245, 0, 618, 434})->texture, 14);
  // The back button keeps the item.
  PointAt(kBack[0], kBack[1]);
  EXPECT_NE(Showing(0, {245, 0, 618, 434}), nullptr);
  EXPECT_EQ(SpritesInUse(0).size(), 2u);
}

TEST_F(VoiceMessageTest, AClickPlaysTheCharactersMessageAndTheScreenStaysUsable) {
  Open();
  h_.ClearBoxes();
  ClickAt(kItem3[0], kItem3[1]);
  // No voice archive: the box names character 7's message 9100.
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Char : 7"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("9100"), std::string::npos) << boxes[0];
  EXPECT_EQ(h_.Stage(), GAMESTAGE_VOICEMESSAGE);

  Press(INPUT_MOUSE1);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT, 2));
  EXPECT_TRUE(SpritesInUse(0).empty());
  EXPECT_EQ(ContextName(), "Message");
  for (int32_t slot : {8, 13, 14}) EXPECT_TRUE(App().GetTexture(slot)->GetTiles().empty());
}

}  // namespace
}  // namespace peripheral_test
