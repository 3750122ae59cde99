#include "tests/overlays/overlay_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "media/graphics/kg_encoder.h"
#include "tests/support/build_dirs.h"
#include "tests/support/picture_support.h"

namespace overlay_test {

namespace {

// Stored as they are: packing megabytes of pictures would cost more than every test that reads them.
constexpr fpk::Packing kStored = fpk::Packing::kStored;

// An archive made once per build and kept in the build folder, copied into the install folder:
// making its megapixel pictures takes seconds under the sanitizers, and every test of this folder
// needs the same ones. A change of the pictures must change the name.
void InstallCached(const std::string& install, const std::string& name, const std::string& cache_name,
                   const std::function<std::string()>& make) {
  const std::filesystem::path dir = std::filesystem::path(testing_support::BinaryDir()) / "tests" / "overlay-pictures";
  const std::filesystem::path cached = dir / cache_name;
  std::error_code error;
  if (!std::filesystem::exists(cached, error)) {
    const std::string bytes = make();
    // Tests run side by side: each writes its own file and renames it into place whole.
    std::filesystem::create_directories(dir, error);
    const std::filesystem::path temp = dir / (cache_name + "." + std::to_string(std::random_device{}()));
    if (std::ofstream(temp, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      std::filesystem::rename(temp, cached, error);
    }
    std::filesystem::remove(temp, error);
  }
  std::filesystem::copy_file(cached, std::filesystem::path(install) / name,
                             std::filesystem::copy_options::overwrite_existing, error);
  ASSERT_FALSE(error) << "cannot install " << name << ": " << error.message();
}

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

  InstallCached(h_.InstallFolder(), "cg.fpk", "cg-1.fpk", [] {
    const std::vector<uint32_t> background(800 * 600, kBackgroundColour);
    return testing_support::ArchiveBytes({
        {"BG01.BMP", testing_support::MakeBmp(800, 600, 24, background), kStored},
        {"CUT.KG", Solid(kCutInWidth, kCutInHeight, kCutInColour), kStored},
    });
  });
  InstallCached(h_.InstallFolder(), "chip.fpk", "chip-2.fpk", [] {
    const std::vector<uint32_t> date_base(800 * 600, 0xFF000000);
    return testing_support::ArchiveBytes({
        {"MesChip.kg", Solid(1024, 1024, 0xC0203048), kStored},
        {"star.kg", Solid(38, 38, 0xFFFFFFFF), kStored},
        {"hanachip.kg", Solid(200, 143, 0xFFFFC0E0), kStored},
        {"wav.kg", Solid(16, 16, 0x80FFFFFF), kStored},
        {"DCBase.BMP", testing_support::MakeBmp(800, 600, 24, date_base), kStored},
        {"DCChip1.KG", Solid(800, 850, 0xFF40C040), kStored},
        {"DCChip2.KG", Solid(926, 420, 0xFF4040C0), kStored},
        {"DCChip3.KG", Solid(800, 600, 0xFFC0C040), kStored},
    });
  });
  InstallCached(h_.InstallFolder(), "cutin.fpk", "cutin-1.fpk", [] {
    std::vector<fpk::MemberInput> cut_in = {{"cutinbase.kg", Solid(1000, 300, 0xFF2080F0), kStored}};
    for (const auto& p : kPortraitSizes) {
      char name[32];
      std::snprintf(name, sizeof name, "CUTIN%04d.KG", p[0]);
      cut_in.push_back({name, Solid(p[1], p[2], 0xFFF0F0F0), kStored});
    }
    return testing_support::ArchiveBytes(cut_in);
  });
  ASSERT_TRUE(h_.Start());
  // A stage without a handler, so the logo's fade never covers what the tests look at.
  App().SetStage(GAMESTAGE_NONE10);
  App().Scenario().script_state.settings.text_speed = 0;
  App().InitNewGame();
}

void OverlayTest::Enter(int scene) {
  ASSERT_TRUE(App().Scenario().script.Jump(0, scene, 0));
  App().ClearStageStack();
  App().SetStage(GAMESTAGE_SCRIPT);
  App().SetSubState(GAMESTAGE_SCRIPT, 0);
  Frame();  // set-up
  Frame();  // scene start
  h_.ClearBoxes();
}

void OverlayTest::StepUndrawn(int frames) {
  const bool suspended = App().Handoff().render_suspended.load();
  App().SetRenderSuspended(true);
  h_.Step(frames);
  App().SetRenderSuspended(suspended);
}

void OverlayTest::StepUndrawnUntil(uint32_t frame) {
  while (static_cast<int32_t>(App().GetFrameCount() - frame) < 0) StepUndrawn(1);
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
  for (const DrawCommand& c : App().Handoff().draw_lists[kUpperDrawList]) {
    if (c.active && c.slot == slot) out.push_back(c);
  }
  return out;
}

}  // namespace overlay_test
