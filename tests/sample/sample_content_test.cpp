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
#include "engine/script/script_command.h"
#include "engine/ui/button_tables.h"
#include "media/graphics/kg_image.h"
#include "platform/system/codepage.h"
#include "platform/video/movie_encoder.h"
#include "sample/builder/song_texts.h"
#include "screens/config.h"
#include "tests/sample/game_driver.h"
#include "tests/support/build_dirs.h"
#include "tools/hit_map_file.h"

namespace {

const std::string kGame = std::string(testing_support::BinaryDir()) + "/sample";

std::string Member(const std::string& archive, const std::string& name) {
  return sample_test::ArchiveMember(archive, name);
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
  // All but one: the test for every ending 0..9 (misc 100) can never hold in a story of three
  // endings, and a page behind it would never show.
  constexpr int32_t kAllTenEndings = 100;
  for (int32_t op : defined) {
    if (op == kAllTenEndings) continue;
    EXPECT_TRUE(used.count(op)) << "misc " << op << " appears nowhere in the sample scenario";
  }
  EXPECT_FALSE(used.count(kAllTenEndings)) << "the sample asks for ten endings and has three";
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
      EXPECT_NE(Scene(r.nextAct, r.nextScene, j), nullptr)
          << here << " jumps to " << ScriptName(r.nextAct, r.nextScene, j);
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

// Every ending and recollection scene the story marks as seen has its replay where the galleries
// look: ending n (0..10) in act W, scene 0, jump 10 n; extra ending 50 + n in scene 10, jump 10 n;
// category c's scene k in scene 1000 (c + 1), jump 10 k. Followed through its successors, the
// replay comes back to the gallery (misc 91, or the end of the game) before anything would lead
// elsewhere (the logo, the closing pictures, a choice or the map).
TEST_F(SampleContent, EveryMarkedEndingAndSceneReplaysAndComesBack) {
  constexpr int32_t kReplayAct = 'W' - 'A';
  std::set<int32_t> marks;
  for (const auto& [name, commands] : scripts_) {
    if (name[0] == 'W') continue;
    for (const ScriptCommand& c : commands) {
      if (c.opcode == SC_MISC && c.a7 == 90) marks.insert(c.a5);
    }
  }
  EXPECT_TRUE(marks.count(0) && marks.count(50) && marks.count(100)) << "the endings and the recollection";
  for (int32_t mark : marks) {
    SCOPED_TRACE("mark " + std::to_string(mark));
    int32_t scene = 0, jump = 0;
    if (mark >= 0 && mark <= 10) {
      jump = 10 * mark;
    } else if (mark >= 50 && mark <= 55) {
      scene = 10;
      jump = 10 * (mark - 50);
    } else {
      ASSERT_TRUE(mark >= 100 && mark < 150);
      scene = 1000 * ((mark - 100) / 10 + 1);
      jump = 10 * ((mark - 100) % 10);
    }
    const SceneRecord* r = Scene(kReplayAct, scene, jump);
    ASSERT_NE(r, nullptr) << "no replay " << ScriptName(kReplayAct, scene, jump);
    bool back = false;
    for (int32_t step = 0; step < 10 && !back; ++step) {
      const std::string here = ScriptName(r->act, r->scene, r->jump);
      ASSERT_TRUE(r->type == SCENE_NORMAL || r->type == SCENE_PASS) << here << " asks the player";
      for (const ScriptCommand& c : scripts_[here]) {
        if (c.opcode == SC_MISC && c.a7 == 91) {
          back = true;
          break;
        }
        ASSERT_TRUE(c.opcode != SC_LOGO && c.opcode != SC_PICTURES) << here << " leaves for the title";
      }
      if (back || (r->nextAct == kEndOfGameAct && r->nextScene == kEndOfGameScene)) {
        back = true;
        break;
      }
      r = Scene(r->nextAct, r->nextScene, r->jumps[0]);
      ASSERT_NE(r, nullptr) << here << " goes nowhere";
    }
    EXPECT_TRUE(back);
  }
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
  } sheets[] = {{"cgchip.kg", 1008, 996},   {"cgchip2.kg", 912, 1016},  {"songchip.kg", 1023, 1002},
                {"songchip2.kg", 800, 600}, {"SONGTHM1.KG", 948, 944},  {"SONGTHM2.KG", 948, 236},
                {"VMChip.kg", 929, 999},    {"VMChip2.kg", 1022, 898},  {"VMChip3.kg", 923, 437},
                {"stchip.kg", 1024, 947},   {"stchip2.kg", 1010, 1022}, {"bosschip.kg", 492, 371},
                {"ray.kg", 256, 512},       {"rad2.kg", 256, 256},      {"mask.kg", 512, 264},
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

// Every line of every page ends inside the text area at the medium size (27 pixels a double-byte
// character, 13 a single byte, from x 34): left of the buttons' column (x 687), the third line also
// left of the page-end cursor (x 628) and the fourth left of the bottom row of buttons (x 448).
TEST_F(SampleContent, EveryPageLineFitsTheTextArea) {
  constexpr int kTextLeft = 34;
  constexpr int kLineRight[4] = {687, 687, 628, 448};
  constexpr int32_t kNarrator = 0;
  int lines_seen = 0;
  for (const auto& [name, commands] : scripts_) {
    const auto text = members_.find(std::string("ACT_") + name[0] + ".TXT");
    ASSERT_NE(text, members_.end()) << name;
    std::vector<std::string> scene_lines;
    for (size_t from = 0; from <= text->second.size();) {
      size_t end = text->second.find('\n', from);
      if (end == std::string::npos) end = text->second.size();
      std::string line = text->second.substr(from, end - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      scene_lines.push_back(line);
      from = end + 1;
    }
    for (const ScriptCommand& c : commands) {
      if (c.opcode != SC_MES) continue;
      const int32_t first = c.a4 + (c.a1 == kNarrator ? 0 : 1), end = c.a4 + c.a5;
      for (int32_t n = first; n < end; ++n) {
        ASSERT_TRUE(n >= 0 && static_cast<size_t>(n) < scene_lines.size()) << name << " line " << n;
        const std::string& line = scene_lines[static_cast<size_t>(n)];
        int width = 0;
        for (size_t i = 0; i < line.size(); ++i) {
          const unsigned char ch = static_cast<unsigned char>(line[i]);
          if (ch == '[') {  // ruby markup shows nothing in the line
            const size_t close = line.find(']', i);
            i = close == std::string::npos ? line.size() : close;
          } else if (ch == '$') {
            ++i;
          } else if (plat::IsDBCSLeadByte(ch) && i + 1 < line.size()) {
            width += 27;
            ++i;
          } else {
            width += 13;
          }
        }
        const int k = n - first;
        ASSERT_LT(k, 4) << name << ": a page of more than four lines";
        EXPECT_LE(kTextLeft + width, kLineRight[k]) << name << " line " << n << " (line " << k << " of its page)";
        ++lines_seen;
      }
    }
  }
  EXPECT_GT(lines_seen, 30);
}

// The message window's text area is the backdrop (drawn at the opacity setting from 6, 398) and the
// window picture (the whole window from 0, 392) lays the frame and the buttons' ground round it: a
// backdrop of one colour, a window picture clear exactly where the backdrop shows, so the panel has
// neither stray parts nor holes, and no button of the window stands on the text area. The window
// picture is drawn solid whatever the opacity setting, so round the text area it is solid too: a
// translucent rail would look like backdrop left behind when the setting is lowered.
TEST_F(SampleContent, TheMessageWindowsTextAreaIsOnePanelClearOfItsButtons) {
  const std::string bytes = Member("chip.fpk", "MesChip.kg");
  CKG kg;
  ASSERT_TRUE(!bytes.empty() && kg.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  std::vector<uint32_t> pixels(static_cast<size_t>(kg.GetWidth()) * kg.GetHeight());
  kg.Decode(pixels.data());
  const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kg.GetWidth() + x]; };
  for (int kind = 0; kind < 2; ++kind) {
    const int backdrop_top = 416 + 196 * kind, picture_top = 208 * kind;
    const uint32_t colour = at(0, backdrop_top);
    int text_area = 0, odd = 0, holes = 0, covered = 0, under_buttons = 0, see_through = 0;
    // Kind 1's source is a row shorter than its place: its last row is left out here.
    for (int y = 0; y < 208; ++y) {
      for (int x = 0; x < 800; ++x) {
        const bool in_backdrop = x >= 6 && x < 729 && y >= 6 && y < 202;
        if (kind == 1 && y == 201 && x >= 6 && x < 729) continue;
        const uint32_t backdrop = in_backdrop ? at(x - 6, backdrop_top + y - 6) : 0;
        const bool text = backdrop >> 24 != 0;
        const bool picture = at(x, picture_top + y) >> 24 != 0;
        text_area += text;
        odd += text && backdrop != colour;
        covered += text && picture;
        holes += !text && !picture;
        see_through += !text && x >= 6 && x < 794 && y >= 6 && y < 202 && at(x, picture_top + y) >> 24 != 0xFF;
        if (!text) continue;
        for (size_t e = 0; e < button_tables::kMessageButtons.size(); ++e) {
          const SpriteRect& hit = button_tables::kMessageButtons[e].hit;
          if (hit.top < 392) continue;  // the calendar's slide tab is no part of the window
          under_buttons += x >= hit.left && x < hit.right && 392 + y >= hit.top && 392 + y < hit.bottom;
        }
      }
    }
    EXPECT_NE(colour >> 24, 0u) << "kind " << kind;
    EXPECT_GT(text_area, 600 * 150) << "kind " << kind << ": the text area is too small for the lines";
    EXPECT_EQ(odd, 0) << "kind " << kind << ": pixels unlike the backdrop inside it";
    EXPECT_EQ(covered, 0) << "kind " << kind << ": window picture over the backdrop";
    EXPECT_EQ(holes, 0) << "kind " << kind << ": clear pixels round the backdrop";
    EXPECT_EQ(under_buttons, 0) << "kind " << kind << ": buttons on the text area";
    EXPECT_EQ(see_through, 0) << "kind " << kind << ": a translucent window picture round the text area";
  }
}

// The music mode's thumbnails show the time of day their titles name: a title of the night (夜,
// 星) over a dark picture, one of the morning or its light (朝, 光) over a bright one. Each tile is
// 316 x 236, three to a row, songs 0..11 on the first sheet and 12..14 on the second; its title's
// plate lies from row 188 down.
TEST_F(SampleContent, EverySongsThumbnailShowsTheTimeOfDayItsTitleNames) {
  int night = 0, day = 0;
  for (int32_t sheet = 0; sheet < 2; ++sheet) {
    const std::string bytes = Member("chip.fpk", sheet == 0 ? "SONGTHM1.KG" : "SONGTHM2.KG");
    CKG kg;
    ASSERT_TRUE(!bytes.empty() && kg.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    std::vector<uint32_t> pixels(static_cast<size_t>(kg.GetWidth()) * kg.GetHeight());
    kg.Decode(pixels.data());
    for (int32_t k = 0; k < (sheet == 0 ? 12 : 3); ++k) {
      const int32_t song = 12 * sheet + k, left = k % 3 * 316, top = k / 3 * 236;
      ASSERT_LE(top + 188, kg.GetHeight());
      double sum = 0;
      for (int32_t y = top; y < top + 188; ++y) {
        for (int32_t x = left; x < left + 316; ++x) {
          const uint32_t px = pixels[static_cast<size_t>(y) * kg.GetWidth() + x];
          sum += ((px >> 16 & 0xFF) + (px >> 8 & 0xFF) + (px & 0xFF)) / 3.0;
        }
      }
      const double brightness = sum / (316.0 * 188.0);
      const std::string title = sample::kSongTitles[song];
      if (title.find("夜") != std::string::npos || title.find("星") != std::string::npos) {
        ++night;
        EXPECT_LT(brightness, 120.0) << "「" << title << "」 (song " << song + 1 << ") shows a bright picture";
      } else if (title.find("朝") != std::string::npos || title.find("光") != std::string::npos) {
        ++day;
        EXPECT_GT(brightness, 150.0) << "「" << title << "」 (song " << song + 1 << ") shows a dark picture";
      }
    }
  }
  EXPECT_GT(night, 1);
  EXPECT_GT(day, 0);
}

}  // namespace
