// The fixed tables of sound control: volumes in hundredths of a decibel, the voice setting of each
// character, the sound-effect entries of the system sounds and the spoken system messages.
#pragma once

#include <array>
#include <cstdint>

// Entry 0 is silence; entry v (1..100) is 2000 x log10(v / 100) truncated toward zero.
inline constexpr int32_t kVolumeTableSize = 101;
inline constexpr int32_t kVolumeTable[kVolumeTableSize] = {
    -10000, -4000, -3397, -3045, -2795, -2602, -2443, -2309, -2193, -2091, -2000, -1917, -1841, -1772, -1707,
    -1647,  -1591, -1539, -1489, -1442, -1397, -1355, -1315, -1276, -1239, -1204, -1170, -1137, -1105, -1075,
    -1045,  -1017, -989,  -962,  -937,  -911,  -887,  -863,  -840,  -817,  -795,  -774,  -753,  -733,  -713,
    -693,   -674,  -655,  -637,  -619,  -602,  -584,  -567,  -551,  -535,  -519,  -503,  -488,  -473,  -458,
    -443,   -429,  -415,  -401,  -387,  -374,  -360,  -347,  -334,  -322,  -309,  -297,  -285,  -273,  -261,
    -249,   -238,  -227,  -215,  -204,  -193,  -183,  -172,  -161,  -151,  -141,  -131,  -120,  -111,  -101,
    -91,    -81,   -72,   -63,   -53,   -44,   -35,   -26,   -17,   -8,    0,
};

// The platform volume of a settings volume. Indexes come from settings that a damaged or edited
// system data may hold out of range, so they are brought into the table first.
constexpr int32_t VolumeToDecibels(int64_t index) {
  return kVolumeTable[index < 0 ? 0 : index >= kVolumeTableSize ? kVolumeTableSize - 1 : index];
}

// Voice setting index by character id 0..49 (-1: the character has no voice setting).
inline constexpr int32_t kVoiceCharacterCount = 50;
inline constexpr std::array<int8_t, kVoiceCharacterCount> kVoiceSettingIndex = [] {
  std::array<int8_t, kVoiceCharacterCount> table{};
  constexpr int8_t first[14] = {-1, 11, 0, 0, 1, 4, 2, 3, 5, 7, 8, 10, 6, 9};
  for (int i = 0; i < kVoiceCharacterCount; ++i) table[i] = i < 14 ? first[i] : 11;
  return table;
}();

// The sound-effect table entries of system sounds 0..6.
inline constexpr int32_t kSystemSoundCount = 7;
inline constexpr int32_t kSystemSoundEntries[kSystemSoundCount] = {130, 133, 131, 133, 0, 231, 165};

// Spoken system messages: per row a character and one voice number per situation (-1 none).
inline constexpr int32_t kSystemVoiceRows = 20;
inline constexpr int32_t kSystemVoiceSituations = 18;
struct SystemVoiceRow {
  int32_t character;
  int32_t voices[kSystemVoiceSituations];
};
inline constexpr std::array<SystemVoiceRow, kSystemVoiceRows> kSystemVoices = [] {
  std::array<SystemVoiceRow, kSystemVoiceRows> rows{};
  constexpr int32_t characters[11] = {2, 4, 6, 7, 5, 8, 13, 12, 9, 11, 10};
  for (int r = 0; r < kSystemVoiceRows; ++r) {
    rows[r].character = r < 11 ? characters[r] : -1;
    for (int32_t& voice : rows[r].voices) voice = -1;
    if (r >= 11) continue;
    const int32_t character = characters[r];
    rows[r].voices[0] = 9001;  // title greeting
    rows[r].voices[6] = 9004;  // asking whether to quit
    rows[r].voices[7] = 9004;
    rows[r].voices[17] = 9000;
    if (character != 9 && character != 10) {
      rows[r].voices[15] = 9006;  // confirmation dialog
      rows[r].voices[16] = 9005;
    }
  }
  return rows;
}();
