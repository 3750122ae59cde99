// The scenario's memory: the 1000 script flags (0..19 game-wide, kept in the persistent cells), the
// result register, operands that name a flag or a value, and the marks the scenario keeps in the
// system data (read marks, endings, the auto-choice list of replays).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/data/persistent_cells.h"

namespace flag_texts {

// "SPTSetFlagValue: フラグの範囲が正しくありません\n\tiFlag = %d\n\tiValue = %d"
inline constexpr char kSetFlagRange[] =
    "SPTSetFlagValue: "
    "\x83t\x83\x89\x83O\x82\xCC\x94\xCD\x88\xCD\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"
    "\n\tiFlag = %d\n\tiValue = %d";
// "SPTGetFlagValue: フラグの範囲が正しくありません\n\tiFlag = %d"
inline constexpr char kGetFlagRange[] =
    "SPTGetFlagValue: "
    "\x83t\x83\x89\x83O\x82\xCC\x94\xCD\x88\xCD\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"
    "\n\tiFlag = %d";
// "フラグ範囲指定エラー(%d)"
inline constexpr char kOperandRange[] = "\x83t\x83\x89\x83O\x94\xCD\x88\xCD\x8Ew\x92\xE8\x83G\x83\x89\x81[(%d)";
// "フラグ種類エラー(%d)"
inline constexpr char kOperandKind[] = "\x83t\x83\x89\x83O\x8E\xED\x97\xDE\x83G\x83\x89\x81[(%d)";
// "１ページの行数が多すぎる"
inline constexpr char kTooManyLines[] =
    "\x82P\x83y\x81[\x83W\x82\xCC\x8Ds\x90\x94\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xE9";

}  // namespace flag_texts

inline constexpr int kFlagCount = 1000;
inline constexpr int kAutoChoiceCount = 8;

// Reserved flag numbers.
enum ScriptFlagNumber : int32_t {
  FLAG_MOVIE_SKIPPABLE = 1,
  FLAG_ALL_ENDINGS = 3,
  FLAG_CALENDAR_ENABLED = 20,
  FLAG_MONTH = 21,
  FLAG_DAY = 22,
  FLAG_CALENDAR_SHOWN = 23,
  FLAG_WINDOW_KIND = 26,
  FLAG_STATUS_BUTTON = 27,
  FLAG_VIEWPORT = 30,
  FLAG_PAGE_NO_WAIT = 40,
  FLAG_EFFECT_TIME = 41,
  FLAG_MUSIC_FADE_TIME = 42,
  FLAG_CHARACTER_MODE = 43,
  FLAG_CHARACTER_TIME = 44,
  FLAG_OVERLAY_KIND = 48,
  FLAG_OVERLAY_PARAMETER = 49,
};

// The running overlay recorded in flag 48, so that a closed screen or a loaded scene restarts it.
enum OverlayKind : int32_t {
  OVERLAY_NONE = 0,
  OVERLAY_STARS = 1,
  OVERLAY_WAVE = 2,
  OVERLAY_PETALS = 3,
};

class ScriptFlags {
 public:
  // Receives the texts of the error boxes.
  using ErrorSink = std::function<void(const char* text)>;

  ScriptFlags(PersistentCells* cells, ErrorSink error_sink);

  void SetFlagValue(int32_t flag, int32_t value);
  int32_t GetFlagValue(int32_t flag);
  void SetResultRegister(int32_t value) { result_register_ = value; }
  int32_t GetResultRegister() const { return result_register_; }
  // Kind 0: a flag number (-1 the register); kind 1: the value itself.
  bool GetOperand(int32_t kind, int32_t value, int32_t* out);
  // Frames of the next character transition from flag 44 (then cleared); 30 when it is 0.
  int32_t GetTransitionTime();

  // The play-through part (20..999) cleared and 0..19 taken from the cells again.
  void StartNewGame();
  // The flags as stored (for the render snapshot and the save slots).
  const int32_t* Values() const { return flags_; }
  // A saved play-through restores 20..999.
  void RestorePlayThrough(const int32_t* values);
  // A digest of every flag's value and the register: what a script's course can depend on.
  uint64_t Digest();

  // Read mark of a global scene (0..4999); other numbers read 0 and are not written.
  int32_t GetReadMark(int32_t scene);
  void SetReadMark(int32_t scene, int32_t position);
  // Ending marks 0..199; other numbers are ignored.
  void SetEndingMark(int32_t ending, int32_t value);
  int32_t GetEndingMark(int32_t ending);
  // Register := 1 when endings 0..9 are all reached, else 0; flag 3 := the register.
  void CheckAllEndings();

  // Auto-choice list; entries outside 0..7 are ignored. Next gives -1 when the list is used up.
  void ClearAutoChoices();
  void SetAutoChoice(int32_t index, int32_t choice);
  int32_t NextAutoChoice();

 private:
  void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

  PersistentCells* cells_;
  ErrorSink error_sink_;
  int32_t flags_[kFlagCount] = {};
  int32_t result_register_ = 0;
  int32_t auto_choices_[kAutoChoiceCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int32_t auto_choice_index_ = 0;
};
