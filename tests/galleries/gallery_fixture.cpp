/*
 * Builds the gallery tests' install folder and steps the harness toward a given screen.
 * WriteGalleryData packs the scenario, tables, the optional CG.DEF and the button maps into
 * data.fpk, the six pictures into cg.fpk and the screens' sheets into chip.fpk, and adds three
 * tones in bgm.fpk only when songs is set. StartGallery writes that data, starts the harness and
 * leaves the logo stage alone on the stack. Enter, Until and ClickAt then advance whole frames
 * until a stage reaches a sub-state or a click lands.
 */
#include "tests/galleries/gallery_fixture.h"

#include "media/graphics/kg_encoder.h"
#include "tests/sound_control/sound_data.h"
#include "tests/support/button_maps.h"
#include "tests/support/picture_support.h"

namespace gallery_test {

namespace {

// The size_t cast makes w * h a size_t product, so a 1024 x 1024 sheet asks for 1,048,576 pixels
// of the one colour.
std::string Solid(int32_t w, int32_t h, uint32_t argb) {
  const std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, argb);
  return EncodeKG(w, h, pixels.data());
}

std::string Bmp(int32_t w, int32_t h, uint32_t argb) {
  return testing_support::MakeBmp(w, h, 24, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb));
}

}  // namespace

void WriteGalleryData(testing_support::FrameHarness& h_, const char* cg_def, bool songs) {
  auto members = testing_support::ScenarioMembers(kReplayScenes);
  testing_support::PutMember(&members, "charaid.tbl", script_test::kCharacterTable);
  testing_support::PutMember(&members, "bmp.tbl", kPictureTable);
  std::string music = "X.OGG\nX.OGG\n";
  // After the two X.OGG lines come fifteen alternating songs: even k gives S0, so there are eight
  // S0 and seven S1, ending on S0 at k = 14.
  for (int k = 0; k < 15; ++k) music += k % 2 == 0 ? "S0.OGG\n" : "S1.OGG\n";
  testing_support::PutMember(&members, "bgm.tbl", music);
  for (const char* table : {"se.tbl", "movie.tbl"}) testing_support::PutMember(&members, table, "");
  // With a null cg_def the archive has no CG.DEF at all.
  if (cg_def != nullptr) testing_support::PutMember(&members, "CG.DEF", cg_def);
  // The screens' hit maps, as a game's archive holds them: the galleries are hit-tested by map.
  for (const fpk::MemberInput& map : testing_support::ButtonMapMembers()) members.push_back(map);
  h_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
  // Each picture has its own solid colour, so a test that reads the screen can tell which one was
  // drawn.
  h_.WriteInstallFile("cg.fpk", testing_support::ArchiveBytes({
                                    {"P0.BMP", Bmp(800, 600, 0xFF100000)},
                                    {"P1.BMP", Bmp(800, 600, 0xFF200000)},
                                    {"P2.BMP", Bmp(1000, 700, 0xFF300000)},
                                    {"P3.BMP", Bmp(800, 600, 0xFF400000)},
                                    {"P4.BMP", Bmp(800, 600, 0xFF500000)},
                                    {"K5.KG", Solid(200, 100, 0xFF00FF00)},
                                }));
  // real_gallery_test reads these colours back: cgbase.bmp gives the 0x000040 background and
  // CGTM0100.KG the 0xC0C0C0 thumbnail.
  h_.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes({
                                      {"MesChip.kg", Solid(64, 64, 0xC0203048)},
                                      {"cgbase.bmp", Bmp(800, 600, 0xFF000040)},
                                      {"cgchip.kg", Solid(1024, 1024, 0xFF808080)},
                                      {"cgchip2.kg", Solid(1024, 1024, 0xFF606060)},
                                      {"CGTM0100.KG", Solid(272, 98, 0xFFC0C0C0)},
                                      {"CGTML0100.KG", Solid(948, 708, 0xFFA0A0A0)},
                                      {"EDBase.BMP", Bmp(800, 600, 0xFF400040)},
                                      {"EDChip.KG", Solid(1024, 1024, 0xFF808080)},
                                      {"mask.kg", Solid(512, 264, 0xFF000000)},
                                      {"song.bmp", Bmp(800, 600, 0xFF004000)},
                                      {"songchip.kg", Solid(1024, 1024, 0xFF808080)},
                                      {"songchip2.kg", Solid(800, 600, 0xFFFFFFFF)},
                                      {"SONGTHM1.KG", Solid(948, 944, 0xFF2080C0)},
                                      {"SONGTHM2.KG", Solid(948, 236, 0xFFC08020)},
                                  }));
  if (!songs) return;
  const int half_second = static_cast<int>(sound_data::kRate / 2);
  sound_data::WriteArchive(h_, "bgm.fpk",
                           {{"X.OGG", sound_data::OggTone(330, half_second)},
                            {"S0.OGG", sound_data::OggTone(sound_data::kBgmOgg, half_second)},
                            {"S1.OGG", sound_data::OggTone(sound_data::kBgmOggOther, half_second)}});
}

void GalleryTest::StartGallery(const char* cg_def, bool songs) {
  WriteGalleryData(h_, cg_def, songs);
  // An ASSERT in a void helper returns from StartGallery only, so the calling test goes on after a
  // failed start unless it checks for a fatal failure.
  ASSERT_TRUE(h_.Start());
  SettingsBlock& s = App().Scenario().settings;
  s.master_volume = 100;
  s.music_volume = 80;
  App().SetStage(GAMESTAGE_LOGO);
  // The logo stage becomes the bottom of an empty stack, which the replay and song tests check
  // with GetStackedStage(0).
  App().ClearStageStack();
  startup_boxes_ = Boxes();
  h_.ClearBoxes();
}

void GalleryTest::Enter(int32_t stage, int32_t sub) {
  App().PushStage(stage);
  ASSERT_TRUE(Until(stage, sub)) << "stage " << stage << " stayed at " << h_.SubState(stage);
}

bool GalleryTest::Until(int32_t stage, int32_t sub, int limit) {
  // The state is checked before each frame, so at most limit frames run, and a stage already at
  // sub returns true without stepping.
  for (int n = 0; n <= limit; ++n) {
    if (h_.Stage() == stage && h_.SubState(stage) == sub) return true;
    Frame();
  }
  return false;
}

void GalleryTest::ClickAt(int32_t x, int32_t y) {
  // One frame runs between the move and the click, so the click is handled with the pointer
  // already over the target.
  h_.MouseMove(x, y);
  Frame();
  Click();
}

const SpriteSlot* GalleryTest::SpriteAt(int32_t bank, int32_t x, int32_t y, int32_t texture) {
  // Returns the first in-use slot of the bank with that exact position and texture, or nullptr;
  // callers that dereference the result assume the sprite exists.
  for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) {
    const SpriteSlot* s = App().GetSprite(bank, i);
    if (s->in_use && s->x == x && s->y == y && s->texture == texture) return s;
  }
  return nullptr;
}

}  // namespace gallery_test
