// The animation-definition reader: blocks, patterns and frames with their defaults, the lines it
// reports and drops, the keyword order, the unread last line, and the frame a running animation shows.
#include "engine/data/animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/codepage.h"
#include "tests/support/temp_dir.h"

namespace {

class AnimationReaderTest : public ::testing::Test {
 protected:
  // Both callbacks convert the reader's CP932 text to UTF-8, so expected texts can be written
  // readably. The first collects message-box texts, the second log lines. reader_ is declared
  // last, so the vectors it captures and is given already exist when it is built.
  AnimationReaderTest()
      : reader_([this](const char* t) { boxes_.push_back(plat::Cp932ToUtf8Lenient(t)); },
                [this](const char* t) { log_.push_back(plat::Cp932ToUtf8Lenient(t)); }) {
    reader_.SetAnimationTables(&textures_, &patterns_, &animations_);
  }
  // Writes the text into the temporary folder and loads it with no archive path.
  bool Load(const std::string& text, const std::string& name = "anim.txt") {
    return reader_.LoadAnimationFile(dir_.Write(name, text).c_str(), nullptr);
  }

  testing_support::TempDir dir_;
  std::vector<std::string> boxes_, log_;
  std::vector<AnimTexture> textures_;
  std::vector<AnimPattern> patterns_;
  std::vector<Animation> animations_;
  AnimationReader reader_;
};

constexpr char kFile[] =
    "// pictures and patterns\r\n"
    "Texture walk.kg\r\n"
    "PATTERN\r\n"
    "  stand , {0,0,64,32}\r\n"
    "step,{64,0,128,32,99}, other.kg, ignored // the second picture\r\n"
    "stand, {1,1,1,1}\r\n"
    "half,{0,0,,}\r\n"
    "bad {0,0,1,1}\r\n"
    "worse, 0,0,1,1}\r\n"
    "}\r\n"
    "ANIMATION\r\n"
    "Walk {\r\n"
    "stand, , {2,3}, {50%, }, anything\r\n"
    "step, 5, {,}, {-64, 200%},\r\n"
    "STAND, 3, {0,0}, {1,1},\r\n"
    "step, -4, {0,0}, {1,1},\r\n"
    "step, 4, {0,0} {1,1},\r\n"
    "step, 4, {0,0}, {1,1}\r\n"
    "}\r\n"
    "  {\r\n"
    "}\n"
    "}\r\n"
    "STATE\r\n"
    "PATTERN\r\n"
    "late,{0,0,1,1}\r\n";

TEST_F(AnimationReaderTest, ReadsPatternsFramesAndDefaults) {
  ASSERT_TRUE(Load(kFile));
  ASSERT_EQ(textures_.size(), 2u);
  // Texture names are stored upper-cased.
  EXPECT_STREQ(textures_[0].name, "WALK.KG");
  EXPECT_STREQ(textures_[1].name, "OTHER.KG");

  ASSERT_EQ(patterns_.size(), 3u);
  EXPECT_STREQ(patterns_[0].name, "stand");
  EXPECT_EQ(patterns_[0].texture, 0);
  EXPECT_EQ(patterns_[0].rect, (SpriteRect{0, 0, 64, 32}));
  // The fifth number, 99, is dropped, and "other.kg" after the rectangle becomes texture 1.
  EXPECT_EQ(patterns_[1].texture, 1) << "a picture after the rectangle";
  EXPECT_EQ(patterns_[1].rect, (SpriteRect{64, 0, 128, 32}));
  EXPECT_EQ(patterns_[2].rect, (SpriteRect{0, 0, 0, 0})) << "empty numbers are 0";
  EXPECT_EQ(patterns_[2].texture, 0);

  ASSERT_EQ(animations_.size(), 2u);
  const Animation& walk = animations_[0];
  EXPECT_STREQ(walk.name, "WALK");
  ASSERT_EQ(walk.count, 2);
  // total is the sum of the kept durations: 10 + 5 = 15.
  EXPECT_EQ(walk.total, 15);
  const AnimFrame& f0 = walk.frames[0];
  EXPECT_EQ(f0.duration, 10) << "an empty duration lasts 10 frames";
  EXPECT_EQ(f0.x, 2);
  EXPECT_EQ(f0.y, 3);
  // Percentages scale the pattern's size: 50% of stand's width 64 is 32. For frame 1, 200% of
  // step's height 32 gives the 64 checked at 618.
  EXPECT_EQ(f0.width, 32) << "50% of 64";
  EXPECT_EQ(f0.height, 32) << "empty: the pattern's own";
  const AnimFrame& f1 = walk.frames[1];
  // index holds the frame's position within its animation.
  EXPECT_EQ(f1.index, 1);
  EXPECT_EQ(f1.pattern, 1);
  EXPECT_EQ(f1.width, -64);
  EXPECT_EQ(f1.height, 64);
  EXPECT_STREQ(animations_[1].name, "") << "an animation may have no name";
  EXPECT_EQ(animations_[1].count, 0);

  // The animation name is stored as "WALK", so "walk" still finds it.
  EXPECT_EQ(reader_.FindAnimation("walk"), 0);
  EXPECT_EQ(reader_.FindAnimation("run"), -1);
  EXPECT_EQ(reader_.FindAnimPattern("step"), 1);
  EXPECT_EQ(reader_.FindAnimPattern("STEP"), -1) << "pattern names are case-sensitive";

  const std::vector<std::string> expected_boxes = {
      "文法エラー\n\nin 8行 : bad {0,0,1,1}",
      "文法エラー\n\nin 9行 : worse, 0,0,1,1}",
      "存在しないパターン名 [STAND]\n\nin 15行 : STAND, 3, {0,0}, {1,1},",
      "文法エラー\n\nin 16行: step, -4, {0,0}, {1,1},",
      "文法エラー\n\nin 17行: step, 4, {0,0} {1,1},",
      "文法エラー\n\nin 18行: step, 4, {0,0}, {1,1}",
  };
  EXPECT_EQ(boxes_, expected_boxes);
  ASSERT_EQ(log_.size(), 1u);
  // A repeated pattern name goes to the log, not a box, and the first "stand" is kept, as 597
  // shows.
  EXPECT_EQ(log_[0], "重複するパターン名: [stand]\n\nin 6行 : stand, {1,1,1,1}");
}

TEST_F(AnimationReaderTest, TheSameFileIsNotReadTwice) {
  ASSERT_TRUE(Load(kFile));
  const std::string path = dir_.File("anim.txt");
  // The same file is named with its name upper-cased and its contents changed. The reader treats
  // it as already read: it returns true, adds no texture and shows no message.
  std::string upper = path.substr(0, path.size() - 8) + "ANIM.TXT";
  dir_.Write("anim.txt", "TEXTURE changed.kg\r\n");
  boxes_.clear();
  EXPECT_TRUE(reader_.LoadAnimationFile(upper.c_str(), nullptr));
  EXPECT_EQ(textures_.size(), 2u);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AnimationReaderTest, KeywordsAreSearchedInOrderAndTheUnendedLastLineIsNotRead) {
  // "estate" holds the word state: the line ends the reading.
  ASSERT_TRUE(Load("TEXTURE estate.kg\r\nTEXTURE b.kg\r\n", "a.txt"));
  EXPECT_TRUE(textures_.empty());
  // The closing brace is the unended last line, so it is not read and the animation is never
  // finished.
  ASSERT_TRUE(Load("PATTERN\r\np,{0,0,8,8}\r\n}\r\nANIMATION\r\nA {\r\np,,{0,0},{,},\r\n}", "b.txt"));
  EXPECT_TRUE(animations_.empty()) << "its closing brace had no line end";
  ASSERT_TRUE(Load("PATTERN\r\np,{0,0,8,8}\r\n}\r\nANIMATION\r\nA {\r\np,,{0,0},{,},\r\n}\r\n", "c.txt"));
  EXPECT_EQ(animations_.size(), 1u);
  // A lone line feed does not end a line.
  ASSERT_TRUE(Load("TEXTURE one.kg\nTEXTURE two.kg\r\n", "d.txt"));
  ASSERT_EQ(textures_.size(), 1u);
  EXPECT_STREQ(textures_[0].name, "ONE.KG\nTEXTURE TWO.KG");
}

TEST_F(AnimationReaderTest, DoubleByteNamesAndCutNames) {
  // "ボ" ends in the byte of "{", "ソ" in that of "\"; neither opens a block nor ends a name.
  const std::string bo = "\x83\x7B", so = "\x83\x5C";
  // The second name has 30 bytes. The check at 674 expects it cut to 19.
  const std::string text = "PATTERN\r\n" + bo + so + ",{0,0,4,4}\r\n" + std::string(30, 'n') + ",{0,0,2,2}\r\n}\r\n" +
                           "ANIMATION\r\n" + bo + " {\r\n" + bo + so + ",1,{0,0},{,},\r\n}\r\n}\r\n";
  ASSERT_TRUE(Load(text));
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  ASSERT_EQ(patterns_.size(), 2u);
  EXPECT_EQ(std::string(patterns_[0].name), bo + so);
  EXPECT_EQ(std::string(patterns_[1].name), std::string(19, 'n')) << "names are cut to their field";
  ASSERT_EQ(animations_.size(), 1u);
  EXPECT_EQ(std::string(animations_[0].name), bo);
  EXPECT_EQ(animations_[0].count, 1);
}

TEST_F(AnimationReaderTest, MissingOrEmptyFilesAreReported) {
  EXPECT_FALSE(reader_.LoadAnimationFile(dir_.File("none.txt").c_str(), nullptr));
  // With an archive path the file is looked for inside that archive, which does not exist either.
  // The message names both.
  EXPECT_FALSE(reader_.LoadAnimationFile("none.txt", dir_.File("none.fpk").c_str()));
  // A file of zero bytes fails with its own message.
  EXPECT_FALSE(Load("", "empty.txt"));
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_EQ(boxes_[0], "アニメーションファイルの読み込みが失敗しました\n\n\t" + dir_.File("none.txt"));
  EXPECT_EQ(boxes_[1], "アニメーションファイルの読み込みが失敗しました\n\n\tnone.txt in " + dir_.File("none.fpk"));
  EXPECT_EQ(boxes_[2], "アニメーションファイルのサイズが０です\n\n\t" + dir_.File("empty.txt"));
  // A reader with no callbacks and no tables answers −1 to every lookup and fails to load.
  AnimationReader unset(nullptr, nullptr);
  EXPECT_EQ(unset.FindAnimation("a"), -1);
  EXPECT_EQ(unset.FindAnimPattern("a"), -1);
  EXPECT_EQ(unset.FindOrAddAnimTexture("a"), -1);
  EXPECT_FALSE(unset.LoadAnimationFile(dir_.Write("x.txt", "TEXTURE a\r\n").c_str(), nullptr));
}

TEST(AnimationFrame, TheFrameAtEachAge) {
  Animation a;
  // Two frames lasting 10 and 5 give a total of 15.
  a.frames = {AnimFrame{0, 0, 0, 0, 1, 1, 10}, AnimFrame{1, 1, 0, 0, 1, 1, 5}};
  a.count = 2;
  a.total = 15;
  struct Case {
    uint32_t age;
    int32_t index;
  };
  // By these cases, frame 0 covers ages up to 10 and frame 1 covers 11 to 15. The pattern repeats
  // every 15: 16 is back on frame 0 and 26 on frame 1. A very large age still yields a frame.
  for (const Case& c :
       {Case{0, 0}, Case{10, 0}, Case{11, 1}, Case{15, 1}, Case{16, 0}, Case{26, 1}, Case{4000000000u, 0}}) {
    const AnimFrame* f = GetAnimationFrame(a, c.age);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->index, c.index) << c.age;
  }
  a.frames[0].duration = a.frames[1].duration = 0;
  a.total = 0;
  // With zero durations and a zero total, no frame is returned, and a default Animation behaves
  // the same.
  EXPECT_EQ(GetAnimationFrame(a, 3), nullptr) << "no length: nothing shown";
  EXPECT_EQ(GetAnimationFrame(Animation{}, 0), nullptr);
}

}  // namespace
