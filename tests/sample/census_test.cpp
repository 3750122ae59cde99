// Every sound, voice, song, picture and movie the sample game can ask for is in its archives and
// opens through the engine's own loaders: what the scenario scripts name (every command of every
// script), what the engine's screens and tables name (system sounds and voices, the sound effects
// the screens play by number, the pictures they load by file name), and every entry the resource
// tables hold. A missing one fails with its name and who uses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/fpk.h"
#include "engine/data/picture_texts.h"
#include "engine/data/resource_table.h"
#include "engine/script/script.h"
#include "engine/script/script_command.h"
#include "engine/sound/sound_tables.h"
#include "engine/sound/sound_texts.h"
#include "engine/sound/sound_wrap.h"
#include "media/graphics/kg_image.h"
#include "media/sound/ds_obj.h"
#include "media/sound/oggs.h"
#include "platform/image/image_file.h"
#include "platform/video/movie_encoder.h"
#include "screens/gallery_table.h"
#include "tests/support/build_dirs.h"
#include "tests/support/sound_render.h"

namespace {

namespace fs = std::filesystem;

const std::string kGame = std::string(testing_support::BinaryDir()) + "/sample";

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && Lower(s.substr(s.size() - n)) == tail;
}

// A member's bytes through the archive reader; false when the archive or the member cannot be read.
bool ReadMember(const std::string& archive, const std::string& name, std::string* out) {
  CFPK fpk;
  if (!fpk.Create((kGame + "/" + archive).c_str()) || !fpk.Open(name.c_str())) return false;
  out->resize(static_cast<size_t>(fpk.GetFileSize()));
  return fpk.Read(out->data(), static_cast<int32_t>(out->size())) == static_cast<int32_t>(out->size());
}

std::vector<std::string> MemberNames(const std::string& archive) {
  std::vector<std::string> names;
  CFPK fpk;
  if (!fpk.Create((kGame + "/" + archive).c_str())) return names;
  for (int32_t i = 0; i < fpk.GetMemberCount(); ++i) {
    const FpkDirEntry& e = fpk.GetDirectory()[i];
    names.emplace_back(e.name, strnlen(e.name, sizeof e.name));
  }
  return names;
}

enum class Kind { kPicture, kSound, kMusic, kVoice, kMovie };

const char* KindName(Kind k) {
  switch (k) {
    case Kind::kPicture:
      return "picture";
    case Kind::kSound:
      return "sound effect";
    case Kind::kMusic:
      return "music";
    case Kind::kVoice:
      return "voice";
    case Kind::kMovie:
      return "movie";
  }
  return "";
}

// What is needed: a member of an archive ("" for any archive of the sample), or a table entry that
// is empty (then `member` is empty and `what` says which).
struct Need {
  Kind kind;
  std::string what;  // "sound effect 72", "song.bmp", ...
  std::string archive;
  std::string member;
  bool operator<(const Need& o) const {
    return std::tie(kind, what, archive, member) < std::tie(o.kind, o.what, o.archive, o.member);
  }
};

// The values a name stands for in a source file: a constant's value, an array's elements, or the
// first field of each element of an array of records; none for anything else (a variable).
std::vector<int32_t> ValuesOf(const std::string& source, const std::string& name) {
  std::vector<int32_t> values;
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return {std::stoi(name)};
  std::smatch m;
  if (std::regex_search(source, m, std::regex("\\b" + name + R"(\s*=\s*(-?[0-9]+)\s*[;,])"))) {
    return {std::stoi(m[1])};
  }
  if (!std::regex_search(source, m, std::regex("\\b" + name + R"(\s*\[[^\]]*\]\s*=\s*\{)"))) return values;
  const size_t begin = static_cast<size_t>(m.position(0) + m.length(0));
  const size_t end = source.find("};", begin);
  const std::string block = source.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  // Each element's first number: the number after each outermost brace, or every number of a
  // flat list.
  const bool records = block.find('{') != std::string::npos;
  int depth = 0;
  for (size_t i = 0; i < block.size(); ++i) {
    const char c = block[i];
    if (c == '{' || c == '}') {
      depth += c == '{' ? 1 : -1;
      if (c == '}' || depth != 1) continue;
    } else if (records || (c != ',' && i != 0)) {
      continue;
    }
    const size_t at = block.find_first_not_of(" \n\t", i + (c == '{' || c == ',' ? 1 : 0));
    if (at != std::string::npos && (std::isdigit(static_cast<unsigned char>(block[at])) || block[at] == '-')) {
      values.push_back(std::stoi(block.substr(at)));
    }
  }
  return values;
}

class SampleCensus : public testing::Test {
 protected:
  void SetUp() override {
    for (const fs::directory_entry& e : fs::directory_iterator(kGame)) {
      const std::string name = e.path().filename().string();
      if (!EndsWith(name, ".fpk")) continue;
      archives_.push_back(name);
      for (const std::string& member : MemberNames(name)) where_[Lower(member)].push_back(name);
    }
    ASSERT_FALSE(archives_.empty()) << "the sample game is built by the default build";
    ASSERT_TRUE(tables_.Load((kGame + "/data.fpk").c_str(), false));
    for (const std::string& name : MemberNames("data.fpk")) {
      if (!EndsWith(name, ".spt")) continue;
      std::string bytes;
      ASSERT_TRUE(ReadMember("data.fpk", name, &bytes)) << name;
      ASSERT_TRUE(CScript::ParseScript(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &scripts_[name]))
          << name;
    }
    ASSERT_GT(scripts_.size(), 10u);
    ASSERT_TRUE(testing_support::CreateHeadlessSound(&ds_));
  }

  // The needs of a table entry: its member, or the empty entry itself. `picture_archive` names
  // where a picture is read from when its kind does not say (a picture cut-in's, by number).
  void Entry(Kind kind, const char* table, int32_t id, const ResourceEntry* entries, int32_t size,
             const std::string& user, const char* picture_archive = nullptr) {
    const std::string what = std::string(KindName(kind)) + " " + std::to_string(id);
    if (id < 0 || id >= size) {
      Add({kind, what + " (outside " + table + ")", "", ""}, user);
      return;
    }
    const ResourceEntry& e = entries[id];
    const std::string member = EntryMemberName(e.name.GetString());
    std::string archive;
    switch (kind) {
      case Kind::kSound:
        archive = sound_texts::kSoundArchive;
        break;
      case Kind::kMusic:
        archive = e.extra == 0 ? sound_texts::kMusicArchive : sound_texts::kMusicArchiveOther;
        break;
      case Kind::kMovie:
        archive = "movie.fpk";
        break;
      case Kind::kPicture:
        // Backgrounds come from cg.fpk, standing characters (KG entries) from kg.fpk.
        archive = picture_archive != nullptr ? picture_archive : e.kind == RESOURCE_KG ? "kg.fpk" : "cg.fpk";
        break;
      case Kind::kVoice:
        break;
    }
    Add({kind, what + (member.empty() ? " (no entry in " + std::string(table) + ")" : ""), archive, member}, user);
  }
  void Sound(int32_t id, const std::string& user) {
    Entry(Kind::kSound, "se.tbl", id, tables_.sounds, kSoundTableSize, user);
  }
  void Music(int32_t id, const std::string& user) {
    Entry(Kind::kMusic, "bgm.tbl", id, tables_.music, kMusicTableSize, user);
  }
  void Picture(int32_t id, const std::string& user, const char* archive = nullptr) {
    Entry(Kind::kPicture, "bmp.tbl", id, tables_.pictures, kPictureTableSize, user, archive);
  }
  // A picture loaded by its number into a texture (the CG gallery's viewer, a picture cut-in, the
  // restored scene's cut-in): from cg.fpk whatever its kind, a character as well.
  void PictureByNumber(int32_t id, const std::string& user) {
    const std::string what = "picture " + std::to_string(id) + " by number";
    if (id < 0 || id >= kPictureTableSize) {
      Add({Kind::kPicture, what + " (outside bmp.tbl)", "", ""}, user);
      return;
    }
    const std::string member = EntryMemberName(tables_.pictures[id].name.GetString());
    Add({Kind::kPicture, what + (member.empty() ? " (no entry in bmp.tbl)" : ""), picture_texts::kPictureArchive,
         member},
        user);
  }
  void Movie(int32_t id, const std::string& user) {
    Entry(Kind::kMovie, "movie.tbl", id, tables_.movies, kMovieTableSize, user);
  }
  void Voice(int32_t character, int32_t number, const std::string& user) {
    char archive[32], member[32];
    std::snprintf(archive, sizeof archive, sound_texts::kVoiceArchiveFormat, character);
    std::snprintf(member, sizeof member, sound_texts::kVoiceMemberFormat, number);
    Add({Kind::kVoice, "voice " + std::to_string(character) + "/" + std::to_string(number), archive, member}, user);
  }
  void Add(const Need& need, const std::string& user) {
    auto& users = needs_[need];
    if (users.size() < 4) users.insert(user);
  }

  // Empty when the need is met, else why not.
  std::string Check(const Need& n) {
    if (n.member.empty()) return "missing";
    std::string archive = n.archive;
    if (archive.empty()) {
      const auto found = where_.find(Lower(n.member));
      if (found == where_.end()) return "in no archive of the sample";
      archive = found->second.front();
    } else if (std::find(archives_.begin(), archives_.end(), archive) == archives_.end()) {
      // Archive names match without regard to case, as the engine's file lookup does.
      for (const std::string& a : archives_) {
        if (Lower(a) == Lower(archive)) archive = a;
      }
    }
    std::string bytes;
    if (!ReadMember(archive, n.member, &bytes)) return "no member " + n.member + " in " + archive;
    const std::string path = kGame + "/" + archive;
    switch (n.kind) {
      case Kind::kPicture: {
        if (EndsWith(n.member, ".kg")) {
          CKG kg;
          if (!kg.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            return n.member + " in " + archive + " does not decode";
          return "";
        }
        plat::DecodedImage image;
        if (plat::DecodeImageFromMemory(bytes.data(), bytes.size(), &image) != plat::kGfxOk)
          return n.member + " in " + archive + " does not decode";
        return "";
      }
      case Kind::kSound:
      case Kind::kMusic: {
        CSoundWrap channel;
        const bool ok = channel.Open(&ds_, n.member.c_str(), path.c_str());
        channel.Release();
        return ok ? "" : n.member + " in " + archive + " does not open";
      }
      case Kind::kVoice: {
        COGGS voice;
        const bool ok = voice.Load(&ds_, n.member.c_str(), path.c_str());
        voice.Release();
        return ok ? "" : n.member + " in " + archive + " does not open";
      }
      case Kind::kMovie:
        return plat::DecodeMovieDirect(bytes) > 0 ? "" : n.member + " in " + archive + " does not decode";
    }
    return "";
  }

  // Fails once for each need not met, naming it and its users; the count of needs checked.
  size_t ExpectAllMet() {
    for (const auto& [need, users] : needs_) {
      const std::string why = Check(need);
      if (why.empty()) continue;
      std::string who;
      for (const std::string& u : users) who += (who.empty() ? "" : "; ") + u;
      ADD_FAILURE() << need.what << ": " << why << " -- used by " << who;
    }
    return needs_.size();
  }

  // The gallery's own index of the picture table: the pictures of kinds 1 and 2 by their upper-case
  // names, the higher number winning.
  std::map<std::string, int32_t> GalleryNames() const {
    std::map<std::string, int32_t> ids;
    for (int32_t id = 0; id < kPictureTableSize; ++id) {
      const ResourceEntry& e = tables_.pictures[id];
      if (e.kind != RESOURCE_CG && e.kind != RESOURCE_KG) continue;
      std::string name = e.name.GetString();
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      ids[name] = id;
    }
    return ids;
  }

  // CG.DEF of the sample's data.fpk as the gallery reads it, by that index; `unknown` (optional)
  // hears each name the picture table lacks. False (with a failure) when it cannot be read.
  bool ReadGalleryTable(GalleryTable* table, const std::function<void(const std::string&)>& unknown = {}) const {
    std::string cg_def;
    if (!ReadMember("data.fpk", "CG.DEF", &cg_def)) {
      ADD_FAILURE() << "data.fpk has no CG.DEF";
      return false;
    }
    const std::map<std::string, int32_t> ids = GalleryNames();
    ParseGalleryTable(
        cg_def,
        [&](const std::string& name) {
          const auto found = ids.find(name);
          if (found == ids.end() && unknown) unknown(name);
          return found == ids.end() ? -1 : found->second;
        },
        [](const char* error) { ADD_FAILURE() << "CG.DEF: " << error; }, table);
    return true;
  }

  std::vector<std::string> archives_;
  std::map<std::string, std::vector<std::string>> where_;  // lower-case member name: archives
  ResourceTables tables_;
  std::map<std::string, std::vector<ScriptCommand>> scripts_;
  std::map<Need, std::set<std::string>> needs_;
  CDSObj ds_;
};

// Every command of every script of the scenario, by what it names.
TEST_F(SampleCensus, WhatTheScriptsNameIsInTheArchivesAndOpens) {
  for (const auto& [name, commands] : scripts_) {
    for (size_t i = 0; i < commands.size(); ++i) {
      const ScriptCommand& c = commands[i];
      const std::string user = name + " command " + std::to_string(i);
      switch (c.opcode) {
        case SC_MES:
          // A page with a voice: the speaker and the voice number (0: none; the narrator never speaks).
          if (c.a2 != 0 && c.a1 != tables_.narrator_id) Voice(c.a1, c.a2, user);
          break;
        case SC_CG:
          if (c.a7 >= 0) Picture(c.a7, user);
          break;
        case SC_CUTIN:
          if (c.a7 >= 0) PictureByNumber(c.a7, user);
          break;
        case SC_CHARA:
          if (c.a7 != -1) Picture(c.a7, user);
          break;
        case SC_BGM:
        case SC_BGMCHANGE:
          if (c.a7 >= 0) Music(c.a7, user);
          break;
        case SC_SE:
        case SC_SE2:
        case SC_SELOOP:
          Sound(c.a7, user);
          break;
        case SC_MOVIE:
          Movie(c.a7, user);
          break;
        case SC_TRANS:
          // Kinds 20..29 fade through grey-level mask a7 - 20 of the parts archive; a transition
          // and a fade end on background a5 or a7 (ids past the table are black and white).
          if (c.a7 >= 20 && c.a7 <= 29) {
            char member[32];
            std::snprintf(member, sizeof member, "Mask%02d.KG", c.a7 - 20);
            Add({Kind::kPicture, member, "chip.fpk", member}, user);
          }
          if (c.a7 != 0 && c.a5 >= 0 && c.a5 < kPictureTableSize) Picture(c.a5, user);
          break;
        case SC_FADE:
        case SC_FADE2:
          if (c.a7 >= 0 && c.a7 < kPictureTableSize) Picture(c.a7, user);
          break;
        case SC_MISC:
          if (c.a7 == 55) {  // the character cut-in: its band and one or two portraits
            Add({Kind::kPicture, "cutinbase.kg", "cutin.fpk", "cutinbase.kg"}, user);
            for (const int32_t portrait : {c.a5, c.a4}) {
              if (portrait < 0) continue;
              char member[32];
              std::snprintf(member, sizeof member, "CUTIN%04d.KG", portrait);
              Add({Kind::kPicture, member, "cutin.fpk", member}, user);
            }
          }
          break;
        default:
          break;
      }
    }
  }
  EXPECT_GT(ExpectAllMet(), 20u);
}

// The screens' own: the system sounds and voices of the engine's tables, the sound effects the
// screens play by number (read from their sources, so a new one is counted) and the pictures they
// load by file name.
TEST_F(SampleCensus, WhatTheScreensNameIsInTheArchivesAndOpens) {
  // Pictures of effects that nothing starts (no script command or screen reaches them).
  const std::set<std::string> kUnreached = {"fx.kg", "bullet.kg", "holechip.kg"};
  for (int32_t n = 0; n < kSystemSoundCount; ++n) {
    Sound(kSystemSoundEntries[n], "system sound " + std::to_string(n));
  }
  for (const SystemVoiceRow& row : kSystemVoices) {
    if (row.character < 0) continue;
    for (int32_t s = 0; s < kSystemVoiceSituations; ++s) {
      if (row.voices[s] != -1) Voice(row.character, row.voices[s], "system voice of situation " + std::to_string(s));
    }
  }

  const std::regex play(R"(\bPlaySE2?\(\s*([A-Za-z_][A-Za-z0-9_]*|[0-9]+)\s*\))");
  const std::regex music(R"(\b(?:PlayBGM|PlayBGMOnce|ChangeBGM)\(\s*([A-Za-z_][A-Za-z0-9_]*|[0-9]+)\s*\))");
  const std::regex voice(
      R"(\bPlayVoice\(\s*([A-Za-z_][A-Za-z0-9_]*)(?:\[[^\]]*\])?(?:\.character)?\s*,\s*([A-Za-z_][A-Za-z0-9_]*|[0-9]+)\s*\))");
  const std::regex picture(R"re("([A-Za-z0-9_]+\.(bmp|BMP|kg|KG|Kg|png|PNG|jpg|JPG))")re");
  int32_t sources = 0;
  for (const char* folder : {"screens", "engine"}) {
    for (const fs::directory_entry& e :
         fs::recursive_directory_iterator(std::string(testing_support::SourceDir()) + "/" + folder)) {
      const std::string file = e.path().string();
      if (!EndsWith(file, ".cpp") && !EndsWith(file, ".h")) continue;
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      const std::string short_name = e.path().lexically_relative(testing_support::SourceDir()).string();
      ++sources;
      std::istringstream lines(source);
      std::string line;
      for (int32_t number = 1; std::getline(lines, line); ++number) {
        const std::string code = line.substr(0, line.find("//"));
        const std::string user = short_name + ":" + std::to_string(number);
        // Numbers and named constants of the same file; a variable (a script's operand, a
        // setting) is not the screen's own and gives nothing.
        for (std::sregex_iterator m(code.begin(), code.end(), play), end; m != end; ++m) {
          for (int32_t id : ValuesOf(source, (*m)[1])) Sound(id, user + " (" + (*m)[1].str() + ")");
        }
        for (std::sregex_iterator m(code.begin(), code.end(), music), end; m != end; ++m) {
          for (int32_t id : ValuesOf(source, (*m)[1])) {
            if (id >= 0) Music(id, user + " (" + (*m)[1].str() + ")");
          }
        }
        for (std::sregex_iterator m(code.begin(), code.end(), voice), end; m != end; ++m) {
          for (int32_t character : ValuesOf(source, (*m)[1])) {
            for (int32_t n : ValuesOf(source, (*m)[2])) {
              Voice(character, n, user + " (" + (*m)[1].str() + ", " + (*m)[2].str() + ")");
            }
          }
        }
        for (std::sregex_iterator m(code.begin(), code.end(), picture), end; m != end; ++m) {
          const std::string member = (*m)[1];
          if (kUnreached.count(member)) continue;
          Add({Kind::kPicture, member, "", member}, user);
        }
      }
    }
  }
  // Music mode plays its fifteen songs from music entry 2 on, by the selected place.
  for (int32_t song = 0; song < 15; ++song) Music(2 + song, "music mode's song " + std::to_string(song + 1));
  EXPECT_GT(sources, 50);
  EXPECT_GT(ExpectAllMet(), 40u);
}

// Every entry the resource tables hold names a member that opens: a table is the sample's own list
// of what it ships.
TEST_F(SampleCensus, EveryResourceTableEntryOpens) {
  for (int32_t id = 0; id < kSoundTableSize; ++id) {
    if (!EntryMemberName(tables_.sounds[id].name.GetString()).empty()) Sound(id, "se.tbl");
  }
  for (int32_t id = 0; id < kMusicTableSize; ++id) {
    if (!EntryMemberName(tables_.music[id].name.GetString()).empty()) Music(id, "bgm.tbl");
  }
  // A KG entry opens from kg.fpk (the standing characters) or, when it is there only, from cg.fpk
  // (what loads a picture by number).
  for (int32_t id = 0; id < kPictureTableSize; ++id) {
    const std::string member = EntryMemberName(tables_.pictures[id].name.GetString());
    if (member.empty()) continue;
    const auto found = where_.find(Lower(member));
    const bool in_kg = found != where_.end() && std::count(found->second.begin(), found->second.end(), "kg.fpk") != 0;
    Picture(id, "bmp.tbl", tables_.pictures[id].kind == RESOURCE_KG && !in_kg ? "cg.fpk" : nullptr);
  }
  for (int32_t id = 0; id < kMovieTableSize; ++id) {
    if (!EntryMemberName(tables_.movies[id].name.GetString()).empty()) Movie(id, "movie.tbl");
  }
  EXPECT_GT(ExpectAllMet(), 20u);
}

// What the galleries' own tables name: every picture of every place of CG.DEF, as the viewer loads
// it (by number, from cg.fpk), and each page's thumbnail and preview sheets; the recollection's
// pages' sheets; every voice the sample's voice list says; every song of the music mode.
TEST_F(SampleCensus, WhatTheGalleriesAndListsNameIsInTheArchivesAndOpens) {
  // The gallery's own reading of the table, with its name index. A name the picture table lacks
  // leaves its place empty without a word.
  GalleryTable table;
  ASSERT_TRUE(ReadGalleryTable(&table, [&](const std::string& name) {
    Add({Kind::kPicture, name + " (not in bmp.tbl)", "", ""}, "CG.DEF");
  }));
  int32_t places = 0;
  for (int32_t category = 0; category < kCGCategories; ++category) {
    for (int32_t page = 0; page < kCGPages; ++page) {
      bool used = false;
      for (int32_t place = 0; place < kCGPlaces; ++place) {
        const CGTableEntry& cell = table.cells[category][page][place];
        if (cell.IsEmpty()) continue;
        used = true;
        ++places;
        const std::string user = "CG.DEF category " + std::to_string(category) + " page " + std::to_string(page) +
                                 " place " + std::to_string(place);
        for (int32_t n = 0; n < cell.count; ++n) PictureByNumber(cell.index + n, user);
      }
      if (!used) continue;
      for (const char* form : {"CGTM%02d%02d.KG", "CGTML%02d%02d.KG"}) {
        char member[32];
        std::snprintf(member, sizeof member, form, category + 1, page);
        Add({Kind::kPicture, member, "chip.fpk", member}, "the CG gallery's page");
      }
    }
  }
  EXPECT_GT(places, 7);
  // The recollection lists 10, 6, 4, 3 and 1 scenes in its five categories, four to a page.
  const int32_t scenes[5] = {10, 6, 4, 3, 1};
  for (int32_t category = 0; category < 5; ++category) {
    for (int32_t page = 0; page * 4 < scenes[category]; ++page) {
      for (const char* form : {"RMTM%02d%02d.KG", "RMTML%02d%02d.KG"}) {
        char member[32];
        std::snprintf(member, sizeof member, form, category + 1, page);
        Add({Kind::kPicture, member, "chip.fpk", member}, "the recollection's page");
      }
    }
  }
  // The voice list of the sample's sources: character, number, what is said.
  std::ifstream list(std::string(testing_support::SourceDir()) + "/sample/voices.txt");
  ASSERT_TRUE(list.good());
  int32_t voices = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    int32_t character = 0, number = 0;
    ASSERT_TRUE(static_cast<bool>(words >> character >> number)) << "voices.txt: " << line;
    Voice(character, number, "voices.txt");
    ++voices;
  }
  EXPECT_GT(voices, 5);
  for (int32_t song = 0; song < 15; ++song) Music(2 + song, "music mode's song " + std::to_string(song + 1));
  EXPECT_GT(ExpectAllMet(), 30u);
}

// The galleries promise only what the story shows: every picture CG.DEF lists is put on the screen
// by a scene of the story (as a background, the picture of a transition or a fade, or a picture
// cut-in), and every place of the recollection's catalogue is marked seen by one, so that a reader
// who plays every route and the extra scenario fills both. Replays (act W) do not count: they show
// only what was seen.
TEST_F(SampleCensus, TheGalleriesListOnlyWhatTheStoryShows) {
  std::set<int32_t> shown, marks;
  for (const auto& [name, commands] : scripts_) {
    if (name[0] == 'W') continue;
    for (const ScriptCommand& c : commands) {
      if (c.opcode == SC_CG || c.opcode == SC_FADE || c.opcode == SC_FADE2 || c.opcode == SC_CUTIN) shown.insert(c.a7);
      if (c.opcode == SC_TRANS) shown.insert(c.a5);
      if (c.opcode == SC_MISC && c.a7 == 90) marks.insert(c.a5);
    }
  }
  GalleryTable table;
  ASSERT_TRUE(ReadGalleryTable(&table));
  int32_t listed = 0;
  for (int32_t category = 0; category < kCGCategories; ++category) {
    for (int32_t page = 0; page < kCGPages; ++page) {
      for (int32_t place = 0; place < kCGPlaces; ++place) {
        const CGTableEntry& cell = table.cells[category][page][place];
        if (cell.IsEmpty()) continue;
        for (int32_t n = 0; n < cell.count; ++n, ++listed) {
          EXPECT_TRUE(shown.count(cell.index + n))
              << "CG.DEF category " << category << " page " << page << " place " << place << " lists picture "
              << cell.index + n << ", which no scene of the story shows";
        }
      }
    }
  }
  EXPECT_GT(listed, 7);
  // The recollection's catalogue: 10, 6, 4, 3 and 1 places in its five categories, place s of
  // category c seen by mark 100 + 10 c + s.
  const int32_t scenes[5] = {10, 6, 4, 3, 1};
  for (int32_t category = 0; category < 5; ++category) {
    for (int32_t scene = 0; scene < scenes[category]; ++scene) {
      EXPECT_TRUE(marks.count(100 + 10 * category + scene))
          << "the recollection's category " << category << " place " << scene << " is never seen: an empty frame";
    }
  }
  for (int32_t mark : marks) {
    if (mark < 100) continue;
    const int32_t category = (mark - 100) / 10, scene = (mark - 100) % 10;
    EXPECT_TRUE(category < 5 && scene < scenes[category]) << "mark " << mark << " has no place in the recollection";
  }
}

}  // namespace
