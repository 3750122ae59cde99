// The headless player: runs the game installed in a folder from start-up with the same
// application object as the windowed game, but deterministically (the clock advances 16 ms a
// frame, the date is fixed, sound goes to a silent device), driven by an input script and
// answering every message box the same way. Used by `morvane-tool play` and the end-to-end tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace headless_player {

// One input event of the script, at game coordinates or by the display library's key name.
struct InputEvent {
  enum class Kind { kClick, kRightClick, kMove, kWheel, kKey, kDown, kUp };
  Kind kind = Kind::kMove;
  int32_t x = 0;  // click, move: the point; wheel: the notches
  int32_t y = 0;
  int scancode = 0;  // key, down, up
};

struct Options {
  std::string install_folder;  // host path
  std::string save_folder;     // host path; empty: a new temporary folder, removed at the end
  int year = 2026, month = 4, day = 1;
  int64_t frames = -1;  // stop after this many frames; -1: run until the game quits
  bool answer_ok = true;
  std::multimap<int64_t, InputEvent> input;   // by frame
  std::multimap<int64_t, std::string> shots;  // frame -> PNG file (host path)
  // Writes a shot's PNG bytes to its file; false with a reason in `error`.
  std::function<bool(const std::string& path, const std::string& bytes, std::string* error)> write_file;
  // Tests: called after each frame (stepped, drawn and its messages handled) with its number.
  std::function<void(int64_t frame)> after_frame;
};

// Parses an input script (one event a line: "FRAME EVENT ARGS"; blank lines and '#' comments
// are ignored) into `options`. On a bad line: false, with the line number and the reason in
// `error`.
bool ParseInput(const std::string& text, Options* options, std::string* error);

// Parses "YYYY-MM-DD" into the options' date; false for anything else or a day the month lacks.
bool ParseDate(const std::string& text, Options* options);

// Runs the game. Every message box goes to `out` as "box FRAME: TEXT" (UTF-8), the end as
// "frames N stage S scene L/S/J". Answers 0, or 1 when a box reported an error (or a shot could
// not be written).
int Play(const Options& options, std::FILE* out);

}  // namespace headless_player
