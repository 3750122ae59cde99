// What every morvane-tool subcommand shares for its files and its exit: inputs read whole with a
// limit that fits their format (only regular files; a FIFO or device is refused without waiting),
// outputs written under a temporary name and renamed over the target only once complete, one exit
// status convention and one message form ("morvane-tool COMMAND: message" on standard error).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system/atomic_file.h"
#include "platform/system/file.h"

namespace tool {

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the command ran and failed (bad input, unwritable output)
inline constexpr int kExitUsage = 2;    // the command line itself is wrong

// Prints "morvane-tool COMMAND: message" and answers kExitFailure.
int Fail(std::string_view command, const std::string& message);
// Prints "morvane-tool COMMAND: message" (usually the usage) and answers kExitUsage.
int UsageError(std::string_view command, const std::string& message);
// Prints "morvane-tool COMMAND: message" and answers nothing (a fault that does not stop the run).
void Report(std::string_view command, const std::string& message);

// Prints `text` (a subcommand's usage and help) on standard output: kExitOk, or kExitFailure when
// it could not be written.
int Help(std::string_view command, std::string_view text);
// True when the command line asks for help: "--help" anywhere before a "--".
bool AsksForHelp(const std::vector<std::string>& args);

// Reads the regular file `path` whole. Refuses (false, a message naming the file in `error`) a
// missing file, a folder, a FIFO, device or socket, and a file larger than `max_size`, which is
// checked before anything is read; `what` names the expected content for that message ("a save
// file"). The file is noted as an input (NoteInput).
bool ReadInput(const std::string& path, uint64_t max_size, std::string_view what, std::string* out, std::string* error);

// Notes `path` as an input of this run, so that no output of the run replaces it. ReadInput notes
// what it reads; a subcommand that reads a file in another way notes it itself.
void NoteInput(const std::string& path);

// The system's text for an error number ("file too large", "no space left on device").
std::string Reason(int error_number);
// Why `file`, which a reader could not use, fails: the system's reason when its first bytes cannot
// be read, else `otherwise` (the content is at fault).
std::string WhyUnreadable(const std::string& file, const std::string& otherwise);

// An output file written through the one atomic writer (plat::AtomicFileWriter): under a unique
// temporary name in its folder, renamed over `path` only by Commit. The old file (when there is
// one) stays as it was until then; a writer dropped without Commit, or a Commit that fails, leaves
// no temporary behind. A target that exists and is not a regular file (a folder, FIFO, device or
// socket, or a link to one), and a target that is the same file as an input of the run (by device
// and inode, whatever the names), are refused, at Begin and again just before the rename; a
// symbolic link to a regular file is written through.
class OutputFile {
 public:
  bool Begin(const std::string& path, std::string* error);
  bool Write(std::string_view bytes, std::string* error);
  // Closes the complete temporary ahead of Commit (for a command that writes many files whole
  // before replacing any).
  bool Finish(std::string* error);
  bool Commit(std::string* error);

  // The file Commit replaces and the temporary it renames over it (host paths).
  const char* target() const { return writer_.target(); }
  const char* temporary() const { return writer_.temporary(); }

 private:
  // The message for the writer's failed step: the refusal, or the system's reason.
  std::string Failure() const;

  plat::AtomicFileWriter writer_;
  std::string path_;
  std::string shown_;  // the path as messages show it
};

// The record a many-file commit keeps in its folder until it has replaced every file (OutputSet).
inline constexpr char kCommitRecord[] = ".morvane-tool-commit";
// The file a run locks to have a folder to itself for a many-file commit (FolderLock); it is there
// only while a run holds it, or after a run that was killed, and is no content of the folder.
inline constexpr char kFolderLock[] = ".morvane-tool.lock";

// A run's hold on a folder it writes many files in, from before it looks at what another run left
// there until its commit is done: two runs on one folder (assembling different acts) would
// otherwise finish, rename or clear each other's temporaries and overwrite each other's record.
// An exclusive lock on kFolderLock, opened for writing as a lock on a network file system needs;
// the kernel frees it when the process ends.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the folder (which must exist), waiting as long as another run holds it; `waiting` is
  // told first, with the other run named ("process N") when the system says which it is. False
  // when the folder cannot be locked (`error` tells why): nothing then keeps another run out.
  bool Take(const std::string& folder, const std::function<void(const std::string&)>& waiting, std::string* error);
  // Removes the lock file and lets go.
  void Release();

 private:
  int fd_ = -1;
  std::string path_;
};

// Many files of one folder, each written whole under its temporary name before any replaces its
// old version, and then replaced together. Before the first rename the list of temporaries and
// targets goes (through the one writer) into the folder's commit record, which stays until a
// commit has replaced every file: the next OutputSet opened on that folder finishes the renames of
// a run killed half-way, and a commit that fails part-way keeps it, so a folder that holds old and
// new files mixed always has its record (fpk pack refuses such a folder) until a commit succeeds.
// A run writes one part of the folder's files (the acts it assembles): the record's entries of the
// other parts stay in it, so a part left mixed keeps the folder recorded until that part's commit
// succeeds.
class OutputSet {
 public:
  // `command` names the subcommand in what the set says while it waits for another run.
  explicit OutputSet(std::string_view command) : command_(command) {}

  // Makes the folder, takes it for this run (FolderLock, waiting for another run that has it until
  // that one's commit is done), finishes a commit that a run left unfinished there (told in `notes`) and
  // removes the stale temporaries of the record and of the names of this run's part: those `ours`
  // and `part` both accept. `ours` accepts exactly the names the command writes: a record is only
  // trusted when each of its entries is one of them with the writer's temporary name for it, no
  // name comes twice and it is not larger than any commit writes; otherwise it is refused whole
  // before any rename. `part` accepts the names of every file this run replaces, and no name of
  // another part. False, with the record named and what was changed in `error`, when an unfinished
  // commit cannot be finished.
  bool Open(const std::string& folder, bool (*ours)(std::string_view name),
            const std::function<bool(std::string_view name)>& part, std::vector<std::string>* notes,
            std::string* error);
  // Writes the file `name` of the folder whole, under its temporary name. A symbolic link at the
  // name is refused: nothing is written through one in the folder; so is a name not of the part.
  bool Add(const std::string& name, std::string_view bytes, std::string* error);

  struct Outcome {
    size_t replaced = 0;  // files renamed over their targets
    size_t total = 0;
    std::string error;  // empty when every file was replaced
    // The files of other parts that an earlier commit recorded and left possibly mixed: the record
    // stays for them, whatever this commit does.
    std::vector<std::string> still_mixed;
  };
  // Replaces the files, then lets go of the folder.
  Outcome Commit();

 private:
  Outcome Replace();

  std::string command_;
  FolderLock lock_;
  std::string folder_;
  std::function<bool(std::string_view)> part_;
  std::vector<std::pair<std::string, std::string>> carried_;  // the other parts' recorded entries
  std::vector<std::unique_ptr<OutputFile>> files_;
};

// Begin, Write and Commit of a whole output at once.
bool WriteOutput(const std::string& path, std::string_view bytes, std::string* error);

// Writes to standard output; false with the reason in `error` when not all of it was written.
bool WriteStandardOutput(std::string_view bytes, std::string* error);
// Flushes standard output; false when anything written to it was lost (full, closed, or past the
// file-size limit), with the reason in `error`.
bool FlushStandardOutput(std::string* error = nullptr);

// Text for a terminal: control characters (C0, DEL and C1) become \xHH or \u00HH, so a name or
// title can never move the cursor, clear the screen or forge a line of its own.
std::string Printable(std::string_view utf8);

// Host names are UTF-8; archive member names and engine paths are Shift-JIS. False when the name
// has characters Shift-JIS cannot hold.
bool ToShiftJis(std::string_view utf8, std::string* out);
// Shift-JIS to UTF-8; bytes that are not Shift-JIS are replaced.
std::string FromShiftJis(std::string_view sjis);

}  // namespace tool
