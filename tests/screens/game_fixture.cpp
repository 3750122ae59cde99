/*
 * Builds a small game's install data and drives it frame by frame for screen tests. WriteGameData
 * packs a scenario, its tables and the button maps into "data.fpk", and puts the backgrounds, the
 * character pictures and the picture sheets in three more archives. GameTest::StartGame writes
 * that data, starts the harness, and mutes voices and effects with instant text. After that, Until
 * steps frames towards a stage and sub-state, and the other helpers read back the presented
 * pixels, the save path and the boxes shown.
 */
#include "tests/screens/game_fixture.h"

#include "media/graphics/kg_encoder.h"
#include "platform/system/codepage.h"
#include "tests/support/button_maps.h"
#include "tests/support/picture_support.h"
#include "tests/support/scenario_data.h"

namespace screens_test {

namespace {

// The default scene has three mes lines, one per page. Flag 700 becomes 7 before the first page
// and 8 before the second.
constexpr char kScene[] = R"(
act A
text: one
text: two
text: three
scene 0/0 next=end title="first"
  cg 0
  cg 1 1
  flag 700 7
  mes 0 0 0 1
  flag 700 8
  cg 2 2
  mes 0 0 1 1
  cg 3
  mes 0 0 2 1
  end
)";

// The size is widened to size_t before the multiplication that sizes the one-colour pixel buffer.
std::string Kg(int32_t w, int32_t h, uint32_t colour) {
  const std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, colour);
  return EncodeKG(w, h, pixels.data());
}

// Every BMP is 800×600, the size the tests index as y*800+x in Presented().
std::string Bmp(uint32_t colour) {
  return testing_support::MakeBmp(800, 600, 24, std::vector<uint32_t>(800 * 600, colour));
}

}  // namespace

void WriteGameData(testing_support::FrameHarness& h, const std::vector<fpk::MemberInput>& extra_data,
                   const std::string& scene) {
  auto members = testing_support::ScenarioMembers(scene.empty() ? std::string(kScene) : scene);
  testing_support::PutMember(&members, "charaid.tbl", "narrator\nmina\n");
  // Entries here end in '\r', while charaid.tbl's end in '\n'.
  testing_support::PutMember(&members, "bmp.tbl", "BG01.BMP\rA.KG\rB.KG\rBG02.BMP\r");
  for (const char* table : {"se.tbl", "bgm.tbl", "movie.tbl"}) testing_support::PutMember(&members, table, "");
  for (const fpk::MemberInput& m : testing_support::ButtonMapMembers()) members.push_back(m);
  // Extra members are put in last, after the defaults and the button maps.
  for (const fpk::MemberInput& m : extra_data) testing_support::PutMember(&members, m.name, m.data);
  h.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
  h.WriteInstallFile("cg.fpk", testing_support::ArchiveBytes(
                                   {{"BG01.BMP", Bmp(kFirstBackground)}, {"BG02.BMP", Bmp(kLastBackground)}}));
  h.WriteInstallFile("kg.fpk", testing_support::CharacterArchive({"A.KG", "B.KG"}));
  h.WriteInstallFile("chip.fpk", testing_support::ArchiveBytes({
                                     {"logo.bmp", Bmp(kLogo)},
                                     {"title.bmp", Bmp(kTitle)},
                                     {"titlechip.kg", Kg(1024, 1024, 0xFFC08040u)},
                                     {"selchip.kg", Kg(1024, 512, kQuestionSheet)},
                                     {"MesChip.kg", Kg(1024, 1024, 0xFF802020u)},
                                 }));
}

void GameTest::StartGame(const std::vector<fpk::MemberInput>& extra_data, const std::string& scene) {
  WriteGameData(h_, extra_data, scene);
  ASSERT_TRUE(h_.Start());
  // The data set has no voices and no sound effects, which would each say so in a box.
  App().Scenario().settings.voices_muted = 1;
  App().Scenario().settings.effects_muted = 1;
  App().Scenario().settings.text_speed = 0;
  // Pushes the muted sounds and zero text speed into the running reading state.
  App().ApplyReadingSettings();
}

bool GameTest::Until(int32_t stage, int32_t sub, int limit) {
  // The loop checks limit+1 times and steps a frame after each miss. For example, limit 0 checks
  // once, steps one frame and then returns false.
  for (int n = 0; n <= limit; ++n) {
    if (h_.Stage() == stage && Sub(stage) == sub) return true;
    Frame(0);
  }
  return false;
}

void GameTest::UntilTitleMenu() {
  ASSERT_TRUE(Until(GAMESTAGE_TITLE, 110, 400));
}

void GameTest::StartNewGame() {
  UntilTitleMenu();
  ClickAt(kTitleButton[1].x, kTitleButton[1].y);
  ASSERT_TRUE(Until(GAMESTAGE_SCRIPT, SCRIPT_PAGE_WAIT));
}

std::vector<uint32_t> GameTest::Presented() {
  return App().Graphics().d3d.GetDevice()->GetPresentedFrame().pixels;
}

std::string GameTest::SaveFile() {
  return App().Scenario().ini_config.save_folder + "/gamesave.sav";
}

std::string GameTest::BoxTexts() {
  std::string out;
  // Each box is converted from CP932 and ends in a newline, so no boxes gives "".
  for (const plat::MessageBoxRecord& b : h_.Boxes()) out += plat::Cp932ToUtf8Lenient(b.text) + "\n";
  return out;
}

}  // namespace screens_test
