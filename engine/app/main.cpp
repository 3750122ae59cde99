// Entry point of the game: runs the application object and reports start-up failure in the exit
// status.
#include <cstdlib>
#include <string>

#include "engine/app/morvane.h"
#include "platform/system/termination.h"

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  // Before any thread starts, so that only the watcher takes the signals.
  plat::WatchTerminationRequests([] { GetMorvane()->RequestTermination(); });
  const int result = GetMorvane()->Run(0, 0, command_line.c_str(), plat::kShowDefault);
  // Start-up failure is -1 from the run; the shell is told through a plain failure status.
  return result == -1 ? EXIT_FAILURE : result;
}
