// Face names of the game mapped onto the installed IPA faces, and the face list for the font choice.
#include "platform/font/face_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/system/codepage.h"

namespace {

std::string Sjis(const char* utf8) {
  std::string out;
  EXPECT_TRUE(plat::Utf8ToCp932(utf8, &out)) << utf8;
  return out;
}

TEST(FaceCatalog, MapsFaceNamesToInstalledJapaneseFaces) {
  struct Case {
    std::string name;  // Shift-JIS
    const char* family;
    bool substituted;
  };
  const Case kCases[] = {
      {Sjis("ＭＳ ゴシック"), "IPAGothic", false},  // the settings' default face
      {Sjis("ＭＳ 明朝"), "IPAMincho", false},
      {Sjis("ＭＳ Ｐゴシック"), "IPAPGothic", false},
      {Sjis("IPAゴシック"), "IPAGothic", false},  // installed faces by their Japanese names
      {Sjis("IPA明朝"), "IPAMincho", false},
      {"ipagothic", "IPAGothic", false},  // letters without regard to case
      {"No Such Face", "IPAGothic", true},
      {"", "IPAGothic", true},
      {"DejaVu Sans", "IPAGothic", true},                        // installed but without Japanese
      {"\x81", "IPAGothic", true},                               // not even Shift-JIS
      {std::string("IPAMincho\0\0\0", 12), "IPAMincho", false},  // from a fixed-size field
  };
  for (const Case& c : kCases) {
    plat::FaceMatch match;
    ASSERT_TRUE(plat::FindFace(c.name, &match)) << plat::Cp932ToUtf8Lenient(c.name);
    EXPECT_EQ(match.family, c.family) << plat::Cp932ToUtf8Lenient(c.name);
    EXPECT_EQ(match.substituted, c.substituted) << plat::Cp932ToUtf8Lenient(c.name);
    EXPECT_TRUE(std::filesystem::exists(match.file)) << match.file;
  }
}

// Whatever name leads to a face, the face's own name comes back: the one to show a player.
TEST(FaceCatalog, NamesTheFaceFoundByItsOwnName) {
  const struct {
    std::string name, shown;
  } kCases[] = {
      {Sjis("ＭＳ ゴシック"), Sjis("IPAゴシック")}, {Sjis("ＭＳ 明朝"), Sjis("IPA明朝")},
      {Sjis("IPAゴシック"), Sjis("IPAゴシック")},   {"ipamincho", Sjis("IPA明朝")},
      {"No Such Face", Sjis("IPAゴシック")},
  };
  for (const auto& c : kCases) {
    plat::FaceMatch match;
    ASSERT_TRUE(plat::FindFace(c.name, &match)) << plat::Cp932ToUtf8Lenient(c.name);
    EXPECT_EQ(plat::Cp932ToUtf8Lenient(match.name), plat::Cp932ToUtf8Lenient(c.shown))
        << plat::Cp932ToUtf8Lenient(c.name);
  }
}

TEST(FaceCatalog, ProportionalFacesAreNotFixedPitch) {
  plat::FaceMatch gothic, proportional;
  ASSERT_TRUE(plat::FindFace(Sjis("ＭＳ ゴシック"), &gothic));
  ASSERT_TRUE(plat::FindFace(Sjis("ＭＳ Ｐゴシック"), &proportional));
  EXPECT_TRUE(gothic.fixed_pitch);
  EXPECT_FALSE(proportional.fixed_pitch);
}

TEST(FaceCatalog, ListsFixedPitchJapaneseFacesWithTheSystemNamesTheyStandFor) {
  const std::vector<std::string> faces = plat::EnumerateFixedPitchFaces();
  const auto has = [&](const std::string& name) { return std::find(faces.begin(), faces.end(), name) != faces.end(); };
  EXPECT_TRUE(has(Sjis("IPAゴシック")));
  EXPECT_TRUE(has(Sjis("IPA明朝")));
  EXPECT_TRUE(has(Sjis("ＭＳ ゴシック")));  // so the default face is found in the list
  EXPECT_TRUE(has(Sjis("ＭＳ 明朝")));
  EXPECT_FALSE(has(Sjis("IPA Pゴシック")));  // proportional
  EXPECT_FALSE(has(Sjis("ＭＳ Ｐゴシック")));
  EXPECT_FALSE(has("DejaVu Sans Mono"));  // fixed pitch but no Japanese
  EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
  EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end());
  for (const std::string& face : faces) {
    EXPECT_LE(face.size(), 31u);
    EXPECT_NE(face[0], '@');
    plat::FaceMatch match;
    ASSERT_TRUE(plat::FindFace(face, &match));
    EXPECT_FALSE(match.substituted) << plat::Cp932ToUtf8Lenient(face);
    EXPECT_TRUE(match.fixed_pitch) << plat::Cp932ToUtf8Lenient(face);
  }
}

}  // namespace
