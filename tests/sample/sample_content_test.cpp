// The sample game's content reaches every part of the engine: every opcode of the interpreter and
// every sub-operation of its miscellaneous command are in its scenario, every jump lands on a
// script, the movie plays, the map and the recollection lead where the screens look, and the
// configuration pages have their hit maps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/fpk.h"
#include "engine/script/script.h"
#include "media/graphics/kg_image.h"
#include "engine/script/script_command.h"
#include "platform/video/movie_encoder.h"
#include "screens/config.h"
#include "tools/hit_map_file.h"

namespace {

const std::string kGame = MORVANE_BINARY_DIR "/sample";

std::string Member(const std::string& archive, const std::string& name) {
  CFPK fpk;
  std::string out;
  if (!fpk.Create((kGame + "/" + archive).c_str()) || !fpk.Open(name.c_str())) return out;
  out.resize(static_cast<size_t>(fpk.GetFileSize()));
  if (fpk.Read(out.data(), static_cast<int32_t>(out.size())) != static_cast<int32_t>(out.size())) out.clear();
  return out;
}

// Every member of data.fpk by name.
std::map<std::string, std::string> DataMembers() {
  std::map<std::string, std::string> out;
  CFPK fpk;
  if (!fpk.Create((kGame + "/data.fpk").c_str())) return out;
  std::vector<std::string> names;
  for (int32_t i = 0; i < fpk.GetMemberCount(); ++i) {
    const FpkDirEntry& e = fpk.GetDirectory()[i];
    names.emplace_back(e.name, strnlen(e.name, sizeof e.name));
  }
  for (const std::string& name : names) out[name] = Member("data.fpk", name);
  return out;
}

std::string ScriptName(int32_t act, int32_t scene, int32_t jump) {
  char name[32];
  std::snprintf(name, sizeof name, "%c%04d_%02d.spt", 'A' + act, scene, jump);
  return name;
}

class SampleContent : public testing::Test {
 protected:
  void SetUp() override {
    members_ = DataMembers();
    ASSERT_FALSE(members_.empty()) << "the sample game is built by the default build";
    for (const auto& [name, bytes] : members_) {
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".spt") == 0) {
        ASSERT_TRUE(CScript::ParseScript(data, bytes.size(), &scripts_[name])) << name;
      } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".DAT") == 0) {
        std::vector<SceneRecord> records;
        ASSERT_TRUE(CScript::ParseSceneTable(data, bytes.size(), &records)) << name;
        scenes_.insert(scenes_.end(), records.begin(), records.end());
      }
    }
  }
  const SceneRecord* Scene(int32_t act, int32_t scene, int32_t jump) const {
    for (const SceneRecord& r : scenes_) {
      if (r.act == act && r.scene == scene && r.jump == jump) return &r;
    }
    return nullptr;
  }
  std::map<std::string, std::string> members_;
  std::map<std::string, std::vector<ScriptCommand>> scripts_;
  std::vector<SceneRecord> scenes_;
};

// The list comes from the interpreter's own table, so an opcode added there fails here until the
// sample game shows it.
TEST_F(SampleContent, TheScenarioUsesEveryOpcodeTheInterpreterKnows) {
  std::set<int32_t> used;
  for (const auto& [name, commands] : scripts_) {
    for (const ScriptCommand& c : commands) {
      EXPECT_TRUE(IsScriptOpcodeDefined(c.opcode)) << name << " uses undefined opcode " << c.opcode;
      used.insert(c.opcode);
    }
  }
  int32_t defined = 0;
  for (int32_t op = 0; op <= kOpcodeMax + 8; ++op) {
    if (!IsScriptOpcodeDefined(op)) continue;
    ++defined;
    EXPECT_TRUE(used.count(op)) << "opcode " << op << " appears nowhere in the sample scenario";
  }
  EXPECT_GT(defined, 30);
}

// The same for the sub-operations of the miscellaneous command, from the interpreter's own table.
TEST_F(SampleContent, TheScenarioUsesEverySubOperationOfTheMiscCommand) {
  const std::vector<int32_t> defined = DefinedScriptMiscOperations();
  const std::set<int32_t> known(defined.begin(), defined.end());
  std::set<int32_t> used;
  for (const auto& [name, commands] : scripts_) {
    for (const ScriptCommand& c : commands) {
      if (c.opcode != SC_MISC) continue;
      EXPECT_TRUE(known.count(c.a7)) << name << " uses misc " << c.a7 << ", which does nothing";
      used.insert(c.a7);
    }
  }
  for (int32_t op : defined) EXPECT_TRUE(used.count(op)) << "misc " << op << " appears nowhere in the sample scenario";
  EXPECT_GT(defined.size(), 40u);
}

// Scene successors, choice and map jumps all name scripts that exist; the map's jumps name
// destinations the map screen can show (tens 1..7).
TEST_F(SampleContent, EveryJumpLandsOnAScript) {
  ASSERT_FALSE(scenes_.empty());
  int32_t maps = 0;
  for (const SceneRecord& r : scenes_) {
    const std::string here = ScriptName(r.act, r.scene, r.jump);
    EXPECT_TRUE(scripts_.count(here)) << here << " has a record but no script";
    // A normal scene goes on to its successor's first listed jump.
    if (r.type == SCENE_NORMAL && (r.nextAct != kEndOfGameAct || r.nextScene != kEndOfGameScene)) {
      EXPECT_NE(Scene(r.nextAct, r.nextScene, r.jumps[0]), nullptr) << here << " goes nowhere";
    }
    if (r.type != SCENE_CHOICE && r.type != SCENE_MAP) continue;
    for (int32_t j : r.jumps) {
      if (j == -1) break;
      EXPECT_NE(Scene(r.nextAct, r.nextScene, j), nullptr) << here << " jumps to " << ScriptName(r.nextAct, r.nextScene, j);
      if (r.type == SCENE_MAP) {
        EXPECT_TRUE(j / 10 >= 1 && j / 10 <= 7) << here << ": jump " << j;
      }
    }
    maps += r.type == SCENE_MAP;
  }
  EXPECT_EQ(maps, 1);
  // A jump command with a value operand names a jump of its own scene.
  int32_t jumps = 0;
  for (const SceneRecord& r : scenes_) {
    for (const ScriptCommand& c : scripts_[ScriptName(r.act, r.scene, r.jump)]) {
      if (c.opcode != SC_JUMP) continue;
      for (const auto& [kind, value] : {std::pair{c.a2, c.a4}, std::pair{c.a3, c.a5}}) {
        if (kind != 1 || value == -1) continue;
        ++jumps;
        EXPECT_NE(Scene(r.act, r.scene, value), nullptr) << ScriptName(r.act, r.scene, r.jump) << " jumps to " << value;
      }
    }
  }
  EXPECT_GT(jumps, 0);
}

// The recollection gallery replays category c's scene k from act W, scene 1000 (c + 1), jump 10 k,
// and lists it once the story has set mark 100 + 10 c + k; the replay ends back in the gallery.
TEST_F(SampleContent, TheRecollectionSceneIsMarkedAndReplayable) {
  bool marked = false;
  for (const auto& [name, commands] : scripts_) {
    for (const ScriptCommand& c : commands) marked |= c.opcode == SC_MISC && c.a7 == 90 && c.a5 == 100;
  }
  EXPECT_TRUE(marked);
  const auto replay = scripts_.find(ScriptName('W' - 'A', 1000, 0));
  ASSERT_NE(replay, scripts_.end());
  bool returns = false;
  for (const ScriptCommand& c : replay->second) returns |= c.opcode == SC_MISC && c.a7 == 91;
  EXPECT_TRUE(returns);
}

// The movies the table names are members of movie.fpk that decode picture by picture.
TEST_F(SampleContent, TheMovieTableNamesPlayableMovies) {
  const std::string table = members_["movie.tbl"];
  ASSERT_FALSE(table.empty());
  const std::string first = table.substr(0, table.find('\n'));
  const std::string movie = Member("movie.fpk", first);
  ASSERT_FALSE(movie.empty()) << first;
  EXPECT_GT(plat::DecodeMovieDirect(movie), 48);
}

// Each configuration page's map holds every control of the page under its id, and OK and cancel.
TEST_F(SampleContent, TheConfigurationPagesHaveTheirHitMaps) {
  const char* maps[3] = {"CFGGenM.hmp", "CFGGraM.hmp", "CFGSndM.hmp"};
  for (int32_t page = 0; page < 3; ++page) {
    hit_map_file::Grid grid;
    std::string error;
    ASSERT_TRUE(hit_map_file::Decode(members_[maps[page]], &grid, &error)) << maps[page] << ": " << error;
    ASSERT_EQ(grid.width, 800);
    const std::vector<ButtonDef> controls = ConfigPageControls(page);
    EXPECT_GT(controls.size(), 6u);
    for (const ButtonDef& b : controls) {
      // A toggle's sample button lies over its corner; the top-left pixel is the control's own.
      EXPECT_EQ(grid.cells[static_cast<size_t>(b.hit.top) * 800 + b.hit.left], b.id) << maps[page] << " id " << b.id;
    }
    EXPECT_EQ(grid.cells[560 * 800 + 600], 4) << maps[page];
    EXPECT_EQ(grid.cells[560 * 800 + 720], 5) << maps[page];
  }
}

// The sheets reach as far as the screens take parts from them.
TEST_F(SampleContent, TheSheetsHoldEveryPartTheScreensTake) {
  const struct {
    const char* name;
    int width, height;
  } sheets[] = {{"cgchip.kg", 1008, 996},  {"cgchip2.kg", 912, 1016}, {"songchip.kg", 1023, 1002},
                {"songchip2.kg", 800, 600}, {"SONGTHM1.KG", 948, 944}, {"SONGTHM2.KG", 948, 236},
                {"VMChip.kg", 929, 999},    {"VMChip2.kg", 1022, 898}, {"VMChip3.kg", 923, 437},
                {"stchip.kg", 1024, 947},   {"stchip2.kg", 1010, 1022}, {"bosschip.kg", 492, 371},
                {"ray.kg", 256, 512},       {"rad2.kg", 256, 256},     {"mask.kg", 512, 264},
                {"CGTM0100.KG", 272, 98},   {"CGTML0100.KG", 948, 708}, {"RMTM0100.KG", 272, 49}};
  for (const auto& sheet : sheets) {
    const std::string bytes = Member("chip.fpk", sheet.name);
    CKG kg;
    ASSERT_TRUE(!bytes.empty() && kg.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        << sheet.name;
    EXPECT_GE(kg.GetWidth(), sheet.width) << sheet.name;
    EXPECT_GE(kg.GetHeight(), sheet.height) << sheet.name;
  }
}

// The message window is the backdrop (drawn at the opacity setting into 6, 398 .. 729, 594) under
// the window picture (the whole window, 0, 392 .. 800, 600) on every page: a backdrop of one
// colour with nothing else inside it, a window picture clear where the backdrop shows and
// covering the rest, so the panel has neither stray parts nor holes. The window picture is drawn
// solid whatever the opacity setting, so the button rail right of the backdrop is solid too: a
// translucent rail would look like backdrop left behind when the setting is lowered.
TEST_F(SampleContent, TheMessageWindowIsOnePanel) {
  const std::string bytes = Member("chip.fpk", "MesChip.kg");
  CKG kg;
  ASSERT_TRUE(!bytes.empty() && kg.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  std::vector<uint32_t> pixels(static_cast<size_t>(kg.GetWidth()) * kg.GetHeight());
  kg.Decode(pixels.data());
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kg.GetWidth() + x]; };
  for (int kind = 0; kind < 2; ++kind) {
    const int backdrop_top = 416 + 196 * kind, picture_top = 208 * kind;
    int odd = 0, holes = 0, covered = 0, see_through_rail = 0;
    for (int y = 0; y < 195; ++y) {  // kind 1's source is a row shorter than kind 0's
      for (int x = 0; x < 723; ++x) odd += at(x, backdrop_top + y) != at(0, backdrop_top);
    }
    for (int y = 0; y < 208; ++y) {
      for (int x = 0; x < 800; ++x) {
        const bool over_backdrop = x >= 6 && x < 729 && y >= 6 && y < 202;
        const uint32_t alpha = at(x, picture_top + y) >> 24;
        if (over_backdrop) {
          covered += alpha != 0;
        } else {
          holes += alpha == 0;
          see_through_rail += x >= 729 && x < 794 && y >= 6 && y < 202 && alpha != 0xFF;
        }
      }
    }
    EXPECT_NE(at(0, backdrop_top) >> 24, 0u) << "kind " << kind;
    EXPECT_EQ(odd, 0) << "kind " << kind << ": pixels unlike the backdrop inside it";
    EXPECT_EQ(covered, 0) << "kind " << kind << ": window picture over the backdrop";
    EXPECT_EQ(holes, 0) << "kind " << kind << ": clear pixels round the backdrop";
    EXPECT_EQ(see_through_rail, 0) << "kind " << kind << ": a translucent rail beside the backdrop";
  }
}

}  // namespace
