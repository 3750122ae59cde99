// Sound effects, voices and the spoken system messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/sound/sound_tables.h"
#include "tests/sound_control/sound_data.h"

using testing_support::FrameHarness;
using testing_support::Sjis;

namespace {

// Turns hundredths of a decibel into an amplitude factor, 10^(h / 2000): −600 gives 10^−0.3, about
// 0.501, and 0 gives 1.
double Gain(int32_t hundredths) {
  return std::pow(10.0, hundredths / 2000.0);
}

TEST(Voices, AVoiceIsDecodedWholeAndPlayedAtItsCharactersVolume) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  SettingsBlock& s = app.Scenario().settings;
  s.voice_volume = 80;
  s.character_voice_volume[CMorvane::GetVoiceSettingIndex(2)] = 50;  // 80 x 50 / 100 = entry 40
  ASSERT_EQ(app.PlayVoice(2, 12), 0);
  // Decoded whole: the archive is no longer needed once the voice has started.
  std::filesystem::remove(h.InstallFolder() + "/CV02.FPK");
  // One second is heard, twice the member's half second, so the silence after it can be measured
  // too.
  const auto out = sound_data::Hear(h, sound_data::kRate);
  const double expected = sound_data::kToneRms * Gain(kVolumeTable[40]);
  // The measured window stops 100 frames short of the half second, so the member's end does not
  // weigh on the level; 3% is allowed around the expected level.
  EXPECT_NEAR(testing_support::Rms(out, 0, sound_data::kRate / 2 - 100), expected, expected * 0.03);
  // A tone of f Hz crosses zero 2f times a second, so half a second gives f crossings, and doubled
  // that is 2f.
  EXPECT_NEAR(testing_support::ZeroCrossings(out, 0, sound_data::kRate / 2) * 2.0, 2 * sound_data::kVoice, 4);
  // Played once: silence after the half second of the member.
  EXPECT_LT(testing_support::Rms(out, sound_data::kRate / 2 + 100, out.size()), 1.0);
  EXPECT_TRUE(h.Boxes().empty());

  // A voice that cannot be opened is reported with both numbers.
  EXPECT_EQ(app.PlayVoice(2, 13), -1);
  ASSERT_EQ(h.Boxes().size(), 1u);
  // The box names the character on one line and the voice number on the next, in the layout
  // SpokenBy parses.
  EXPECT_EQ(h.Boxes()[0].text, Sjis("音声が開けません\n Char : 2\n No.  : 13"));
}

TEST(Voices, VoicesThatMustNotSoundStayQuietAndUnreported) {
  struct Case {
    const char* name;
    int32_t character;
    bool muted;
    bool off;
  } cases[] = {
      {"character 0 has no voice setting", 0, false, false},  {"ids past 49 have none", 50, false, false},
      {"negative ids have none", -1, false, false},           {"voices muted", 2, true, false},
      {"the character's voice switched off", 2, false, true},
  };
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A voice is started first, so each case also shows that the playing voice is stopped even
    // though nothing new sounds.
    ASSERT_EQ(app.PlayVoice(2, 12), 0);
    SettingsBlock& s = app.Scenario().settings;
    s.voices_muted = c.muted;
    s.voice_off[0] = c.off;  // character 2's setting index
    EXPECT_EQ(app.PlayVoice(c.character, 12), 0);
    // The voice that was playing has been stopped all the same.
    EXPECT_FALSE(app.Sound().voice_channel.IsCreated());
    EXPECT_LT(sound_data::RmsOf(sound_data::Hear(h, 4410)), 1.0);
    EXPECT_TRUE(h.Boxes().empty());
    // Settings are put back so that the next case starts from an unmuted voice.
    s.voices_muted = 0;
    s.voice_off[0] = 0;
  }
  EXPECT_TRUE(app.LoadCV(2, 12));
  app.Scenario().settings.voices_muted = 1;
  EXPECT_TRUE(app.LoadCV(2, 12)) << "muted voices load nothing and count as loaded";
  EXPECT_TRUE(app.Sound().voice_channel.IsCreated()) << "and release nothing";
}

TEST(Voices, VoiceSettingIndexByCharacter) {
  const int32_t expected[15] = {-1, 11, 0, 0, 1, 4, 2, 3, 5, 7, 8, 10, 6, 9, 11};
  for (int32_t c = 0; c < 15; ++c) EXPECT_EQ(CMorvane::GetVoiceSettingIndex(c), expected[c]) << c;
  EXPECT_EQ(CMorvane::GetVoiceSettingIndex(49), 11);
  EXPECT_EQ(CMorvane::GetVoiceSettingIndex(50), -1);
  EXPECT_EQ(CMorvane::GetVoiceSettingIndex(-1), -1);
}

// Without the voice archives every system voice is reported, which names the character and voice
// it chose.
std::set<std::pair<int, int>> SpokenBy(FrameHarness& h, int32_t situation, int32_t character, int times) {
  std::set<std::pair<int, int>> spoken;
  for (int i = 0; i < times; ++i) {
    h.ClearBoxes();
    h.App().PlaySystemVoice(situation, character);
    h.Step();  // the generator moves on with the frames
    for (const auto& box : h.Boxes()) {
      int c = 0, n = 0;
      // Drops the message text before the first newline, leaving only the character and voice
      // lines for sscanf.
      const std::string text = box.text.substr(box.text.find('\n'));
      // Both numbers must be read; a box in another layout fails here and shows its text.
      EXPECT_EQ(std::sscanf(text.c_str(), "\n Char : %d\n No.  : %d", &c, &n), 2) << text;
      spoken.insert({c, n});
    }
  }
  return spoken;
}

TEST(Voices, SystemVoicesBySituation) {
  FrameHarness h;
  sound_data::Start(h);
  // With the archive gone, every system voice is reported, so the boxes show which character and
  // voice the generator chose.
  std::filesystem::remove(h.InstallFolder() + "/CV02.FPK");
  const std::set<std::pair<int, int>> nine = {{2, 9005}, {4, 9005},  {6, 9005},  {7, 9005}, {5, 9005},
                                              {8, 9005}, {13, 9005}, {12, 9005}, {11, 9005}};
  // Four hundred tries are enough to meet every choice: situation 16 picks among nine characters,
  // all with voice 9005.
  EXPECT_EQ(SpokenBy(h, 16, -1, 400), nine);
  EXPECT_EQ(SpokenBy(h, 0, -1, 400).size(), 11u);
  EXPECT_TRUE(SpokenBy(h, 1, -1, 20).empty());
  EXPECT_TRUE(SpokenBy(h, 18, -1, 5).empty());
  EXPECT_TRUE(SpokenBy(h, -1, 2, 5).empty());
  const std::set<std::pair<int, int>> quit = {{9, 9004}};
  EXPECT_EQ(SpokenBy(h, 6, 9, 1), quit);
  EXPECT_TRUE(SpokenBy(h, 15, 10, 1).empty()) << "characters 9 and 10 have no confirmation voices";
  EXPECT_TRUE(SpokenBy(h, 0, 3, 1).empty()) << "character 3 has no row";
  const std::set<std::pair<int, int>> confirm = {{13, 9006}};
  EXPECT_EQ(SpokenBy(h, 15, 13, 1), confirm);
}

// The effect volume of 50 selects entry 50 of kVolumeTable, as the expected level below shows.
TEST(SoundEffects, PlayedOnceOrLoopedOnTheirChannelAtTheEffectVolume) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  app.Scenario().settings.effect_volume = 50;
  ASSERT_EQ(app.PlaySE(3), 0);
  auto out = sound_data::Hear(h, sound_data::kRate);
  const double expected = sound_data::kToneRms * Gain(kVolumeTable[50]);
  EXPECT_NEAR(testing_support::Rms(out, 0, sound_data::kRate / 2 - 100), expected, expected * 0.03);
  EXPECT_LT(testing_support::Rms(out, sound_data::kRate / 2 + 100, out.size()), 1.0);

  ASSERT_EQ(app.PlaySELoop(4), 0);
  out = sound_data::Hear(h, 2 * sound_data::kRate);
  EXPECT_NEAR(sound_data::RmsOf(out), expected, expected * 0.03) << "looped past the member's end";
  // The looped member's tone stays at its frequency within 3 Hz over the two seconds.
  EXPECT_NEAR(sound_data::FrequencyOf(out), sound_data::kSeOgg, 3);
  EXPECT_EQ(app.StopSE(), 0);
  EXPECT_LT(sound_data::RmsOf(sound_data::Hear(h, 4410)), 1.0);

  // Channel 2 plays beside channel 1.
  ASSERT_EQ(app.PlaySELoop(4), 0);
  ASSERT_EQ(app.PlaySE2(3), 0);
  out = sound_data::Hear(h, sound_data::kRate / 4);
  // Two effects at once are more than 1.2 times louder than one, so channel 2 did not replace
  // channel 1.
  EXPECT_GT(sound_data::RmsOf(out), expected * 1.2);

  // Muted effects stop what plays and start nothing.
  app.Scenario().settings.effects_muted = 1;
  EXPECT_EQ(app.PlaySE(3), 0);
  EXPECT_FALSE(app.Sound().se_channel.HasPlayer());
  EXPECT_TRUE(h.Boxes().empty());
}

TEST(SoundEffects, FailuresAreReportedWithTheId) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  EXPECT_EQ(app.PlaySE(5), -1);     // empty entry
  EXPECT_EQ(app.PlaySE2(400), -1);  // past the table
  EXPECT_EQ(app.PlaySELoop(-2), -1);
  const auto boxes = h.Boxes();
  // Each failure gives one box, in the order of the calls, carrying the id as it was passed,
  // negative ones included.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, Sjis("SEが開けません\nNo: 5"));
  EXPECT_EQ(boxes[1].text, Sjis("SEが開けません\nNo: 400"));
  EXPECT_EQ(boxes[2].text, Sjis("SEが開けません\nNo: -2"));
}

TEST(SoundEffects, SystemSoundsPlayTheirTableEntriesOnChannelTwo) {
  FrameHarness h;
  sound_data::Start(h);
  CMorvane& app = h.App();
  const int32_t entries[7] = {130, 133, 131, 133, 0, 231, 165};
  // Runs from −1 to 7 so that both ends outside 0 to 6 are seen to do nothing and report nothing.
  for (int32_t n = -1; n <= 7; ++n) {
    h.ClearBoxes();
    app.PlaySystemSE(n);
    if (n < 0 || n > 6) {
      EXPECT_TRUE(h.Boxes().empty()) << n;
      continue;
    }
    // The entries are empty in this data set: the report names the entry.
    ASSERT_EQ(h.Boxes().size(), 1u) << n;
    EXPECT_EQ(h.Boxes()[0].text, Sjis(("SEが開けません\nNo: " + std::to_string(entries[n])).c_str()));
  }
  // Filling entry 131, the one situation 2 uses, lets the sound play: it goes to channel 2 and
  // leaves channel 1 without a player.
  app.Scenario().resource_tables.sounds[131] = {"SE.WAV", RESOURCE_WAVE, 1};
  h.ClearBoxes();
  app.PlaySystemSE(2);
  EXPECT_TRUE(h.Boxes().empty());
  EXPECT_TRUE(app.Sound().se2_channel.IsPlaying());
  EXPECT_FALSE(app.Sound().se_channel.HasPlayer());
}

}  // namespace
