// Entry point of the game: runs the application object under the crash report and reports
// start-up failure in the exit status. "--install DIR" names the install folder, in place of the
// one registered for the user. With the crash-box switch it only shows the crash box: the crashed
// process starts it so that the box is drawn by a sound process. "--help" lists the switches.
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

constexpr char kInstallSwitch[] = "--install";

void PrintUsage() {
  std::printf(
      "Usage: morvane [--install DIR] [--select-scene]\n"
      "  --install DIR    play the game installed in DIR, in place of the registered install folder\n"
      "  --select-scene   choose the scene to start from in a list of every scene, before the title\n"
      "  --crash-box      show the crash report's box (started by the program itself after a crash)\n"
      "  -h, --help       print this list and exit\n");
}

bool IsHelpSwitch(const char* argument) {
  return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kCrashBoxSwitch) == 0) return ShowCrashBox();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kInstallSwitch) == 0)
      ++i;  // a folder may be called "-h"
    else if (IsHelpSwitch(argv[i])) {
      PrintUsage();
      return EXIT_SUCCESS;
    }
  }
  plat::ReturnLargeBlocksWhenFreed();
  plat::IgnoreFileSizeLimitSignal();
  InstallCrashReport(kCrashBoxCommand);
  InstallGameScreens();
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], kInstallSwitch) == 0) {
      if (i + 1 == argc) {
        std::fprintf(stderr, "morvane: %s needs the install folder after it\n", kInstallSwitch);
        return EXIT_FAILURE;
      }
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
    // Everything else goes on to the application object as its command line, which takes the
    // switches it knows and passes over the rest; a switch nobody knows is only named.
    if (argv[i][0] == '-' && std::strcmp(argv[i], CMorvane::kSelectSceneSwitch) != 0) {
      std::fprintf(stderr, "morvane: unknown switch '%s' ignored (morvane --help lists the switches)\n", argv[i]);
    }
    if (!command_line.empty()) command_line += ' ';
    command_line += argv[i];
  }
  // Before any thread starts, so that only the watcher takes the signals.
  plat::WatchTerminationRequests([] { return GetMorvane()->RequestTermination(); });
  const int result = GetMorvane()->Run(0, 0, command_line.c_str(), plat::kShowDefault);
  // Start-up failure is -1 from the run; the shell is told through a plain failure status.
  return result == -1 ? EXIT_FAILURE : result;
}
