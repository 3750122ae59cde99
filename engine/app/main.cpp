// Entry point of the game: runs the application object under the crash report and reports
// start-up failure in the exit status. With the crash-box switch it only shows the crash box: the
// crashed process starts it so that the box is drawn by a sound process.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/app/crash_report.h"
#include "engine/app/morvane.h"
#include "platform/system/termination.h"

namespace {

// The box is shown by this same program, started again through the kernel's link to it.
const char* const kCrashBoxCommand[] = {"/proc/self/exe", kCrashBoxSwitch, nullptr};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kCrashBoxSwitch) == 0) return ShowCrashBox();
  InstallCrashReport(kCrashBoxCommand);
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
