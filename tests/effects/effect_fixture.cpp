/*
 * Builds the effect tests' data set and writes it through the harness as archives: a one-scene
 * scenario, the two backgrounds as 24-bit BMPs and the effect pictures as KG sheets. It also
 * supplies the reference pixels and the blend arithmetic the tests compare presented frames with.
 * Each stored picture and its reference image come from the same pixel function, filled row-major
 * at index y * width + x. EffectTest::Begin must run first; UntilEffect then records the start
 * frame that At and Elapsed count from.
 */
#include "tests/effects/effect_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "media/graphics/kg_encoder.h"
#include "tests/support/picture_support.h"
#include "tests/support/scenario_data.h"

namespace effect_test {
namespace {

// Widths are multiplied as size_t, so a 1600 x 600 sheet cannot overflow int. Each pixel's top
// byte goes in as the alpha, which the clear sheets and the mask rely on.
std::string Kg(int32_t w, int32_t h, uint32_t (*pixel)(int32_t, int32_t)) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = pixel(x, y);
  return EncodeKG(static_cast<uint32_t>(w), static_cast<uint32_t>(h), px.data());
}

// Stored at 24 bits, so the top byte of each pixel is not kept.
std::string Bmp(uint32_t (*pixel)(int32_t, int32_t)) {
  std::vector<uint32_t> px(static_cast<size_t>(W) * H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) px[static_cast<size_t>(y) * W + x] = pixel(x, y);
  return testing_support::MakeBmp(W, H, 24, px);
}

// The iris picture: two spot shapes, transparent inside and the edge colour around, and a solid
// block of the edge colour at (256, 256).
uint32_t IrisPixel(int32_t x, int32_t y) {
  // Every row from 256 down is the edge colour. Above it, left spot: centre (128, 128), radius
  // 120. Right spot: centre (384, 128), radius 90. Example: at (300, 128), dx = -84, inside 90, so
  // the pixel is 0.
  if (y >= 256) return kIrisEdge;
  const double cx = x < 256 ? 128 : 384, dx = x - cx, dy = y - 128.0;
  const double r = x < 256 ? 120 : 90;
  return std::sqrt(dx * dx + dy * dy) < r ? 0 : kIrisEdge;
}

Image Picture(uint32_t (*pixel)(int32_t, int32_t)) {
  Image image(static_cast<size_t>(W) * H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) image[static_cast<size_t>(y) * W + x] = pixel(x, y);
  return image;
}

}  // namespace

// Red is x mod 256, green is y mod 256, blue is (x + y) / 7 mod 256. Example: (300, 10) gives
// 0xFF2C0A2C.
uint32_t OldPixel(int32_t x, int32_t y) {
  return 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
         static_cast<uint32_t>((x + y) / 7 & 0xFF);
}

// Red falls with y, green is 3x mod 256, blue is fixed at 0x40.
uint32_t NewPixel(int32_t x, int32_t y) {
  return 0xFF000000u | static_cast<uint32_t>(255 - (y & 0xFF)) << 16 | static_cast<uint32_t>((x * 3) & 0xFF) << 8 |
         0x40u;
}

uint32_t HolePixel(int32_t x, int32_t y) {
  // The right column is the back colour at every y. The lower-left square is 0, fully transparent.
  if (y < 350) return x < 350 ? kHoleFront : kHoleBack;
  return x < 350 ? 0u : kHoleBack;
}

uint32_t MaskAlpha(int32_t x, int32_t y) {
  // Repeats every 256 steps of x + 3y. Example: (100, 60) gives 280 & 0xFF = 24.
  return static_cast<uint32_t>((x + 3 * y) & 0xFF);
}

uint32_t WavePixel(int32_t x, int32_t) {
  // Red holds x >> 8 and green holds x's low byte, so every column of the 1600-wide sheet differs.
  // Example: x = 300 gives red 1, green 44.
  return 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 8 | static_cast<uint32_t>(x >> 8) << 16 | 0x80u;
}

Image OldImage() {
  return Picture(OldPixel);
}
Image NewImage() {
  return Picture(NewPixel);
}

uint32_t Rgb(int r, int g, int b) {
  // The clamp is what saturates Add and keeps Over in range.
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

uint32_t Over(uint32_t source, uint32_t dest, int alpha) {
  auto mix = [&](int shift) {
    // Adding 127 before dividing rounds to nearest. Example: 255 over 0 at alpha 127 gives 32512 /
    // 255 = 127.
    return (Channel(source, shift) * alpha + Channel(dest, shift) * (255 - alpha) + 127) / 255;
  };
  return Rgb(mix(16), mix(8), mix(0));
}

uint32_t Add(uint32_t source, uint32_t dest, int alpha) {
  // Example: dest 200 plus source 100 at alpha 255 gives 300, clamped to 255.
  auto sum = [&](int shift) { return Channel(dest, shift) + (Channel(source, shift) * alpha + 127) / 255; };
  return Rgb(sum(16), sum(8), sum(0));
}

void WriteEffectData(testing_support::FrameHarness& h, const std::string& commands) {
  // "cg 0" shows background 0 and "wait 100" holds it before the commands run.
  const std::string source = "act A\ntext: x\nscene 1/0 jumps=0\n  cg 0\n  wait 100\n" + commands + "\n  wait 0\n";
  auto members = testing_support::ScenarioMembers(source);
  testing_support::PutMember(&members, "charaid.tbl", "narrator\n");
  // The entries are separated by '\r'. Their order gives the picture ids 0 and 1 that "cg" and
  // "trans" name.
  testing_support::PutMember(&members, "bmp.tbl", "BG0.BMP\rBG1.BMP\r");
  for (const char* table : {"se.tbl", "bgm.tbl", "movie.tbl"}) testing_support::PutMember(&members, table, "");
  h.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
  // Stored as they are: packing pictures this size costs the tests more than reading them.
  constexpr fpk::Packing kStored = fpk::Packing::kStored;
  h.WriteInstallFile("cg.fpk", testing_support::ArchiveBytes(
                                   {{"BG0.BMP", Bmp(OldPixel), kStored}, {"BG1.BMP", Bmp(NewPixel), kStored}}));
  // A clear message-window sheet, so the window shows nothing over the effects.
  h.WriteInstallFile(
      "chip.fpk",
      testing_support::ArchiveBytes({
          {"MesChip.kg", Kg(800, 416, [](int32_t, int32_t) { return 0u; }), kStored},
          {"rad2.kg", Kg(256, 256, [](int32_t, int32_t) { return 0xFFFFFFFFu; }), kStored},
          {"ray.kg", Kg(256, 512, [](int32_t, int32_t y) { return y < 256 ? kRayColour : 0xFF00FF00u; }), kStored},
          {"wav.kg", Kg(1600, 600, WavePixel), kStored},
          {"mask.kg", Kg(512, 512, IrisPixel), kStored},
          {"fx.kg", Kg(200, 100, [](int32_t, int32_t) { return kFxColour; }), kStored},
          {"bullet.kg", Kg(16, 16, [](int32_t, int32_t) { return kBulletColour; }), kStored},
          {"holechip.kg", Kg(700, 700, HolePixel), kStored},
          {"Mask03.KG", Kg(800, 600, [](int32_t x, int32_t y) { return MaskAlpha(x, y) << 24 | 0x808080u; }), kStored},
      }));
}

void EnterScene(CMorvane& app) {
  app.Scenario().script_state.settings.text_speed = 0;
  ASSERT_TRUE(app.Scenario().script.Jump(0, 1, 0));
  app.SetStage(GAMESTAGE_SCRIPT);
  app.SetSubState(GAMESTAGE_SCRIPT, SCRIPT_SETUP);
}

void EffectTest::Begin(const std::string& commands) {
  WriteEffectData(h_, commands);
  ASSERT_TRUE(h_.Start());
  EnterScene(App());
  // The background is up once the first wait runs.
  for (int i = 0; i < 30 && Sub() != SCRIPT_TIMED_WAIT; ++i) Frame();
  ASSERT_EQ(Sub(), SCRIPT_TIMED_WAIT);
  Frame();
  ExpectImage(Presented(), OldImage());
}

bool EffectTest::UntilEffect(int limit) {
  for (int i = 0; i < limit && !App().IsEffectActive(); ++i) Frame();
  if (!App().IsEffectActive()) return false;
  start_ = Effect().start_frame;
  return true;
}

Image EffectTest::At(uint32_t e) {
  while (static_cast<int32_t>(Elapsed() - e) < 0) Frame();
  EXPECT_EQ(Elapsed(), e);
  return Presented();
}

void ExpectImage(const Image& actual, const Image& expected, int tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  int mismatches = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    bool same = true;
    // Only shifts 0, 8 and 16 are compared, so alpha never counts.
    for (int shift = 0; shift < 24; shift += 8) {
      if (std::abs(Channel(actual[i], shift) - Channel(expected[i], shift)) > tolerance) same = false;
    }
    if (same) continue;
    // Every mismatch is counted, but only the first five are printed.
    if (++mismatches <= 5) {
      ADD_FAILURE() << "pixel (" << i % W << ", " << i / W << "): " << std::hex << (actual[i] & 0xFFFFFF)
                    << " expected " << (expected[i] & 0xFFFFFF);
    }
  }
  EXPECT_EQ(mismatches, 0) << "pixels that differ";
}

}  // namespace effect_test
