// The install folder from the registry, the per-user save folder, and the current folder. The
// folders are kept as engine paths (Shift-JIS), like every name the engine hands to the system.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/error_reasons.h"
#include "base/reason_texts.h"
#include "base/reg_profile.h"
#include "engine/app/crash_report.h"
#include "engine/app/morvane.h"
#include "engine/app/texts.h"
#include "engine/data/save_slots.h"
#include "engine/data/system_data.h"
#include "platform/system/atomic_file.h"
#include "platform/system/codepage.h"
#include "platform/system/file.h"
#include "platform/system/instance_lock.h"
#include "platform/system/registry.h"
#include "platform/system/user_folders.h"

namespace {

constexpr char kProductKey[] = "HOLLYWICK\\TOBIRUNA";
constexpr char kInstallValue[] = "Install folder";
constexpr char kFallbackBasePath[] = ".DEFAULT\\Software";
constexpr char kSaveSubFolder[] = "HOLLYWICK/TOBIRUNA";
constexpr char kInstallSaveFolder[] = "SAVE";
constexpr uint32_t kFolderCapacity = 260;

std::string Join(const std::string& folder, const char* name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Why a values file of the registry cannot serve, in the boxes' language.
std::string RegistryFaultReason(const plat::RegistryFileFault& fault) {
  switch (fault.kind) {
    case plat::HostRead::kFolder:
      return reason_texts::kFolder;
    case plat::HostRead::kNotRegular:
      return reason_texts::kNotRegular;
    case plat::HostRead::kTooLarge: {
      char text[64];
      std::snprintf(text, sizeof text, reason_texts::kTooLarge, static_cast<unsigned long long>(fault.max_size));
      return text;
    }
    default:
      break;
  }
  return fault.error_number != 0 ? reason_texts::ErrorReason(fault.error_number) : std::string(reason_texts::kUnknown);
}

// A save folder must exist and take files; one that cannot is passed over at start-up rather
// than failing at the first save.
bool UsableFolder(const std::string& path) {
  return plat::CreateFolderTree(path) && plat::IsFolderWritable(path);
}

// A folder that already holds the player's files but takes no new ones is not passed over: the
// game would start on defaults elsewhere and hide the saves. Its engine path, when one was met.
std::string g_locked_save_folder;

bool HoldsFilesButLocked(const std::string& host_path) {
  return plat::FolderExists(host_path.c_str()) && plat::FolderHasEntries(host_path) &&
         !plat::IsFolderWritable(host_path);
}

// Held for the run: no other process of the game clears the folder while this one writes there.
plat::FolderHold g_save_folder_hold;

// The names of the files the game writes in its save folder, as the writer names them there: each
// as the game spells it and, where the folder holds it under another case (the game finds its
// files without regard to case and writes through them), as the folder spells it. A killed write
// leaves its temporary under one of them; any other name, a case variant that names no file of
// the folder included, is the user's (the folder may be any folder: the tool's --save-dir, the
// working folder).
std::vector<std::string> g_save_folder_files;

void NameSaveFolderFiles(const std::string& save_folder) {
  g_save_folder_files.clear();
  std::vector<std::string> names = {kSystemDataName, kSystemDataLastGood, kSaveFileName, kCrashReportName};
  for (int i = 0; i < kSystemBackupCount; ++i) names.push_back(SystemBackupName(i));
  for (const std::string& name : names) {
    g_save_folder_files.push_back(name);
    const std::string host = plat::MapPath(Join(save_folder, name.c_str()).c_str());
    const std::string spelled = host.substr(host.rfind('/') + 1);
    if (spelled != name) g_save_folder_files.push_back(spelled);
  }
}

bool IsSaveFolderFile(std::string_view name) {
  for (const std::string& file : g_save_folder_files) {
    if (name == file) return true;
  }
  return false;
}

bool IsRegularHostFile(const std::string& host_path) {
  struct stat st;
  return !host_path.empty() && ::stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool CMorvane::InitFolders() {
  CRegProfile profile;
  char folder[kFolderCapacity] = {};
  bool found = false;
  // The user's values file when it is there but names no usable folder, and why (a damaged file,
  // a value too long for a path): the box names it in place of "not installed".
  plat::RegistryFileFault unusable;
  if (!install_folder_override_.empty()) {
    // A folder the game's paths cannot hold is named, not taken for a missing installation.
    if (install_folder_override_.size() >= sizeof folder) {
      std::string text(std::strlen(texts::kInstallFolderTooLong) + 16 + install_folder_override_.size(), '\0');
      const int n = std::snprintf(text.data(), text.size(), texts::kInstallFolderTooLong,
                                  static_cast<unsigned>(sizeof folder - 1), install_folder_override_.c_str());
      text.resize(n > 0 ? static_cast<size_t>(n) : 0);
      ErrorBox(text.c_str());
      return false;
    }
    found = true;
    std::snprintf(folder, sizeof folder, "%s", install_folder_override_.c_str());
  } else if (profile.Open(kProductKey)) {
    found = profile.GetString(kInstallValue, folder, sizeof folder);
    const std::string values = profile.ValuesFile();
    if (!found && IsRegularHostFile(values)) {
      std::vector<char> longer(1 << 16);
      unusable.path = values;
      unusable.reason = profile.GetString(kInstallValue, longer.data(), static_cast<uint32_t>(longer.size()))
                            ? texts::kReasonInstallValueTooLong
                            : texts::kReasonNoInstallValue;
    }
  }
  if (!found && install_folder_override_.empty()) {
    // Closed first: the root can only change while nothing is open, and the fallback must also
    // serve a user whose key exists without the value.
    profile.Close();
    profile.SetRoot(plat::RegistryRoot::kUsers, kFallbackBasePath);
    found = profile.OpenReadOnly(kProductKey) && profile.GetString(kInstallValue, folder, sizeof folder);
  }
  profile.Close();
  // A values file in the way (a FIFO, a device, a huge file) was passed over as if missing; the
  // player is told which file, as it is the cause when no folder was found.
  plat::RegistryFileFault fault;
  const bool faulted = plat::TakeRegistryFileFault(&fault);
  // A registered folder that is gone is no installation either.
  if (!found || folder[0] == 0 || !plat::FolderExists(folder)) {
    std::string path, reason = unusable.reason;
    const bool named = faulted && plat::Utf8ToCp932(fault.path, &path);
    if (named) reason = RegistryFaultReason(fault);
    if (named || (!unusable.path.empty() && plat::Utf8ToCp932(unusable.path, &path))) {
      std::string text(std::strlen(texts::kRegistryFileUnreadable) + path.size() + reason.size(), '\0');
      const int n =
          std::snprintf(text.data(), text.size(), texts::kRegistryFileUnreadable, path.c_str(), reason.c_str());
      text.resize(n > 0 ? static_cast<size_t>(n) : 0);
      ErrorBox(text.c_str());
    } else {
      ErrorBox(texts::kNotInstalled);
    }
    return false;
  }
  if (faulted) std::fprintf(stderr, "morvane: %s passed over: %s\n", fault.path.c_str(), fault.reason.c_str());
  scenario_.ini_config.install_folder = folder;
  DebugLog(texts::kLogInstallFolder);
  DebugLog(scenario_.ini_config.install_folder.c_str());

  std::string save = save_folder_override_;
  if (save.empty()) {
    g_locked_save_folder.clear();
    const bool found_save = GetSaveFolder(&save);
    if (!g_locked_save_folder.empty()) {
      std::string text(std::strlen(texts::kSaveFolderNotWritable) + g_locked_save_folder.size(), '\0');
      std::snprintf(text.data(), text.size(), texts::kSaveFolderNotWritable, g_locked_save_folder.c_str());
      ErrorBox(text.c_str());
      return false;
    }
    if (!found_save) save = Join(scenario_.ini_config.install_folder, kInstallSaveFolder);
  }
  scenario_.ini_config.save_folder = save;
  const std::string save_host = plat::MapPath(save.c_str());
  plat::CreateFolderTree(save_host);
  // What a write of the game's cut short by a kill left behind, cleared only while no other
  // process of the game (a headless run has a lock of its own) is at work in the folder.
  if (g_save_folder_hold.Take(save_host.c_str())) {
    NameSaveFolderFiles(save);
    plat::RemoveStaleTemporaries(save_host.c_str(), IsSaveFolderFile);
  }
  g_save_folder_hold.Share();
  DebugLog(texts::kLogSaveFolder);
  DebugLog(save.c_str());

  plat::SetCurrentFolder(scenario_.ini_config.install_folder.c_str());
  // A crash report that the install folder cannot take goes to the save folder.
  SetCrashDumpFolders(plat::GetCurrentFolder().c_str(), save_host.c_str());
  return true;
}

// The per-user save folder (created); false when none can be named or made.
bool CMorvane::GetSaveFolder(std::string* out) {
  if (out == nullptr) return false;
  std::string base;
  std::string candidates[3];
  int count = 0;
  if (plat::GetAppDataFolder(&base)) candidates[count++] = base;
  if (plat::GetDocumentsFolder(&base)) candidates[count++] = base;
  candidates[count++] = plat::GetCurrentFolder();
  for (int i = 0; i < count; ++i) {
    // Engine paths are Shift-JIS; a folder whose name has no Shift-JIS form cannot be used.
    std::string engine_base;
    if (!plat::Utf8ToCp932(candidates[i], &engine_base)) continue;
    std::string path = Join(engine_base, kSaveSubFolder);
    if (path.size() >= kFolderCapacity) continue;
    if (HoldsFilesButLocked(plat::MapPath(path.c_str()))) {
      g_locked_save_folder = path;
      return false;
    }
    if (UsableFolder(plat::MapPath(path.c_str()))) {
      *out = path;
      return true;
    }
  }
  return false;
}
