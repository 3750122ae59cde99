// The single-instance lock: a lock on a named file that the kernel frees when the process ends,
// so a crashed copy never blocks the next start.
#pragma once

#include <string>

namespace plat {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  enum class Result { kAcquired, kAlreadyHeld, kFailed };
  // Takes the lock of that name (for this user); kAlreadyHeld when another holder has it. The
  // lock's file is made when missing, never through a link in its place.
  Result Acquire(const char* name);
  void Release();
  bool IsHeld() const { return fd_ >= 0; }

  // After kFailed, for the person who must remove what is in the way: the lock's file (a host
  // path; empty when the name was unusable) and why it cannot serve.
  enum class Failure {
    kNone,
    kFolder,       // a folder stands at its name
    kLink,         // a symbolic link does (link_target() names where it leads)
    kCannotOpen,   // it cannot be opened or made (failure_error() tells why)
    kCannotLock,   // it cannot be locked (failure_error() tells why)
    kNoOwnFolder,  // no folder of this user's alone can hold it (FailedFile() names it in the
                   // temporary folder's one, which another user controls)
  };
  const std::string& FailedFile() const { return failed_file_; }
  Failure failure() const { return failure_; }
  int failure_error() const { return failure_error_; }
  const std::string& link_target() const { return link_target_; }
  // After kCannotOpen: something stands at the file's name (a socket, another user's file), so
  // removing it may help; else the folder is at fault (no room, read-only).
  bool in_the_way() const { return in_the_way_; }

 private:
  void Fail(const std::string& path, Failure failure, int error_number);

  int fd_ = -1;
  std::string failed_file_;
  Failure failure_ = Failure::kNone;
  int failure_error_ = 0;
  bool in_the_way_ = false;
  std::string link_target_;
};

// A hold on a folder the program writes in, kept for the run by every process of the game that
// writes there (the game, whatever its lock, and `morvane-tool play`), so that what a writer left
// in it is cleared only by a process that is alone there: a temporary of a process still at work
// is no leftover. The lock is on a file of its own in the folder (kFolderHoldFile, made when
// missing, open for writing as an exclusive lock needs on a network file system) and the kernel
// frees it when the process ends.
inline constexpr char kFolderHoldFile[] = ".morvane.hold";
class FolderHold {
 public:
  FolderHold() = default;
  ~FolderHold();
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  // Holds `folder` (a host path), letting go of any folder held before. True when no other
  // process held it: the hold is then exclusive until Share, so the caller clears the folder in
  // between. False when another holds it or it cannot be held (nothing may be cleared then). A
  // folder this process ends up not holding at all (it cannot be locked, or another keeps it
  // exclusively past the wait) is said once on standard error.
  bool Take(const char* folder);
  // Makes the hold one that others can share, so the next process finds the folder in use.
  void Share();
  void Release();

 private:
  int fd_ = -1;
  std::string folder_;
};

// One write's hold on a folder: every process of the game takes it, for each write of its save
// files (the rotation of the backups included), so that two writers in one folder take turns
// rather than move each other's files. It is an exclusive lock on the folder's lock file
// (kFolderTurnFile, made when missing, open for writing as such a lock needs on a network file
// system), apart from FolderHold's so that both can be held.
inline constexpr char kFolderTurnFile[] = ".morvane.lock";
class FolderTurn {
 public:
  FolderTurn() = default;
  ~FolderTurn();
  FolderTurn(const FolderTurn&) = delete;
  FolderTurn& operator=(const FolderTurn&) = delete;

  enum class Result {
    kHeld,    // this writer's turn, until Release
    kBusy,    // another process kept it for all of `wait_ms`
    kUnheld,  // the lock file cannot be made or locked: the write goes on without a turn (said
              // once on standard error, error() tells why)
  };
  Result Take(const char* folder, int wait_ms);
  void Release();
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace plat
