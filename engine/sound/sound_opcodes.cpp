// The scenario's sound commands. All of them let the command batch go on in the same frame.
#include "engine/app/morvane.h"
#include "engine/script/script_command.h"

// The sound opcodes of the scenario (music change, play, fade, stop; sound effect, looped, stop).
// `sound_played` is the batch's record that a sound effect already started in it. False for any
// other opcode.
bool CMorvane::RunSoundCommand(int32_t opcode, int32_t a7, bool* sound_played) {
  switch (opcode) {
    case SC_BGMCHANGE:
      ChangeBGM(a7);
      return true;
    case SC_BGM:
      PlayBGM(a7);
      return true;
    case SC_BGMFADE:
      ChangeBGM(-1);
      return true;
    case SC_BGMSTOP:
      PlayBGM(-1);
      return true;
    case SC_SE:
    case SC_SE2:
    case SC_SELOOP:
      // One sound effect per batch: a second one in the same frame would cut the first at once.
      if (*sound_played) return true;
      *sound_played = true;
      if (opcode == SC_SELOOP) {
        PlaySELoop(a7);
      } else {
        PlaySE(a7);
      }
      return true;
    case SC_SESTOP:
    case SC_SESTOP2:
      StopSE();
      return true;
    default:
      return false;
  }
}
