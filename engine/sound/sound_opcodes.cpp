// The scenario's sound commands. All of them let the command batch go on in the same frame.
#include "engine/app/morvane.h"

namespace {

enum SoundOpcode : int32_t {
  kOpBgmChange = 5,
  kOpBgm = 6,
  kOpBgmFade = 7,
  kOpBgmStop = 8,
  kOpSe = 9,
  kOpSeLoop = 10,
  kOpSe2 = 11,
  kOpSeStop = 12,
  kOpSeStop2 = 13,
};

}  // namespace

bool CMorvane::RunSoundCommand(int32_t opcode, int32_t a7, bool* sound_played) {
  switch (opcode) {
    case kOpBgmChange:
      ChangeBGM(a7);
      return true;
    case kOpBgm:
      PlayBGM(a7);
      return true;
    case kOpBgmFade:
      ChangeBGM(-1);
      return true;
    case kOpBgmStop:
      PlayBGM(-1);
      return true;
    case kOpSe:
    case kOpSe2:
    case kOpSeLoop:
      // One sound effect per batch: a second one in the same frame would cut the first at once.
      if (*sound_played) return true;
      *sound_played = true;
      if (opcode == kOpSeLoop) {
        PlaySELoop(a7);
      } else {
        PlaySE(a7);
      }
      return true;
    case kOpSeStop:
    case kOpSeStop2:
      StopSE();
      return true;
    default:
      return false;
  }
}
