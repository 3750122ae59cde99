// morvane-tool install DIR: registers DIR as the game's install folder for this user, as an
// installer would (HKEY_CURRENT_USER\Software\HOLLYWICK\TOBIRUNA, "Install folder").
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/reg_profile.h"
#include "command.h"
#include "platform/system/codepage.h"

namespace {

int RunInstall(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: morvane-tool install DIR\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::canonical(args[0], ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "morvane-tool install: '%s' is not a folder\n", args[0].c_str());
    return 1;
  }
  // The engine reads the value as a Shift-JIS path, as the registry's text interface gives it.
  std::string value;
  if (!plat::Utf8ToCp932(dir.string(), &value)) {
    std::fprintf(stderr, "morvane-tool install: '%s' has characters that Shift-JIS cannot hold\n", dir.c_str());
    return 1;
  }
  CRegProfile profile;
  bool ok = profile.Create("HOLLYWICK\\TOBIRUNA") && profile.SetString("Install folder", value.c_str());
  profile.Close();
  if (!ok) {
    std::fprintf(stderr, "morvane-tool install: cannot write the registry under %s\n",
                 plat::RegistryRootFolder(plat::RegistryRoot::kCurrentUser).c_str());
    return 1;
  }
  std::printf("install folder: %s\n", dir.c_str());
  return 0;
}

const MorvaneToolCommand kInstall("install", "install DIR          register DIR as the game's install folder",
                                  RunInstall);

}  // namespace
