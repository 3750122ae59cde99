// morvane-tool install DIR: registers DIR as the game's install folder for this user, as an
// installer would (HKEY_CURRENT_USER\Software\HOLLYWICK\TOBIRUNA, "Install folder").
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/reg_profile.h"
#include "command.h"
#include "tools/tool_io.h"

namespace {

constexpr char kName[] = "install";
// The game reads the value into a buffer of this many bytes, its terminator included.
constexpr size_t kInstallFolderCapacity = 260;

constexpr char kUsage[] = "usage: morvane-tool install DIR";
constexpr char kHelp[] =
    "Registers DIR as the game's install folder for this user, as an installer would; the game\n"
    "started without --install plays the game installed there.";

int RunInstall(const std::vector<std::string>& args) {
  if (tool::AsksForHelp(args)) return tool::Help(kName, std::string(kUsage) + "\n" + kHelp);
  if (args.size() != 1) return tool::UsageError(kName, kUsage);
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::canonical(args[0], ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    return tool::Fail(kName, "'" + tool::Printable(args[0]) + "' is not a folder");
  }
  const std::string shown = tool::Printable(dir.string());
  // The engine reads the value as a Shift-JIS path, as the registry's text interface gives it.
  std::string value;
  if (!tool::ToShiftJis(dir.string(), &value)) {
    return tool::Fail(kName, "'" + shown + "' has characters that Shift-JIS cannot hold");
  }
  if (value.size() + 1 > kInstallFolderCapacity) {
    return tool::Fail(kName, "'" + shown + "' is " + std::to_string(value.size()) +
                                 " bytes long in Shift-JIS; the game reads at most " +
                                 std::to_string(kInstallFolderCapacity - 1));
  }
  // The game takes '\' as a folder separator, so a name holding one would lead elsewhere.
  if (value.find('\\') != std::string::npos) {
    return tool::Fail(kName, "'" + shown + "' has a '\\' in a name, which the game reads as a folder separator");
  }
  CRegProfile profile;
  bool ok = profile.Create("HOLLYWICK\\TOBIRUNA") && profile.SetString("Install folder", value.c_str());
  profile.Close();
  if (!ok) {
    plat::RegistryFileFault fault;
    if (plat::TakeRegistryFileFault(&fault)) {
      return tool::Fail(kName, "cannot write the registry file " + tool::Printable(fault.path) + ": " + fault.reason);
    }
    return tool::Fail(kName,
                      "cannot write the registry under " + plat::RegistryRootFolder(plat::RegistryRoot::kCurrentUser));
  }
  std::printf("install folder: %s\n", shown.c_str());
  return tool::kExitOk;
}

const MorvaneToolCommand kInstall(kName, "install DIR          register DIR as the game's install folder", RunInstall);

}  // namespace
