// The game stages and the record that holds the current one, the sub-state word of every stage
// and the stage stack.
#pragma once

#include <cstdint>
#include <vector>

enum GameStage : int32_t {
  GAMESTAGE_BOOT = 1,
  GAMESTAGE_LOGO = 2,
  GAMESTAGE_TITLE = 3,
  GAMESTAGE_SCRIPT = 4,
  GAMESTAGE_SELECT = 5,
  GAMESTAGE_MAP = 6,
  GAMESTAGE_VOICEMESSAGE = 7,
  GAMESTAGE_CONFIG = 8,
  GAMESTAGE_SYSTEMMENU = 9,
  GAMESTAGE_NONE10 = 10,
  GAMESTAGE_PICTURES = 11,
  GAMESTAGE_CONFIRM = 12,
  GAMESTAGE_QUIT = 13,
  GAMESTAGE_CUTIN = 14,
  GAMESTAGE_DATECHANGE = 15,
  GAMESTAGE_BACKLOG = 16,
  GAMESTAGE_SAVELOAD = 17,
  GAMESTAGE_SONG = 18,
  GAMESTAGE_BOSS = 19,
  GAMESTAGE_CGMODE = 20,
  GAMESTAGE_REMINISCENCE = 21,
  GAMESTAGE_HOLD22 = 22,
  GAMESTAGE_ENDLIST = 23,
  GAMESTAGE_MOVIE = 24,
  GAMESTAGE_EMPTY25 = 25,
  GAMESTAGE_NONE26 = 26,
  GAMESTAGE_EMPTY27 = 27,
  GAMESTAGE_EMPTY28 = 28,
  GAMESTAGE_STATUS = 29,
};

inline constexpr int kStageWords = 30;

// How a stage's screen lies over the stages beneath it on the stack (or over the page it replaced):
// kAbove draws its sprites above theirs, kWhole hides theirs as well (it fills the picture).
enum class StageCover { kNone, kAbove, kWhole };

constexpr StageCover CoverOf(int32_t stage) {
  switch (stage) {
    case GAMESTAGE_MAP:
    case GAMESTAGE_CONFIG:
    case GAMESTAGE_SAVELOAD:
    case GAMESTAGE_STATUS:
      return StageCover::kWhole;
    case GAMESTAGE_SYSTEMMENU:
    case GAMESTAGE_BACKLOG:
      return StageCover::kAbove;
    default:
      return StageCover::kNone;
  }
}

// Background values that are not picture ids.
inline constexpr int32_t kBackgroundBlack = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t kBackgroundWhite = static_cast<int32_t>(0x80000001u);

struct StageRecord {
  std::vector<int32_t> stage_stack;  // earlier stages, last pushed at the back
  int32_t stage = 0;
  int32_t sub_states[kStageWords] = {};
  int32_t background = -1;
  int32_t character_ids[3] = {-1, -1, -1};
  int32_t positions[3] = {-1, -1, -1};
  int32_t order[3] = {-1, -1, -1};
  int32_t slot_words[3] = {-1, -1, -1};
  int32_t shown_cg = -1;
  int32_t music = -1;
  bool music_looped = false;
  int32_t movie = -1;
  bool movie_skippable = true;
  int32_t effect_words[2] = {};
  int32_t result_register = 0;
};
