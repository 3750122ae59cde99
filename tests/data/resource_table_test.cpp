// The resource tables: one entry per line, first token as the name, kinds by extension, the
// narrator, line ends per file and tables that are missing or too long.
#include "engine/data/resource_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/system/codepage.h"
#include "tests/support/scenario_data.h"
#include "tests/support/temp_dir.h"

namespace {

// Converts readable test text to CP932 bytes. The test fails through EXPECT_TRUE if the conversion
// does.
std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(plat::Utf8ToCp932(utf8, &out));
  return out;
}

std::unique_ptr<ResourceTables> Empty() {
  return std::make_unique<ResourceTables>();
}

TEST(ResourceTables, PictureNamesAreUpperCasedAndKindedByExtension) {
  auto t = Empty();
  // "ソ" is 0x83 0x5C: its second byte must not be taken for a letter or a folder separator.
  std::string names = "cg/a01.kg\r\nbg01.png  comment\r\n\r\n \t\r" + Sjis("ソfile.Kg") + "\rnoext";
  EXPECT_TRUE(t->ParsePictures(names));
  struct Row {
    int id;
    std::string name;
    int kind;
  };
  // ".KG" in any case gives RESOURCE_KG. Every other name, with or without an extension, gives
  // RESOURCE_CG.
  const Row rows[] = {
      {0, "CG/A01.KG", RESOURCE_KG},
      {1, "BG01.PNG", RESOURCE_CG},
      {2, "", RESOURCE_EMPTY},
      {3, "", RESOURCE_CG},  // a line of blanks defines an entry without a name
      {4, Sjis("ソFILE.KG"), RESOURCE_KG},
      {5, "NOEXT", RESOURCE_CG},
      {6, "", RESOURCE_EMPTY},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(t->pictures[r.id].name.GetString(), r.name) << r.id;
    EXPECT_EQ(t->pictures[r.id].kind, r.kind) << r.id;
    EXPECT_EQ(t->pictures[r.id].extra, 0) << r.id;
  }
}

TEST(ResourceTables, PictureTableEndsLinesOnlyAtCarriageReturns) {
  auto t = Empty();
  // With no carriage return the whole text is one line. Its first token is "A.PNG", and every
  // other entry stays empty.
  EXPECT_TRUE(t->ParsePictures("a.png\nb.png\nc.png\n"));
  EXPECT_STREQ(t->pictures[0].name.GetString(), "A.PNG");
  for (int id = 1; id < kPictureTableSize; ++id) ASSERT_EQ(t->pictures[id].kind, RESOURCE_EMPTY) << id;
}

TEST(ResourceTables, SoundAndMusicKindsAndExtras) {
  auto t = Empty();
  // Sound lines end at '\n', and names keep their case. ".ogg" in any case gives RESOURCE_OGG with
  // extra 0. ".wav" or no extension gives RESOURCE_WAVE with extra 1, and the empty line leaves
  // entry 4 empty.
  EXPECT_TRUE(t->ParseSounds("se01.wav\r\nse02.OGG\nse03.ogg extra words\nse04\n\nse06.Ogg"));
  struct Row {
    int id;
    const char* name;
    int kind;
    int extra;
  };
  const Row rows[] = {
      {0, "se01.wav", RESOURCE_WAVE, 1}, {1, "se02.OGG", RESOURCE_OGG, 0}, {2, "se03.ogg", RESOURCE_OGG, 0},
      {3, "se04", RESOURCE_WAVE, 1},     {4, "", RESOURCE_EMPTY, 0},       {5, "se06.Ogg", RESOURCE_OGG, 0},
  };
  for (const Row& r : rows) {
    EXPECT_STREQ(t->sounds[r.id].name.GetString(), r.name) << r.id;
    EXPECT_EQ(t->sounds[r.id].kind, r.kind) << r.id;
    EXPECT_EQ(t->sounds[r.id].extra, r.extra) << r.id;
  }
  EXPECT_TRUE(t->ParseMusic("m1.ogg\nm2.wav\n"));
  EXPECT_EQ(t->music[0].kind, RESOURCE_OGG);
  EXPECT_EQ(t->music[1].extra, 1);
}

TEST(ResourceTables, NarratorIsTheLastLineNamingNarration) {
  auto t = Empty();
  std::string narration = Sjis("ナレーション");
  EXPECT_TRUE(t->ParseCharacters("a\nb\n\nc\nd\n" + narration + "2\nf\n"));
  EXPECT_EQ(t->narrator_id, 5);
  EXPECT_EQ(t->characters[5].kind, RESOURCE_CHARACTER);
  EXPECT_EQ(t->characters[2].kind, RESOURCE_EMPTY);
  // Both lines contain the word, and the later one, 1, is taken.
  t->ParseCharacters("x" + narration + "\n" + narration + "\n");
  EXPECT_EQ(t->narrator_id, 1);
  // Bytes of the word that start in the middle of a double-byte character do not count.
  auto u = Empty();
  // A lead byte is placed in front, so the word's bytes pair differently and the word is not
  // found. narrator_id is 0.
  std::string shifted = "\x83" + narration.substr(0, narration.size() - 1);
  u->ParseCharacters("a\n" + shifted + "\n");
  EXPECT_EQ(u->narrator_id, 0);
}

TEST(ResourceTables, LinesBeyondTheTableAreIgnored) {
  auto t = Empty();
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "mv" + std::to_string(i) + ".mpg\n";
  // Only ten entries fit. The eleventh line makes the call fail, and the first ten are kept with
  // kind RESOURCE_MOVIE.
  EXPECT_FALSE(t->ParseMovies(eleven));
  EXPECT_STREQ(t->movies[9].name.GetString(), "mv9.mpg");
  EXPECT_EQ(t->movies[9].kind, RESOURCE_MOVIE);
  // Exactly ten lines with a final line end fit.
  auto u = Empty();
  // Cutting before "mv10" leaves exactly ten lines, each ending in a line feed, which fit.
  EXPECT_TRUE(u->ParseMovies(eleven.substr(0, eleven.rfind("mv10"))));
}

class ResourceTableLoad : public ::testing::Test {
 protected:
  // Writes the members as data.fpk into the temporary folder and returns its path.
  std::string Archive(const std::vector<fpk::MemberInput>& members) {
    return dir_.Write("data.fpk", testing_support::ArchiveBytes(members));
  }
  // All seven table files, each with a different first entry, so the test can tell which file
  // filled each table.
  std::vector<fpk::MemberInput> All() {
    return {{"charaid.tbl", "a\nb\n", fpk::Packing::kAuto}, {"bmp.tbl", "x.kg\r\n", fpk::Packing::kAuto},
            {"se.tbl", "s.wav\n", fpk::Packing::kAuto},     {"se2.tbl", "s2.ogg\n", fpk::Packing::kAuto},
            {"bgm.tbl", "b.ogg\n", fpk::Packing::kAuto},    {"bgm2.tbl", "b2.wav\n", fpk::Packing::kAuto},
            {"movie.tbl", "op.mpg\n", fpk::Packing::kAuto}};
  }
  testing_support::TempDir dir_;
};

TEST_F(ResourceTableLoad, ReadsAllFiveAndChoosesTheSoundTablesBySetting) {
  auto t = Empty();
  std::string archive = Archive(All());
  EXPECT_TRUE(t->Load(archive.c_str(), false));
  EXPECT_STREQ(t->characters[1].name.GetString(), "b");
  EXPECT_STREQ(t->pictures[0].name.GetString(), "X.KG");
  EXPECT_STREQ(t->sounds[0].name.GetString(), "s.wav");
  EXPECT_STREQ(t->music[0].name.GetString(), "b.ogg");
  EXPECT_STREQ(t->movies[0].name.GetString(), "op.mpg");
  // Passing true reads se2.tbl and bgm2.tbl in place of se.tbl and bgm.tbl. "b2.wav" therefore
  // gives RESOURCE_WAVE.
  EXPECT_TRUE(t->Load(archive.c_str(), true));
  EXPECT_STREQ(t->sounds[0].name.GetString(), "s2.ogg");
  EXPECT_STREQ(t->music[0].name.GetString(), "b2.wav");
  EXPECT_EQ(t->music[0].kind, RESOURCE_WAVE);
}

TEST_F(ResourceTableLoad, AMissingFileEmptiesItsTableOnlyAndFails) {
  // Each pass drops one file that a load with true reads. se.tbl and bgm.tbl are left alone
  // because that load does not read them.
  for (const char* missing : {"charaid.tbl", "bmp.tbl", "se2.tbl", "bgm2.tbl", "movie.tbl"}) {
    auto members = All();
    std::erase_if(members, [&](const fpk::MemberInput& m) { return m.name == missing; });
    auto t = Empty();
    // A stale entry is set before loading, to show that Load resets every entry before reading.
    t->pictures[7].name = "OLD";
    t->pictures[7].kind = RESOURCE_CG;
    EXPECT_FALSE(t->Load(Archive(members).c_str(), true)) << missing;
    EXPECT_EQ(t->pictures[7].kind, RESOURCE_EMPTY) << "every entry is reset first";
    // Four of the five tables get their first entry. Only the one whose file is missing stays
    // empty.
    int filled = (t->characters[0].kind != 0) + (t->pictures[0].kind != 0) + (t->sounds[0].kind != 0) +
                 (t->music[0].kind != 0) + (t->movies[0].kind != 0);
    EXPECT_EQ(filled, 4) << missing;
  }
  auto t = Empty();
  // An archive that does not exist makes Load fail.
  EXPECT_FALSE(t->Load(dir_.File("nothing.fpk").c_str(), false));
}

}  // namespace
