// The per-user and system folders of the XDG layout. Each answers false when the folder cannot
// be named (no HOME and no XDG variable); none but the runtime folder creates anything.
#pragma once

#include <string>

namespace plat {

// $XDG_DATA_HOME, else $HOME/.local/share: where per-user application data lives.
bool GetAppDataFolder(std::string* out);
// XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Documents.
bool GetDocumentsFolder(std::string* out);
// $XDG_CONFIG_HOME, else $HOME/.config.
bool GetUserConfigFolder(std::string* out);
// $MORVANE_SYSTEM_CONFIG, else /etc: the machine-wide configuration folder.
std::string GetSystemConfigFolder();
// Where the single-instance lock lives: $XDG_RUNTIME_DIR when it is a folder of this user's that
// nobody else may write in; else morvane-<uid> in the temporary folder when it is a folder of this
// user's alone (made when missing); else morvane in the user's cache folder (made when missing,
// for this user alone). Never a folder another user controls: false when none serves, with
// `refused` (optional) naming the temporary folder's one passed over. What is passed over is said
// on standard error.
bool GetRuntimeFolder(std::string* out, std::string* refused = nullptr);

// Creates a folder and every missing parent; true when it exists afterwards.
bool CreateFolderTree(const std::string& host_path);
// True when a file can be created in the folder (tried, then removed).
bool IsFolderWritable(const std::string& host_path);
// True when the folder holds anything besides "." and "..".
bool FolderHasEntries(const std::string& host_path);

}  // namespace plat
