// Animated sprites drawn by the render thread: the definition file and its pictures loaded through
// the application object, each frame's pattern at its offset as the sprite ages, and animations
// or pictures that show nothing.
#include <gtest/gtest.h>

#include "media/graphics/kg_encoder.h"
#include "platform/system/codepage.h"
#include "tests/render/frame_fixture.h"
#include "tests/support/scenario_data.h"

namespace frame_test {
namespace {

// Opaque ARGB colours of the left and right halves of the parts picture.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00;

// The pattern red selects x 0 to 20 of parts.kg and green selects x 20 to 40. The animations are
// blink (index 0), empty (1), mirrored (2) and beyond (3). The second block names three more
// pictures, and its pattern far names e.kg, a fifth picture.
constexpr char kDefinitions[] =
    "TEXTURE parts.kg\r\n"
    "PATTERN\r\n"
    "red,{0,0,20,10}\r\n"
    "green,{20,0,40,10}\r\n"
    "}\r\n"
    "ANIMATION\r\n"
    "blink {\r\n"
    "red,3,{0,0},{,},\r\n"
    "green,2,{5,5},{,},\r\n"
    "}\r\n"
    "empty {\r\n"
    "}\r\n"
    "mirrored {\r\n"
    "green,1,{0,0},{-50%,300%},\r\n"
    "}\r\n"
    "}\r\n"
    "TEXTURE b.kg\r\nTEXTURE c.kg\r\nTEXTURE d.kg\r\n"
    "PATTERN\r\n"
    "far,{0,0,4,4},e.kg\r\n"
    "}\r\n"
    "ANIMATION\r\n"
    "beyond {\r\n"
    "far,1,{0,0},{,},\r\n"
    "}\r\n"
    "}\r\n";

class AnimationDrawTest : public FrameRendererTest {
 protected:
  void SetUp() override {
    FrameRendererTest::SetUp();
    FillBackground();
    // A 40 x 10 picture whose left half is red and right half green, so each pattern is one solid
    // colour.
    std::vector<uint32_t> parts(40 * 10);
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 40; ++x) parts[static_cast<size_t>(y) * 40 + x] = x < 20 ? kRed : kGreen;
    // The other four pictures are plain 4 x 4 red.
    const std::vector<uint32_t> small(4 * 4, kRed);
    std::vector<fpk::MemberInput> chips;
    for (const char* name : {"parts.kg", "b.kg", "c.kg", "d.kg", "e.kg"}) {
      chips.push_back(
          {name, std::string(name) == "parts.kg" ? EncodeKG(40, 10, parts.data()) : EncodeKG(4, 4, small.data())});
    }
    harness_.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes(chips));
    harness_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes({{"anim.txt", kDefinitions}}));
    // This loads only the definitions; each test loads the pictures itself.
    ASSERT_TRUE(App().LoadAnimation("anim.txt"));
    harness_.AnswerBoxesWith(plat::kAnswerOk);
  }

  // Allocates in bank 1 and shows animation number `animation` there at (100, 100) with width 100.
  // Invalid numbers are passed on as they are.
  int32_t Sprite(int32_t animation) {
    const int32_t index = App().AllocSprite(1, 0);
    App().SetAnimatedSprite(1, index, animation, 100, 100);
    return index;
  }
};

TEST_F(AnimationDrawTest, EachFrameShowsItsPatternAtItsOffsetAsTheSpriteAges) {
  // b, c and d fill three of the four slots with parts.kg, so e.kg is the fifth picture.
  EXPECT_FALSE(App().LoadAnimationTextures()) << "five pictures: the fifth has no slot";
  ASSERT_EQ(harness_.Boxes().size(), 1u);
  EXPECT_EQ(plat::Cp932ToUtf8Lenient(harness_.Boxes()[0].text), "アニメーションの画像は４枚までです\n\n\tE.KG");
  // The definition is named blink, so this lookup matches regardless of letter case.
  const int32_t index = Sprite(App().Ui().animation_reader.FindAnimation("Blink"));
  const SpriteSlot* s = App().GetSprite(1, index);
  EXPECT_EQ(s->kind, SPRITE_ANIMATION);
  EXPECT_EQ(s->width, 100);
  EXPECT_EQ(s->alpha, 255);

  // Red is the 20 x 10 pattern at the sprite's (100, 100); green is the same size moved by its
  // frame offset of (5, 5).
  Image red = PatternImage(), green = PatternImage();
  FillRect(&red, 100, 100, 120, 110, kRed);
  FillRect(&green, 105, 105, 125, 115, kGreen);
  Step();  // age 0
  ExpectImage(Presented().pixels, red);
  Step(3);  // age 3: still the first frame's three frames
  ExpectImage(Presented().pixels, red);
  Step();  // age 4
  ExpectImage(Presented().pixels, green);
  Step(2);  // age 6: past the total of 5, round again
  ExpectImage(Presented().pixels, red);
}

TEST_F(AnimationDrawTest, SizesMirrorsAndAnimationsThatShowNothing) {
  ASSERT_FALSE(App().LoadAnimationTextures());
  // Index 2 is mirrored, the third animation defined.
  const int32_t mirrored = Sprite(2);
  // Only the width is raised to 200%, so the height stays at the frame's 300% of 10, which is 30.
  App().GetSprite(1, mirrored)->width = 200;
  App().BuildRenderSnapshot();
  const DrawList& list = App().Handoff().draw_lists[kUpperDrawList];
  ASSERT_EQ(list.size(), 1u);
  // The first picture, parts.kg, sits in texture slot 18.
  EXPECT_EQ(list[0].slot, 18);
  EXPECT_EQ(list[0].width, -20) << "-50% of 20, at the sprite's 200%";
  EXPECT_EQ(list[0].height, 30);
  // Green's source is x 20 to 40; mirrored, its left edge becomes 40.
  EXPECT_EQ(list[0].source, (SpriteRect{40, 0, 20, 10})) << "a negative width swaps left and right";
  // Freed so the draws below start from an empty list.
  App().FreeSprite(mirrored, 1);

  // No frames, no such animation, a picture past the four slots, no slot at all.
  Sprite(1);
  // Animation 1 has no frames, and 9 and -1 name no animation.
  Sprite(9);
  Sprite(-1);
  // Animation 3 uses e.kg, which got no slot.
  Sprite(3);
  // Sprite index -1 names no sprite slot at all.
  App().SetAnimatedSprite(1, -1, 0, 0, 0);
  Step();
  ExpectImage(Presented().pixels, PatternImage());
  EXPECT_TRUE(App().Handoff().draw_lists[kUpperDrawList].empty());

  // The pictures' slots are released again.
  EXPECT_FALSE(App().GetTexture(18)->GetTiles().empty());
  // Releasing empties slot 18's tiles, which the check above showed were filled.
  App().ReleasePatternTextures();
  EXPECT_TRUE(App().GetTexture(18)->GetTiles().empty());
}

}  // namespace
}  // namespace frame_test
