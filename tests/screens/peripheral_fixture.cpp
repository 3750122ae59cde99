/*
 * Assembles a scenario archive and a two-track music archive, starts the application on them in
 * the script stage, then steps frames and reads back sprites, the window title and the pointer.
 * Start must run first, since the other helpers read the application it started.
 */
#include "tests/screens/peripheral_fixture.h"

#include "tests/support/button_maps.h"
#include "tests/support/ogg_fixture.h"

namespace peripheral_test {

void PeripheralTest::Start(const std::string& source, int scene, int jump) {
  auto members = testing_support::ScenarioMembers(source);
  testing_support::PutMember(&members, "charaid.tbl", script_test::kCharacterTable);
  // Table order sets the music numbers: 0 is TRACK.OGG and 1 is SECOND.OGG, each a four-second
  // tone in bgm.fpk.
  testing_support::PutMember(&members, "bgm.tbl", "TRACK.OGG\r\nSECOND.OGG\r\n");
  // The remaining tables exist but list nothing.
  for (const char* table : {"bmp.tbl", "se.tbl", "movie.tbl"}) testing_support::PutMember(&members, table, "");
  for (const fpk::MemberInput& map : testing_support::ButtonMapMembers()) members.push_back(map);
  h_.WriteInstallFile("data.fpk", testing_support::ArchiveBytes(members));
  h_.WriteInstallFile(
      "bgm.fpk",
      testing_support::ArchiveBytes(
          {{"TRACK.OGG", testing_support::MakeOggTone(44100, 1, 4 * 44100, 440, 0.5), fpk::Packing::kStored},
           {"SECOND.OGG", testing_support::MakeOggTone(44100, 1, 4 * 44100, 660, 0.5), fpk::Packing::kStored}}));
  ASSERT_TRUE(h_.Start());
  // Set before InitNewGame so the first page types out at once.
  App().Scenario().script_state.settings.text_speed = 0;
  App().InitNewGame();
  ASSERT_TRUE(App().Scenario().script.Jump(0, scene, jump));
  App().SetStage(GAMESTAGE_SCRIPT);
  App().SetSubState(GAMESTAGE_SCRIPT, 0);
}

bool PeripheralTest::Until(int32_t stage, int32_t sub, int limit) {
  // Checks limit + 1 times with at most limit frames between checks; with limit 0 it only checks
  // the current state.
  for (int n = 0; n <= limit; ++n) {
    if (h_.Stage() == stage && h_.SubState(stage) == sub) return true;
    Frame();
  }
  return false;
}

std::vector<const SpriteSlot*> PeripheralTest::SpritesInUse(int32_t bank) {
  std::vector<const SpriteSlot*> out;
  for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) {
    const SpriteSlot* s = App().GetSprite(bank, i);
    if (s->in_use) out.push_back(s);
  }
  return out;
}

const SpriteSlot* PeripheralTest::SpriteAt(int32_t bank, int32_t x, int32_t y) {
  for (const SpriteSlot* s : SpritesInUse(bank)) {
    // Returns the lowest slot at that point when several match.
    if (s->x == x && s->y == y) return s;
  }
  return nullptr;
}

std::string PeripheralTest::WindowTitle() {
  char title[512] = "";
  App().GetMainWnd().GetWindowText(title, sizeof title);
  return title;
}

plat::Point PeripheralTest::Pointer() {
  plat::Point client;
  plat::GetCursorClientPos(h_.Window(), &client);
  // The cursor's client-area position is turned into game coordinates before it is returned.
  const plat::GfxPoint game = App().Graphics().d3d.ClientToGame(client.x, client.y);
  return {game.x, game.y};
}

}  // namespace peripheral_test
