// sample-builder SOURCE_DIR INSTALL_DIR: builds the sample game's install folder from its sources
// (sample/): the scenario assembled, tables, pictures drawn, music and sounds synthesised, voices
// spoken, everything packed into the archives the engine reads.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/codepage.h"
#include "sample/builder/movie.h"
#include "sample/builder/sheets.h"
#include "sample/builder/sound.h"
#include "screens/config.h"
#include "screens/save_load.h"
#include "tools/fpk_writer.h"
#include "tools/hit_map_file.h"
#include "tools/script_text.h"
#include "tools/tool_io.h"

namespace fs = std::filesystem;
using sample::NamedFile;

namespace {

bool ReadFile(const fs::path& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// Written under a temporary name and renamed over the old file.
bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::string error;
  if (tool::WriteOutput(path.string(), bytes, &error)) return true;
  std::fprintf(stderr, "sample-builder: %s\n", error.c_str());
  return false;
}

bool Sjis(const std::string& utf8, std::string* out) {
  return plat::Utf8ToCp932(utf8, out);
}

bool Pack(const fs::path& path, const std::vector<NamedFile>& files) {
  std::vector<fpk::MemberInput> members;
  for (const NamedFile& f : files) {
    // Sound and movies are stored: their players seek from the end, which a packed member cannot.
    std::string ext = f.name.substr(std::min(f.name.size(), f.name.rfind('.')));
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const bool stored = ext == ".ogg" || ext == ".mpg";
    members.push_back({f.name, f.bytes, stored ? fpk::Packing::kStored : fpk::Packing::kAuto});
  }
  std::string archive, error;
  std::vector<fpk::MemberReport> report;
  if (!fpk::BuildArchive(members, fpk::WriteOptions{}, &archive, &report, &error)) {
    std::fprintf(stderr, "sample-builder: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return WriteFile(path, archive);
}

// A table of `count` lines where the given ids hold names and the others stay empty.
std::string Table(int count, const std::map<int, std::string>& names) {
  std::string out;
  for (int id = 0; id < count; ++id) {
    auto it = names.find(id);
    if (it == names.end() && id > names.rbegin()->first) break;
    if (it != names.end()) out += it->second;
    out += "\n";
  }
  return out;
}

struct Voice {
  int character, number;
  std::string kana;
};

// The system voices every greeting character has, by number.
const std::map<int, const char*> kSystemVoices = {
    {9000, "ようこそ、トビルナへ"},       {9001, "トビルナ"},
    {9003, "このこえで、きこえますか？"}, {9004, "ほんとうに、おわりにしますか？"},
    {9005, "ロードしますか？"},           {9006, "セーブしますか？"},
    {9007, "ずいぶん、あそんでるね"},  // the save/load screen's play-time icon
    {9010, "きょうは、とくべつなひだね"}, {9020, "メリークリスマス"},
    {9030, "あけまして、おめでとう"},     {9040, "チョコレート、どうぞ"},
    {9050, "きょうは、はなまつりだよ"},   {9100, "さいごまで、あそんでくれて、ありがとう"}};
constexpr int kVoiceCharacters[] = {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

int Build(const fs::path& source, const fs::path& out) {
  std::error_code ec;
  fs::create_directories(out / "data", ec);
  if (ec) {
    std::fprintf(stderr, "sample-builder: cannot make %s\n", out.c_str());
    return 1;
  }
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "sample-builder: %s\n", why.c_str());
    return 1;
  };

  // Scenario and tables into data.fpk.
  std::string scenario, error;
  if (!ReadFile(source / "scenario.txt", &scenario)) return fail("cannot read scenario.txt");
  std::vector<scripttext::OutputFile> acts;
  if (!scripttext::Assemble(scenario, &acts, &error)) return fail("scenario.txt: " + error);
  std::vector<NamedFile> data;
  for (const auto& f : acts) data.push_back({f.name, f.bytes});
  for (const char* name : {"charaid.tbl", "hint.txt", "CG.DEF"}) {
    std::string text, sjis;
    if (!ReadFile(source / name, &text) || !Sjis(text, &sjis)) return fail(std::string("cannot read ") + name);
    data.push_back({name, sjis});
  }
  data.push_back({"bmp.tbl", sample::PictureTable()});
  // The screens' hit maps, made from their button tables; two screens share one map.
  std::set<std::string> maps;
  for (const ButtonContextTables& context : kButtonContexts) {
    if (context.map_file == nullptr) continue;
    std::string key = context.map_file;
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!maps.insert(key).second) continue;
    hit_map_file::Grid grid = hit_map_file::MakeGrid(context);
    // The save/load screen adds its play-time icon itself; a click on it plays the icon's voice.
    if (key == "slmask.hmp") {
      const ButtonDef icon = SaveLoadPlayTimeIcon();
      const hit_map_file::Grid own =
          hit_map_file::MakeGrid({context.name, context.map_file, {std::span<const ButtonDef>(&icon, 1)}});
      for (size_t i = 0; i < grid.cells.size(); ++i) {
        if (own.cells[i] != 0) grid.cells[i] = own.cells[i];
      }
    }
    data.push_back({context.map_file, hit_map_file::Encode(grid)});
  }
  // The configuration screen builds its pages' buttons itself; its maps come from the same list.
  const char* config_maps[3] = {"CFGGenM.hmp", "CFGGraM.hmp", "CFGSndM.hmp"};
  for (int page = 0; page < 3; ++page) {
    const std::vector<ButtonDef> controls = ConfigPageControls(page);
    const ButtonContextTables context{"SysCFG", config_maps[page], {std::span<const ButtonDef>(controls)}};
    data.push_back({config_maps[page], hit_map_file::Encode(hit_map_file::MakeGrid(context))});
  }
  std::map<int, std::string> effects, effects_wave, music;
  // Effect number to kind; 72 is the boss board's win.
  const std::map<int, int> effect_kinds = {{0, 1},   {1, 1},   {2, 2},   {3, 3},   {4, 4},  {72, 5},
                                           {130, 0}, {131, 0}, {133, 3}, {165, 4}, {231, 1}};
  std::vector<NamedFile> se, se2, bgm;
  for (const auto& [id, kind] : effect_kinds) {
    char name[16];
    std::snprintf(name, sizeof name, "SE%03d.OGG", id);
    effects[id] = name;
    se.push_back({name, sample::MakeEffectOgg(kind)});
    std::snprintf(name, sizeof name, "SE%03d.WAV", id);
    effects_wave[id] = name;
    se2.push_back({name, sample::MakeEffectWave(kind)});
  }
  for (int id = 0; id <= 16; ++id) {
    char name[16];
    std::snprintf(name, sizeof name, "BGM%02d.OGG", id);
    music[id] = name;
    bgm.push_back({name, sample::MakeMusic(id + 1, id == 16 ? 16.0 : 8.0)});
  }
  data.push_back({"se.tbl", Table(400, effects)});
  data.push_back({"se2.tbl", Table(400, effects_wave)});
  data.push_back({"bgm.tbl", Table(30, music)});
  data.push_back({"bgm2.tbl", Table(30, music)});
  data.push_back({"movie.tbl", Table(10, {{0, "ED.MPG"}})});
  if (!Pack(out / "data.fpk", data) || !Pack(out / "se.fpk", se) || !Pack(out / "se2.fpk", se2) ||
      !Pack(out / "bgm.fpk", bgm)) {
    return fail("cannot write the data, sound or music archives");
  }

  // Pictures. The gallery's pages are drawn from CG.DEF as the game reads it.
  std::vector<NamedFile> chips = sample::ChipSheets();
  std::string cg_def;
  if (!ReadFile(source / "CG.DEF", &cg_def) || !sample::GalleryPages(cg_def, &chips, &error)) {
    return fail("CG.DEF: " + error);
  }
  std::vector<NamedFile> cg = sample::ScenePictures();
  for (NamedFile& f : sample::CharacterPictures()) cg.push_back(std::move(f));
  if (!Pack(out / "chip.fpk", chips) || !Pack(out / "cg.fpk", cg) ||
      !Pack(out / "kg.fpk", sample::CharacterPictures()) || !Pack(out / "cutin.fpk", sample::CutInPictures())) {
    return fail("cannot write the picture archives");
  }

  // The movie.
  std::string movie = sample::EndingMovie(&error);
  if (movie.empty()) return fail("cannot make the movie: " + error);
  if (!Pack(out / "movie.fpk", {{"ED.MPG", movie}})) return fail("cannot write movie.fpk");

  // Voices: the scenario's and the system voices of every greeting character.
  std::map<int, std::vector<NamedFile>> voices;
  std::string voice_list;
  if (!ReadFile(source / "voices.txt", &voice_list)) return fail("cannot read voices.txt");
  std::istringstream lines(voice_list);
  std::vector<Voice> wanted;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Voice v;
    if (!(words >> v.character >> v.number >> v.kana)) return fail("voices.txt: bad line: " + line);
    wanted.push_back(v);
  }
  for (int character : kVoiceCharacters) {
    for (const auto& [number, kana] : kSystemVoices) wanted.push_back({character, number, kana});
  }
  int spoken = 0;
  for (const Voice& v : wanted) {
    bool said = false;
    char name[16];
    std::snprintf(name, sizeof name, "%04d.ogg", v.number);
    voices[v.character].push_back({name, sample::MakeVoice(v.kana, 20 + (v.character * 37) % 60, &said)});
    spoken += said;
  }
  for (const auto& [character, files] : voices) {
    char name[16];
    std::snprintf(name, sizeof name, "CV%02d.FPK", character);
    if (!Pack(out / name, files)) return fail(std::string("cannot write ") + name);
  }
  if (spoken < static_cast<int>(wanted.size())) {
    std::fprintf(stderr, "sample-builder: espeak-ng is not installed; %zu voices are hummed tones\n",
                 wanted.size() - static_cast<size_t>(spoken));
  }

  // Plain files; the settings file last, as the mark of a finished build.
  std::string chip_def, sjis;
  if (!ReadFile(source / "chip.def", &chip_def) || !Sjis(chip_def, &sjis) ||
      !WriteFile(out / "data" / "chip.def", sjis)) {
    return fail("cannot write data/chip.def");
  }
  std::string ini;
  if (!ReadFile(source / "Morvane.ini", &ini) || !WriteFile(out / "Morvane.ini", ini)) {
    return fail("cannot write Morvane.ini");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sample-builder SOURCE_DIR INSTALL_DIR\n");
    return 2;
  }
  return Build(argv[1], argv[2]);
}
