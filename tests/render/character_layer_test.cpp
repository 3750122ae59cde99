// The standing-character layer: positions by code, moves, sway, collapse, shake and aura level,
// and whole frames drawn by the layer compared pixel by pixel with images the test composes.
#include "engine/render/character_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "engine/app/morvane.h"
#include "media/graphics/kg_encoder.h"
#include "platform/gfx/adapter_profile.h"
#include "tests/support/gfx_support.h"
#include "tests/support/scenario_data.h"
#include "tests/support/temp_dir.h"

namespace {

struct PositionCase {
  int code;
  int x;  // for a 300 x 400 picture
  int y;
  bool below;
};

TEST(CharacterLayer, PositionCodesPlaceThePictureByTheirDigits) {
  const PositionCase cases[] = {
      {0, 200, 200, false},   {1, 400, 200, false},    {2, 600, 200, false},  {3, -300, 200, false},
      {4, 1100, 200, false},  {5, 300, 200, false},    {6, 500, 200, false},  {7, 400, 200, false},
      {9, 400, 200, false},   {13, -300, -400, false}, {21, 400, 600, true},  {29, 400, 600, true},
      {32, 600, 400, false},  {40, 200, 200, false},   {99, 400, 200, false}, {-1, 400, 200, false},
      {-13, 400, 200, false},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(GetCharacterX(c.code, 300, 1234), c.x);
    EXPECT_EQ(GetCharacterY(c.code, 400, 1234), c.y);
    EXPECT_EQ(IsCharacterBelowScreen(c.code), c.below);
  }
}

TEST(CharacterLayer, CodesFromHundredOnTakeTheirPositionFromTwoFlagsAsTheSnapshotReadThem) {
  EXPECT_EQ(GetCharacterX(100, 300, 123), 123);
  EXPECT_EQ(GetCharacterY(100, 400, -45), -45);
  // A flag position never counts as below the screen, even with a tens digit of 2.
  EXPECT_FALSE(IsCharacterBelowScreen(120));

  // The snapshot's copy holds the flags of both codes; the live flags no longer count.
  CMorvane& app = *GetMorvane();
  CharacterSlot& k = app.Handoff().render_character_slots[0];
  k = CharacterSlot{};
  k.used = 1;
  k.position = 520;
  k.target_position = 998;
  k.start_frame = 0;
  k.end_frame = 10;
  app.SPTSetFlagValue(520, 7);
  app.SPTSetFlagValue(521, 8);
  app.SPTSetFlagValue(998, 107);
  app.SPTSetFlagValue(999, 208);
  app.TakeRenderFlags();
  app.SPTSetFlagValue(520, 500);
  app.SPTSetFlagValue(999, 500);
  EXPECT_EQ(GetCharacterPose(k, 0, 300, 400).x, 7);
  EXPECT_EQ(GetCharacterPose(k, 0, 300, 400).y, 8);
  EXPECT_EQ(GetCharacterPose(k, 10, 300, 400).x, 107);
  EXPECT_EQ(GetCharacterPose(k, 10, 300, 400).y, 208);
  k = CharacterSlot{};
}

CharacterSlot Moving(int32_t from, int32_t to, uint32_t start, uint32_t end, int32_t mode) {
  CharacterSlot k;
  k.used = 1;
  k.position = from;
  k.target_position = to;
  k.start_frame = start;
  k.end_frame = end;
  k.interpolation_mode = mode;
  return k;
}

TEST(CharacterLayer, MovesRunLinearlyOrInTwoPhasesFromStartToEnd) {
  struct Case {
    int32_t mode;
    uint32_t t;
    int32_t x;
  };
  // From code 0 (x 200) to code 2 (x 600) over frames 100..120; the two-phase move covers three
  // quarters of the way (to 500) in the first half.
  const Case cases[] = {
      {0, 100, 200}, {0, 105, 300}, {0, 110, 400}, {0, 120, 600}, {1, 100, 200},
      {1, 105, 350}, {1, 110, 500}, {1, 115, 550}, {1, 120, 600}, {7, 110, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " t " << c.t);
    const CharacterPose pose = GetCharacterPose(Moving(0, 2, 100, 120, c.mode), c.t, 300, 400);
    EXPECT_TRUE(pose.drawn);
    EXPECT_EQ(pose.x, c.x);
    EXPECT_EQ(pose.y, 200);
  }
  // With an odd length the second phase takes the longer half and still ends on the target.
  EXPECT_EQ(GetCharacterPose(Moving(0, 2, 0, 21, 1), 15, 300, 400).x, 545);
  EXPECT_EQ(GetCharacterPose(Moving(0, 2, 0, 21, 1), 21, 300, 400).x, 600);
  // Vertically too: from standing (y 200) to below the screen (y 600).
  EXPECT_EQ(GetCharacterPose(Moving(1, 21, 0, 20, 0), 10, 300, 400).y, 400);
  // A move of no length, and no move at all, stand at the current code.
  EXPECT_EQ(GetCharacterPose(Moving(0, 2, 50, 50, 0), 50, 300, 400).x, 200);
  EXPECT_EQ(GetCharacterPose(Moving(5, -1, 0, 20, 0), 10, 300, 400).x, 300);
}

TEST(CharacterLayer, SwayDipsAHundredPixelsAndRisesFromBelowTheScreen) {
  CharacterSlot k = Moving(1, -1, 1000, 1020, 0);
  k.motion_kind = kMotionSway;
  for (uint32_t e = 0; e <= 20; ++e) {
    const int32_t expected = e < 10 ? static_cast<int32_t>(e) * 10 : (20 - static_cast<int32_t>(e)) * 10;
    EXPECT_EQ(GetCharacterPose(k, 1000 + e, 300, 400).dy, expected) << e;
  }
  EXPECT_EQ(GetCharacterPose(k, 1021, 300, 400).dy, 0);  // past the end
  k.position = 21;
  EXPECT_EQ(GetCharacterPose(k, 1010, 300, 400).dy, -100);
  EXPECT_EQ(GetCharacterPose(k, 1004, 300, 400).dy, -40);
  k.end_frame = 1001;  // one frame is too short to sway
  EXPECT_EQ(GetCharacterPose(k, 1000, 300, 400).dy, 0);
}

TEST(CharacterLayer, CollapseSwaysThenFallsTippingOverAndIsGoneAfterSixtyFrames) {
  struct Case {
    uint32_t e;
    int32_t dx, dy, rotation;
  };
  const Case cases[] = {
      {0, 0, 0, 0},    {2, -38, 9, 0},    {3, -58, 14, 0}, {8, 38, 37, 0},
      {9, -58, 42, 0}, {11, -135, 51, 0}, {12, 0, 56, 0},  {59, 0, 839, 21},
  };
  CharacterSlot k = Moving(1, -1, 500, 560, 0);
  k.motion_kind = kMotionCollapse;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e);
    const CharacterPose pose = GetCharacterPose(k, 500 + c.e, 300, 400);
    EXPECT_TRUE(pose.drawn);
    EXPECT_EQ(pose.dx, c.dx);
    EXPECT_EQ(pose.dy, c.dy);
    EXPECT_EQ(pose.rotation, c.rotation);
    EXPECT_EQ(pose.x, 400);
  }
  EXPECT_FALSE(GetCharacterPose(k, 560, 300, 400).drawn);
  EXPECT_FALSE(GetCharacterPose(k, 5000, 300, 400).drawn);
}

TEST(CharacterLayer, ShakeTakesTwoDrawsXFirstAndStaysInItsRanges) {
  RandomStream random(77);
  std::vector<CharacterPose> shaken(400);
  for (CharacterPose& pose : shaken) {
    pose.dx = 10;
    pose.dy = 20;
    AddCharacterShake(&pose, &random);
  }
  RandomStream again(77);
  std::set<int32_t> xs, ys;
  for (const CharacterPose& pose : shaken) {
    const int32_t a = again.Next();
    const int32_t b = again.Next();
    ASSERT_EQ(pose.dx, 10 + a % 8 - 4);
    ASSERT_EQ(pose.dy, 20 + b % 8);
    xs.insert(pose.dx - 10);
    ys.insert(pose.dy - 20);
  }
  EXPECT_EQ(xs, (std::set<int32_t>{-4, -3, -2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(ys, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(CharacterLayer, AuraLevelClimbsOncePerPeriod) {
  CharacterSlot k;
  k.aura = 1;
  k.aura_start = 1000;
  k.aura_period = 60;
  EXPECT_EQ(GetAuraLevel(k, 1000), 0);
  EXPECT_EQ(GetAuraLevel(k, 1030), 127);
  EXPECT_EQ(GetAuraLevel(k, 1059), 250);
  EXPECT_EQ(GetAuraLevel(k, 1060), 0);
  EXPECT_EQ(GetAuraLevel(k, 1061), 4);
  k.aura_period = 0;
  EXPECT_EQ(GetAuraLevel(k, 1030), 0);
}

// Whole frames of the layer on the application object's device, against composed images.
class CharacterFrames : public ::testing::Test {
 protected:
  static constexpr int32_t kW = 800;
  static constexpr int32_t kH = 600;

  void SetUp() override {
    plat::SetAdapterProfiles({plat::DefaultAdapterProfile()});
    ASSERT_TRUE(testing_support::CreateTestDevice(&App().Graphics().d3d, kW, kH));
    screen_.assign(static_cast<size_t>(kW) * kH, 0xFF000000);
  }
  void TearDown() override {
    App().Graphics().kg_manager.ReleaseAll();
    for (int i = 0; i < kTextureCount; ++i) App().GetTexture(i)->Release();
    App().Graphics().d3d.Release();
    plat::ResetAdapterProfiles();
  }
  CMorvane& App() { return *GetMorvane(); }

  // A picture with a transparent frame of one pixel around opaque, varied colours.
  static std::vector<uint32_t> Picture(int32_t w, int32_t h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        const uint32_t c = (seed * 0x9E3779B1u) ^ static_cast<uint32_t>(x * 7919 + y * 104729);
        px[static_cast<size_t>(y) * w + x] = edge ? 0 : 0xFF000000 | (c & 0xFFFFFF);
      }
    }
    return px;
  }
  struct Pic {
    std::string name;
    int32_t w, h;
    std::vector<uint32_t> pixels;
  };
  // The pictures into "kg.fpk" of a temporary folder, the cache pointed at it.
  void Archive(const std::vector<Pic>& pics) {
    std::vector<fpk::MemberInput> members;
    for (const Pic& p : pics) {
      members.push_back({p.name, EncodeKG(static_cast<uint32_t>(p.w), static_cast<uint32_t>(p.h), p.pixels.data())});
    }
    const std::string archive = dir_.Write("kg.fpk", testing_support::ArchiveBytes(members));
    App().Graphics().kg_manager.SetDevice(&App().Graphics().d3d);
    App().Graphics().kg_manager.SetPackName(CQVString(archive.c_str()));
  }
  void Place(int slot, const char* name, int32_t position) {
    CharacterSlot& k = App().Handoff().render_character_slots[slot];
    k = CharacterSlot{};
    k.used = 1;
    k.picture = slot;
    k.position = position;
    std::strncpy(k.name, name, sizeof k.name - 1);
  }
  void Order(int32_t a, int32_t b, int32_t c) {
    int32_t* o = App().Handoff().render_stage_record.order;
    o[0] = a;
    o[1] = b;
    o[2] = c;
  }
  // What the layer should leave: the picture's opaque pixels over the screen, clipped.
  void Paste(const Pic& p, int32_t left, int32_t top) {
    for (int32_t y = 0; y < p.h; ++y) {
      for (int32_t x = 0; x < p.w; ++x) {
        const uint32_t c = p.pixels[static_cast<size_t>(y) * p.w + x];
        const int32_t sx = left + x, sy = top + y;
        if ((c >> 24) == 0 || sx < 0 || sy < 0 || sx >= kW || sy >= kH) continue;
        screen_[static_cast<size_t>(sy) * kW + sx] = c;
      }
    }
  }
  std::vector<uint32_t> Draw(uint32_t t) {
    CD3D9& d3d = App().Graphics().d3d;
    EXPECT_TRUE(d3d.Clear(0x000000, nullptr, 0));
    EXPECT_TRUE(d3d.BeginScene());
    App().RenderCharacters(t);
    EXPECT_TRUE(d3d.EndScene());
    plat::Surface* target = nullptr;
    EXPECT_EQ(d3d.GetDevice()->GetRenderTarget(0, &target), plat::kGfxOk);
    std::vector<uint32_t> px = testing_support::ReadPixels(target);
    target->Release();
    return px;
  }
  void ExpectScreen(const std::vector<uint32_t>& drawn) {
    ASSERT_EQ(drawn.size(), screen_.size());
    int wrong = 0;
    for (size_t i = 0; i < drawn.size() && wrong < 5; ++i) {
      if ((drawn[i] | 0xFF000000) != screen_[i]) {
        ADD_FAILURE() << "pixel (" << i % kW << ", " << i / kW << "): " << std::hex << drawn[i] << " expected "
                      << screen_[i];
        ++wrong;
      }
    }
  }

  testing_support::TempDir dir_;
  std::vector<uint32_t> screen_;
};

TEST_F(CharacterFrames, CharactersAreDrawnInTheStageOrderLaterOnesCovering) {
  const Pic tall{"TALL.KG", 100, 200, Picture(100, 200, 1)};
  const Pic small{"SMALL.KG", 60, 100, Picture(60, 100, 2)};
  const Pic left{"LEFT.KG", 80, 150, Picture(80, 150, 3)};
  Archive({tall, small, left});
  // Slots 0 and 1 share the centre, slot 1 first so slot 0 covers it; slot 2 at the left is in
  // the order but not in use, so nothing of it shows.
  Place(0, "SMALL.KG", 1);
  Place(1, "TALL.KG", 1);
  Place(2, "LEFT.KG", 0);
  App().Handoff().render_character_slots[2].used = 0;
  Order(1, 0, 2);
  Paste(tall, 400 - 50, 600 - 200);
  Paste(small, 400 - 30, 600 - 100);
  ExpectScreen(Draw(0));

  // The other way round, with an empty place in the order before the last character.
  screen_.assign(screen_.size(), 0xFF000000);
  App().Handoff().render_character_slots[2].used = 1;
  Order(0, -1, 1);
  Paste(small, 370, 500);
  Paste(tall, 350, 400);
  ExpectScreen(Draw(0));
}

TEST_F(CharacterFrames, AMovingSwayingCharacterAndAnAuraOverAnother) {
  const Pic walker{"WALK.KG", 120, 300, Picture(120, 300, 4)};
  const Pic still{"STILL.KG", 90, 240, Picture(90, 240, 5)};
  const Pic aura{"AURA.KG", 40, 30, Picture(40, 30, 6)};
  const Pic mask{"MASK.KG", 40, 30, std::vector<uint32_t>(40 * 30, 0xFFFFFFFF)};
  Archive({walker, still, aura, mask});
  ASSERT_TRUE(App().GetTexture(22)->LoadKG(&App().Graphics().d3d, "AURA.KG", dir_.File("kg.fpk").c_str(), false));
  ASSERT_TRUE(App().GetTexture(12)->LoadKG(&App().Graphics().d3d, "MASK.KG", dir_.File("kg.fpk").c_str(), false));
  // Slot 0 walks from the left place (200) to the right one (600) over frames 100..120 and sways;
  // at frame 110 it is half way (400) and 100 pixels down, partly below the screen.
  Place(0, "WALK.KG", 0);
  CharacterSlot& walking = App().Handoff().render_character_slots[0];
  walking.target_position = 2;
  walking.start_frame = 100;
  walking.end_frame = 120;
  walking.motion_kind = kMotionSway;
  // Slot 1 stands half sunk on the right with an aura that is well into its period.
  Place(1, "STILL.KG", 32);
  CharacterSlot& glowing = App().Handoff().render_character_slots[1];
  glowing.aura = 1;
  glowing.aura_start = 70;
  glowing.aura_period = 60;
  Order(0, 1, -1);
  Paste(walker, 400 - 60, 600 - 300 + 100);
  Paste(still, 600 - 45, 600 - 120);
  Paste(aura, 600 - 20, 0);
  ExpectScreen(Draw(110));
}

}  // namespace
