#include "tests/overlays/overlay_fixture.h"

#include <cstdio>

#include "media/graphics/kg_encoder.h"
#include "tests/support/picture_support.h"

namespace overlay_test {

namespace {

std::string Solid(int32_t w, int32_t h, uint32_t argb) {
  const std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, argb);
  return EncodeKG(w, h, pixels.data());
}

}  // namespace

void OverlayTest::StartWith(const std::string& source) {
  auto members = testing_support::ScenarioMembers(source);
  testing_support::PutMember(&members, "charaid.tbl", script_test::kCharacterTable);
  testing_support::PutMember(&members, "bmp.tbl", "BG01.BMP\rCUT.KG\r");
  for (const char* table : {"se.tbl", "bgm.tbl", "movie.tbl"}) testing_support::PutMember(&members, table, "");
  h_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));

  const std::vector<uint32_t> background(800 * 600, kBackgroundColour);
  h_.WriteInstallFile("cg.fpk",
                      testing_support::ArchiveBytes({{"BG01.BMP", testing_support::MakeBmp(800, 600, 24, background)},
                                                     {"CUT.KG", Solid(kCutInWidth, kCutInHeight, kCutInColour)}}));
  const std::vector<uint32_t> date_base(800 * 600, 0xFF000000);
  h_.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes({
                                      {"MesChip.kg", Solid(1024, 1024, 0xC0203048)},
                                      {"star.kg", Solid(38, 38, 0xFFFFFFFF)},
                                      {"hanachip.kg", Solid(200, 143, 0xFFFFC0E0)},
                                      {"DCBase.BMP", testing_support::MakeBmp(800, 600, 24, date_base)},
                                      {"DCChip1.KG", Solid(800, 850, 0xFF40C040)},
                                      {"DCChip2.KG", Solid(926, 420, 0xFF4040C0)},
                                      {"DCChip3.KG", Solid(800, 600, 0xFFC0C040)},
                                  }));
  std::vector<fpk::MemberInput> cut_in = {{"cutinbase.kg", Solid(1000, 300, 0xFF2080F0)}};
  for (const auto& p : kPortraitSizes) {
    char name[32];
    std::snprintf(name, sizeof name, "CUTIN%04d.KG", p[0]);
    cut_in.push_back({name, Solid(p[1], p[2], 0xFFF0F0F0)});
  }
  h_.WriteInstallFile("cutin.fpk", testing_support::ArchiveBytes(cut_in));
  ASSERT_TRUE(h_.Start());
  App().GetScriptState().settings.text_speed = 0;
  App().InitNewGame();
}

void OverlayTest::Enter(int scene) {
  ASSERT_TRUE(App().GetScript().Jump(0, scene, 0));
  App().ClearStageStack();
  App().SetStage(GAMESTAGE_SCRIPT);
  App().SetSubState(GAMESTAGE_SCRIPT, 0);
  Frame();  // set-up
  Frame();  // scene start
  h_.ClearBoxes();
}

std::vector<const SpriteSlot*> OverlayTest::SpritesInUse(int32_t bank) {
  std::vector<const SpriteSlot*> out;
  for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) {
    const SpriteSlot* s = App().GetSprite(bank, i);
    if (s->in_use) out.push_back(s);
  }
  return out;
}

std::vector<DrawCommand> OverlayTest::UpperCommands(int32_t slot) {
  std::vector<DrawCommand> out;
  for (const DrawCommand& c : App().GetDrawList(kUpperDrawList)) {
    if (c.active && c.slot == slot) out.push_back(c);
  }
  return out;
}

}  // namespace overlay_test
