// morvane-tool play DIR: runs the game installed in DIR headless and deterministically, driven by
// an input script, printing every message box and the stage and scene it ends in.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "engine/app/headless_player.h"
#include "engine/app/morvane.h"
#include "game/screen_table.h"
#include "platform/system/termination.h"
#include "tools/tool_io.h"

namespace {

constexpr char kName[] = "play";
constexpr char kUsage[] =
    "usage: morvane-tool play DIR [--date YYYY-MM-DD] [--save-dir DIR] [--input FILE] [--frames N]\n"
    "                             [--shot N:FILE.png]... [--answer ok|cancel]\n"
    "       morvane-tool play --help";
constexpr char kHelp[] =
    "\n"
    "Runs the game installed in DIR from start-up, headless and deterministically: 16 ms of clock a\n"
    "frame, a fixed date (--date, default 2026-04-01), sound on a silent device.\n"
    "\n"
    "  --save-dir DIR      keep the save files in DIR (default: a temporary folder, removed)\n"
    "  --input FILE        play the input script FILE\n"
    "  --frames N          stop after N frames (default: when the game quits)\n"
    "  --shot N:FILE.png   write the frame presented at frame N (repeatable)\n"
    "  --answer ok|cancel  how every question box is answered (default ok)\n"
    "\n"
    "The input script has one line an event, 'FRAME EVENT ARGS'; '#' starts a comment:\n"
    "  click X Y, rclick X Y  press the button at that frame, let go at the next (game coordinates)\n"
    "  move X Y, wheel N      move the pointer; turn the wheel N notches (up when N > 0)\n"
    "  key NAME               press the key at that frame, let go at the next (SDL names: Return,\n"
    "                         Escape, Space, Up, F5...); down NAME and up NAME press or let go;\n"
    "                         a name with a space is quoted or has _ for the space: down \"Left Ctrl\"\n"
    "                         or down Left_Ctrl (Ctrl held skips read text)\n"
    "  shot FILE.png          write the frame presented at that frame\n"
    "  end                    end the run before that frame\n"
    "\n"
    "A line may wait for what the game shows instead of counting frames:\n"
    "  wait stage N [SUB]     until the game is in stage N (and in its sub-state SUB)\n"
    "  wait page              until a page is complete and waits for the reader\n"
    "  wait choice            until a choice's bars take clicks\n"
    "Stages: 2 logo, 3 title (sub-state 110: its menu takes clicks, 210: the extras menu), 4 story,\n"
    "5 choice, 6 map (100: its places take clicks), 8 configuration, 9 system menu, 11 closing\n"
    "pictures, 12 question, 15 date change (100: it waits for a click), 16 backlog, 17 save/load,\n"
    "24 movie.\n"
    "A wait starts once the events before it have been played, and looks for 3600 frames unless\n"
    "'within N' follows. Events after it are written '+N EVENT ARGS': N frames after the wait was\n"
    "met (+0: at once). Frame numbers without + come before the first wait only. Example:\n"
    "  wait stage 3 110       # the title's menu takes clicks\n"
    "  +0 click 566 327       # new game\n"
    "  wait page within 600\n"
    "  +0 shot page.png\n"
    "  +1 end\n"
    "\n"
    "Each message box is printed as 'box FRAME: TEXT', the end as 'frames N stage S scene L/S/J'\n"
    "(then 'asked to end at frame F' when a signal ended the run).\n"
    "SIGTERM, SIGINT and SIGHUP end the game at once as its quit does, with the system data written\n"
    "(a save under way is made first); a second one, or the game still running 2 s after the first\n"
    "(its writes of the saves left out, up to 60 s of them), ends the run without waiting and says so.\n"
    "Exit status: 0; 1 when an error box was shown, the game did not start or a shot could not be\n"
    "written, or DIR or the input script could not be read; 2 for bad arguments or input lines; 3 when\n"
    "a wait was not met (named on stderr);\n"
    "128 + N when signal N asked the game to end (143 for SIGTERM, 130 for SIGINT, 129 for SIGHUP),\n"
    "whatever the wait or the boxes before it.\n";
// An input script has one short line an event; no real one comes near this.
constexpr uint64_t kMaxInputSize = 16u << 20;

int Bad(const std::string& why) {
  return tool::UsageError(kName, why + "\n" + kUsage);
}

bool ParseCount(const std::string& text, int64_t* out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15) return false;
  *out = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

// The files the game reads from a folder are inputs of the run: no shot may replace one.
void NoteFolderInputs(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) tool::NoteInput(it->path().string());
  }
}

// The save folder must take the game's files: a run that cannot save would play to its end and say
// only that it failed. Missing, it is made; it must be a folder a file can be made in.
int CheckSaveFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  const std::string shown = tool::Printable(folder);
  std::error_code ec;
  if (!fs::exists(fs::status(folder, ec))) fs::create_directories(folder, ec);
  const fs::file_status status = fs::status(folder, ec);
  if (!fs::exists(status)) {
    return tool::Fail(kName, "--save-dir " + shown + ": cannot make the folder" +
                                 (ec ? " (" + tool::Reason(ec.value()) + ")" : std::string()));
  }
  if (!fs::is_directory(status)) {
    return Bad("--save-dir " + shown + " is not a folder" +
               (fs::is_regular_file(status) ? std::string(" (a file)") : std::string(" (a FIFO, device or socket)")));
  }
  // A file begun and dropped: made in the folder and removed, as the game's own saves are made.
  // Something else in the system data's place is the game's to move aside and name.
  const std::string probe_path = (fs::path(folder) / "system.dat").string();
  const fs::file_status target = fs::symlink_status(probe_path, ec);
  if (fs::exists(target) && !fs::is_regular_file(target)) return tool::kExitOk;
  tool::OutputFile probe;
  std::string error;
  if (!probe.Begin(probe_path, &error)) {
    return tool::Fail(kName, "--save-dir " + shown + " cannot take the save files: " + error);
  }
  return tool::kExitOk;
}

int RunPlay(const std::vector<std::string>& args) {
  if (tool::AsksForHelp(args) || (args.size() == 1 && args[0] == "help")) {
    return tool::Help(kName, std::string(kUsage) + "\n" + kHelp);
  }
  headless_player::Options options;
  std::string input_file;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--date" || a == "--save-dir" || a == "--input" || a == "--frames" || a == "--shot" || a == "--answer") {
      if (!has_value) return Bad(a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--date") {
        if (!headless_player::ParseDate(v, &options)) return Bad("--date takes a real day as YYYY-MM-DD");
      } else if (a == "--save-dir") {
        options.save_folder = v;
      } else if (a == "--input") {
        input_file = v;
      } else if (a == "--frames") {
        if (!ParseCount(v, &options.frames)) return Bad("--frames takes a number");
      } else if (a == "--shot") {
        const size_t colon = v.find(':');
        int64_t frame = 0;
        if (colon == std::string::npos || !ParseCount(v.substr(0, colon), &frame) || colon + 1 == v.size()) {
          return Bad("--shot takes FRAME:FILE.png");
        }
        options.shots.emplace(frame, v.substr(colon + 1));
      } else {
        if (v != "ok" && v != "cancel") return Bad("--answer takes ok or cancel");
        options.answer_ok = v == "ok";
      }
    } else if (!a.empty() && a[0] == '-') {
      return Bad("unknown option " + tool::Printable(a));
    } else if (options.install_folder.empty()) {
      options.install_folder = a;
    } else {
      return Bad("one install folder only");
    }
  }
  if (options.install_folder.empty()) return Bad("the install folder is missing");
  std::error_code ec;
  // What names no folder or input file fails the run as any input that cannot be read does;
  // the command line itself was right.
  if (!std::filesystem::is_directory(options.install_folder, ec)) {
    return tool::Fail(kName, "'" + tool::Printable(options.install_folder) + "' is not a folder");
  }
  if (!input_file.empty()) {
    std::string text, error;
    if (!tool::ReadInput(input_file, kMaxInputSize, "an input script", &text, &error)) return tool::Fail(kName, error);
    if (!headless_player::ParseInput(text, &options, &error)) {
      return Bad(tool::Printable(input_file) + ": " + error);
    }
  }
  if (!options.save_folder.empty()) {
    if (int status = CheckSaveFolder(options.save_folder); status != tool::kExitOk) return status;
  }
  NoteFolderInputs(options.install_folder);
  if (!options.save_folder.empty()) NoteFolderInputs(options.save_folder);
  options.write_file = [](const std::string& path, const std::string& bytes, std::string* error) {
    return tool::WriteOutput(path, bytes, error);
  };
  InstallGameScreens();
  // SIGTERM, SIGINT and SIGHUP end the game as they end the windowed one, with its exit write.
  // Before any thread starts, so that only the watcher takes them.
  plat::WatchTerminationRequests([] { return GetMorvane()->RequestTermination(); });
  const int status = headless_player::Play(options, stdout);
  std::string error;
  if (!tool::FlushStandardOutput(&error)) return tool::Fail(kName, error);
  return status;
}

const MorvaneToolCommand kPlay(
    kName,
    "play DIR [--date D] [--save-dir DIR] [--input FILE] [--frames N] [--shot N:F.png]... "
    "[--answer ok|cancel]\n"
    "                       run the game in DIR headless and deterministically (play --help)",
    RunPlay);

}  // namespace
