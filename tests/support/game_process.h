// The real `morvane` binary started as a person starts it, with the test's environment (its HOME,
// XDG folders and DISPLAY); its standard error goes to a file the test reads.
#pragma once

#include <string>
#include <vector>

#include "tests/support/watched_run.h"

namespace testing_support {

class GameProcess {
 public:
  // Starts the game in `folder` (the current folder) with its command-line arguments, standard
  // error into `stderr_file`.
  GameProcess(const std::string& folder, const std::string& stderr_file,
              const std::vector<std::string>& arguments = {});
  ~GameProcess();  // a game still running is killed
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  bool Running();
  void Signal(int signal);
  // Stops the game and returns once it has stopped (false when it is not running), so that what
  // happens meanwhile reaches it all at once when it goes on; Resume lets it go on.
  bool Suspend();
  void Resume();
  // Waits for the end up to ms of the game's own time (a hang guard: the time the game stood
  // ready to run while others had the processors is left out); the wait status (as waitpid gives
  // it), or -1 when still running. `own_s`, when given, receives the game's own time the wait took.
  int Wait(int ms, double* own_s = nullptr);
  // The X server the game draws on: a server kept from the processors keeps the game waiting, so
  // the game's own time (Wait, Clock) leaves its waits out too.
  void DrawsOn(int server_pid) { server_pid_ = server_pid; }
  // The game's own clock from now: with the server's waits left out once DrawsOn named it.
  OwnClock Clock() const;
  std::string ErrorOutput() const;

 private:
  int pid_ = -1;
  int status_ = -1;
  int server_pid_ = -1;
  std::string stderr_file_;
};

// The last "frames presented: N" the game reported (MORVANE_FRAME_REPORT set), or 0.
unsigned long LastFramesPresented(const std::string& error_output);

}  // namespace testing_support
