// Entry point of the game: runs the application object under the crash report and reports
// start-up failure in the exit status. "--install DIR" names the install folder, in place of the
// one registered for the user. With the crash-box switch it only shows the crash box: the crashed
// process starts it so that the box is drawn by a sound process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/app/crash_report.h"
#include "engine/app/morvane.h"
#include "game/screen_table.h"
#include "platform/system/codepage.h"
#include "platform/system/memory_use.h"
#include "platform/system/termination.h"

namespace {

// The box is shown by this same program, started again through the kernel's link to it.
const char* const kCrashBoxCommand[] = {"/proc/self/exe", kCrashBoxSwitch, nullptr};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kCrashBoxSwitch) == 0) return ShowCrashBox();
  plat::ReturnLargeBlocksWhenFreed();
  plat::IgnoreFileSizeLimitSignal();
  InstallCrashReport(kCrashBoxCommand);
  InstallGameScreens();
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc) {
      // Absolute: the start-up reads the cursors from the folder it was started in, then moves
      // into the install folder.
      std::error_code ec;
      const std::filesystem::path folder = std::filesystem::absolute(argv[++i], ec);
      std::string engine_path;
      // The game takes '\\' in a path as a folder separator, so a name holding one leads elsewhere.
      if (ec || !plat::Utf8ToCp932(folder.string(), &engine_path) || engine_path.find('\\') != std::string::npos) {
        std::fprintf(stderr, "morvane: '%s' cannot be used as the install folder\n", argv[i]);
        return EXIT_FAILURE;
      }
      GetMorvane()->SetInstallFolderOverride(engine_path);
      continue;
    }
    if (!command_line.empty()) command_line += ' ';
    command_line += argv[i];
  }
  // Before any thread starts, so that only the watcher takes the signals.
  plat::WatchTerminationRequests([] { GetMorvane()->RequestTermination(); });
  const int result = GetMorvane()->Run(0, 0, command_line.c_str(), plat::kShowDefault);
  // Start-up failure is -1 from the run; the shell is told through a plain failure status.
  return result == -1 ? EXIT_FAILURE : result;
}
