// The headless player: runs the game installed in a folder from start-up with the same
// application object as the windowed game, but deterministically (the clock advances 16 ms a
// frame, the date is fixed, sound goes to a silent device), driven by an input script and
// answering every message box the same way. Used by `morvane-tool play` and the end-to-end tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CMorvane;

namespace headless_player {

// One input event of the script, at game coordinates or by the display library's key name; or a
// shot of the frame, or the end of the run.
struct InputEvent {
  enum class Kind { kClick, kRightClick, kMove, kWheel, kKey, kDown, kUp, kShot, kEnd };
  Kind kind = Kind::kMove;
  int32_t x = 0;  // click, move: the point; wheel: the notches
  int32_t y = 0;
  int scancode = 0;  // key, down, up
  std::string file;  // shot: the PNG file (host path)
};

// What the game must show before the script goes on.
struct Wait {
  enum class Kind {
    kStage,   // the stage `stage` (in `sub_state` unless that is -1)
    kPage,    // a complete page waiting for the reader
    kChoice,  // a choice whose bars take clicks
  };
  static constexpr int64_t kDefaultWithin = 3600;  // about a minute of frames
  Kind kind = Kind::kPage;
  int32_t stage = 0;
  int32_t sub_state = -1;
  int64_t within = kDefaultWithin;  // frames looked at before the wait fails
  int line = 0;                     // of the input script
};

// "a page waiting for the reader", "stage 6 in sub-state 100"...: for messages.
std::string Describe(const Wait& wait);

// A wait and the events that follow it, at frames counted from the frame after it was met.
struct WaitStep {
  Wait wait;
  std::multimap<int64_t, InputEvent> input;
};

struct Options {
  std::string install_folder;  // host path
  std::string save_folder;     // host path; empty: a new temporary folder, removed at the end
  int year = 2026, month = 4, day = 1;
  int64_t frames = -1;  // stop after this many frames; -1: run until the game quits
  bool answer_ok = true;
  std::multimap<int64_t, InputEvent> input;   // by frame, before the first wait
  std::vector<WaitStep> waits;                // in order, each after the one before
  std::multimap<int64_t, std::string> shots;  // frame -> PNG file (host path)
  // Writes a shot's PNG bytes to its file; false with a reason in `error`.
  std::function<bool(const std::string& path, const std::string& bytes, std::string* error)> write_file;
  // Tests: called after each frame (stepped, drawn and its messages handled) with its number.
  std::function<void(int64_t frame)> after_frame;
};

// Parses an input script into `options`: one event a line, "FRAME EVENT ARGS" or "+N EVENT ARGS"
// (N frames after the last wait met, or after the start), or a wait, "wait stage N [SUB]",
// "wait page" or "wait choice", each with an optional "within N"; blank lines and '#' comments
// are ignored. Shots go to the options' shots and an "end" before the first wait to `frames`. On
// a bad line: false, with the line number and the reason in `error`.
bool ParseInput(const std::string& text, Options* options, std::string* error);

// Parses "YYYY-MM-DD" into the options' date; false for anything else or a day the month lacks.
bool ParseDate(const std::string& text, Options* options);

// One run of the game, a frame at a time: what `Play` does, and what tests drive step by step.
// The application object is process-wide, so one session runs on it: a second `Start` fails
// until AllowNextSession.
class Session {
 public:
  // Every message box goes to `out` as "box FRAME: TEXT" (UTF-8).
  Session(const Options& options, std::FILE* out);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Prepares the folders, the fixed clock and date, and starts the application object; false
  // (with the reason on stderr) when it cannot.
  bool Start();
  // Runs one frame: the script's and injected input of this frame, 16 ms of clock, the frame
  // step, a frame's worth of sound and the shots asked for this frame. False once the game quits
  // or the frames asked for have run.
  bool Step();
  // Adds an event to the current frame's input (applied by the next `Step`).
  void Inject(const InputEvent& event);
  // Whether the game shows what `wait` waits for, now.
  bool Holds(const Wait& wait) const;
  // Ends the game and tidies up; prints "frames N stage S scene L/S/J" to `out`, then "asked to
  // end at frame F" when the system's request ended it. Answers 0, or 1 when a box reported an
  // error, a shot could not be written or the game did not start; 2 when a folder's name cannot
  // be given to the engine (nothing ran); 3 when a wait of the script was not met (named on
  // stderr); 128 + N, before all these, when signal N asked the game to end (no wait is then
  // named unmet).
  int Finish();

  int64_t frame() const { return frame_.load(); }
  bool started() const { return started_; }
  CMorvane& app() const;
  // The texts of the message boxes shown so far, in the engine's code page.
  std::vector<std::string> Boxes() const;
  // The pixels last presented (0xAARRGGBB, rows top to bottom); empty before the first present.
  std::vector<uint32_t> PresentedPixels(int32_t* width, int32_t* height) const;
  // "A/0/0" for the current scene, "-/-/-" outside one.
  std::string SceneText() const;

 private:
  struct Pointer {
    int32_t x = 0, y = 0;
  };
  void SendInput(int64_t frame);
  void MovePointer(int32_t game_x, int32_t game_y);
  void TakeShots(int64_t frame);
  void Schedule(int64_t frame, const InputEvent& event);
  // Looks at the game after `frame` for the waits due; false once one has run out.
  bool AdvanceWaits(int64_t frame);
  void WaitNotMet(const Wait& wait, const std::string& why);
  // Removes the run's folder (its temporary saves with it), then lets go of its lock.
  void RemoveRunFolder();

  Options options_;
  std::FILE* out_;
  std::string runtime_, save_host_;
  int runtime_lock_ = -1;  // held while the run lives: a later run tells its folder is in use
  bool temporary_saves_ = false;
  int setup_status_ = 0;  // 1: no temporary folder, 2: a folder name Shift-JIS cannot hold
  bool started_ = false, finished_ = false, shots_ok_ = true;
  // A failed write of the game's own, taken aside while a shot is written so that the tool's
  // failures are never told as the game's.
  std::string game_write_failure_, game_write_failure_file_;
  std::atomic<int64_t> frame_{0};
  std::atomic<bool> error_reported_{false};
  mutable std::mutex boxes_mutex_;
  std::vector<std::string> boxes_;
  Pointer pointer_;
  std::multimap<int64_t, InputEvent> releases_;
  size_t next_wait_ = 0;   // index of the wait running in options_.waits
  int64_t wait_from_ = 0;  // it looks at the game after this frame and later ones
  bool wait_failed_ = false;
  int64_t request_frame_ = -1;  // the frame that took the system's request to end, if one came
  std::vector<int16_t> sound_scratch_;
};

// After the application object was made anew (tests do so between runs): the next session may
// start.
void AllowNextSession();

// Runs the game. Every message box goes to `out` as "box FRAME: TEXT" (UTF-8), the end as
// "frames N stage S scene L/S/J". Answers as `Session::Finish` does.
int Play(const Options& options, std::FILE* out);

}  // namespace headless_player
