#include "tools/tool_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "platform/system/atomic_file.h"
#include "platform/system/codepage.h"
#include "platform/system/write_failure.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

void Print(std::string_view command, const std::string& message) {
  std::fprintf(stderr, "morvane-tool %.*s: %s\n", static_cast<int>(command.size()), command.data(), message.c_str());
}

// What this run has read; outputs never replace them.
std::vector<std::string>& Inputs() {
  static std::vector<std::string> inputs;
  return inputs;
}

// The message for a target the writer refused.
std::string Refused(plat::WriteRefusal why, const std::string& file, const std::string& shown) {
  switch (why) {
    case plat::WriteRefusal::kFolder:
      return "cannot write " + shown + ": it is a folder";
    case plat::WriteRefusal::kNotRegular:
      return "cannot write " + shown + ": it is not a regular file (a FIFO, device or socket)";
    case plat::WriteRefusal::kInput: {
      std::error_code ec;
      for (const std::string& input : Inputs()) {
        if (fs::equivalent(file, input, ec)) {
          return "cannot write " + shown + ": it is the input " + Printable(input) + ", which writing would destroy";
        }
      }
      return "cannot write " + shown + ": it is an input of this run, which writing would destroy";
    }
    case plat::WriteRefusal::kTooLong:
      return "cannot write " + shown + ": the name is too long";
    case plat::WriteRefusal::kTooLarge:
    case plat::WriteRefusal::kNone:
      break;
  }
  return "cannot write " + shown;
}

// The commit record: a header line, then "TEMPORARY<tab>TARGET" a line, both names in the folder.
constexpr char kRecordHeader[] = "morvane-tool commit 1";
// A sane bound on reading a record: far above a record of ten thousand files (45 bytes a scenario
// file). A commit whose record would pass it is refused before anything is replaced, so every
// record the tool writes can be read back.
constexpr uint64_t kMaxRecord = 16u << 20;

std::string FileName(const char* path) {
  return fs::path(path).filename().string();
}

bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name != kCommitRecord;
}

bool IsRecordName(std::string_view name) {
  return name == kCommitRecord;
}

// Renames what the commit recorded in `record` had not renamed when its run ended: every temporary
// still there goes over its target (each was complete and on the disk before the record was
// written); an entry whose temporary is gone was renamed already, or its rename failed and the
// temporary was dropped. The whole record is checked before the first rename, and refused whole,
// changing nothing, unless it is one a commit of this command wrote: every target one of the
// command's own files (`ours`), every temporary the writer's exact name for its target, no target
// twice, and the files of each entry regular ones. `renamed` counts the renames made here. The
// record itself stays: only a commit that succeeds removes it. `recorded` gets the record's entries
// (temporary and target names) when it is trusted.
bool FinishRecordedCommit(const fs::path& folder, const std::string& record, bool (*ours)(std::string_view),
                          size_t* renamed, std::vector<std::pair<std::string, std::string>>* recorded,
                          std::string* error) {
  struct stat st;
  if (::lstat(record.c_str(), &st) != 0) return true;
  size_t listed = 0;
  auto refuse = [&](const std::string& why) {
    *error = Printable(record) +
             " records a replacement of files that a run left unfinished, and it cannot be finished: " + why + "; " +
             (*renamed == 0 ? std::string("nothing in the folder is changed (it may hold old and new files mixed)")
                            : "this run renamed " + std::to_string(*renamed) + " of its " + std::to_string(listed) +
                                  " files over their old versions before that, and the folder holds old and new "
                                  "files mixed");
    return false;
  };
  if (!S_ISREG(st.st_mode)) return refuse("the record is not a regular file");
  std::string text;
  switch (plat::ReadHostFile(record, kMaxRecord, &text)) {
    case plat::HostRead::kOk:
      break;
    case plat::HostRead::kTooLarge:
      return refuse("the record is larger than any commit writes (at most " + std::to_string(kMaxRecord) + " bytes)");
    default:
      return refuse("the record cannot be read");
  }
  if (text.compare(0, sizeof kRecordHeader, std::string(kRecordHeader) + "\n") != 0) {
    return refuse("the record is damaged");
  }
  std::vector<std::pair<std::string, std::string>> entries;
  std::set<std::string> targets;
  for (size_t at = sizeof kRecordHeader; at < text.size();) {
    const size_t end = text.find('\n', at);
    const size_t tab = text.find('\t', at);
    if (end == std::string::npos || tab == std::string::npos || tab > end) return refuse("the record is damaged");
    std::string temporary = text.substr(at, tab - at), target = text.substr(tab + 1, end - tab - 1);
    const std::string entry = "its entry " + std::to_string(entries.size() + 1) + " (" + Printable(temporary) + " to " +
                              Printable(target) + ")";
    if (!PlainName(target) || !ours(target)) return refuse(entry + " names a file the command does not write");
    if (!plat::IsWriterTemporaryOf(temporary, target)) {
      return refuse(entry + " names a file that is not the temporary of its target");
    }
    if (!targets.insert(target).second) return refuse(entry + " names a target that an earlier entry names");
    entries.emplace_back(std::move(temporary), std::move(target));
    at = end + 1;
  }
  listed = entries.size();
  std::vector<std::pair<std::string, std::string>> renames;
  for (const auto& [temporary_name, target_name] : entries) {
    const std::string temporary = (folder / temporary_name).string(), target = (folder / target_name).string();
    if (::lstat(temporary.c_str(), &st) != 0) continue;  // renamed, or dropped when its rename failed
    if (!S_ISREG(st.st_mode)) return refuse(Printable(temporary) + " is not a regular file");
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return refuse(Printable(target) + " is not a regular file");
    }
    renames.emplace_back(temporary, target);
  }
  for (const auto& [temporary, target] : renames) {
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      return refuse("cannot rename " + Printable(temporary) + ": " + Reason(errno));
    }
    ++*renamed;
  }
  if (*renamed > 0) plat::FlushFolderOf(record.c_str());
  *recorded = std::move(entries);
  return true;
}

std::string RecordText(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string record = std::string(kRecordHeader) + "\n";
  for (const auto& [temporary, target] : entries) record += temporary + '\t' + target + '\n';
  return record;
}

}  // namespace

int Fail(std::string_view command, const std::string& message) {
  Print(command, message);
  return kExitFailure;
}

int UsageError(std::string_view command, const std::string& message) {
  Print(command, message);
  return kExitUsage;
}

void Report(std::string_view command, const std::string& message) {
  Print(command, message);
}

int Help(std::string_view command, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stdout);
  std::string error;
  if (FlushStandardOutput(&error)) return kExitOk;
  return Fail(command, error);
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--help") return true;
  }
  return false;
}

void NoteInput(const std::string& path) {
  Inputs().push_back(path);
  plat::NoteInputFile(path.c_str());
}

std::string Reason(int error_number) {
  return plat::ErrorText(error_number);
}

std::string WhyUnreadable(const std::string& file, const std::string& otherwise) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  char byte;
  ssize_t n;
  do {
    n = ::read(fd, &byte, 1);
  } while (n < 0 && errno == EINTR);
  const int error_number = n < 0 ? errno : 0;
  ::close(fd);
  return error_number != 0 ? Reason(error_number) : otherwise;
}

bool ReadInput(const std::string& file, uint64_t max_size, std::string_view what, std::string* out,
               std::string* error) {
  const std::string path = Printable(file);
  uint64_t size = 0;
  int error_number = 0;
  switch (plat::ReadHostFile(file, max_size, out, &size, &error_number)) {
    case plat::HostRead::kOk:
      NoteInput(file);
      return true;
    case plat::HostRead::kMissing:
      *error = "cannot read " + path + ": no such file";
      return false;
    case plat::HostRead::kFolder:
      *error = path + " is a folder, not a file";
      return false;
    case plat::HostRead::kNotRegular:
      *error = path + " is not a regular file (a FIFO, device or socket)";
      return false;
    case plat::HostRead::kTooLarge:
      *error = path + " is too large for " + std::string(what) + " (" +
               (size > max_size ? std::to_string(size) + " bytes; " : std::string()) + "at most " +
               std::to_string(max_size) + " bytes)";
      return false;
    case plat::HostRead::kFailed:
      break;
  }
  *error = "cannot read " + path + (error_number != 0 ? ": " + Reason(error_number) : std::string());
  return false;
}

bool OutputFile::Begin(const std::string& file, std::string* error) {
  path_ = file;
  shown_ = Printable(file);
  if (writer_.Begin(file.c_str(), /*refuse_inputs=*/true)) return true;
  if (writer_.refusal() != plat::WriteRefusal::kNone) {
    *error = Refused(writer_.refusal(), file, shown_);
  } else {
    *error = "cannot write " + shown_ + ": cannot make a file in its folder" +
             (writer_.failure() != 0 ? " (" + Reason(writer_.failure()) + ")" : std::string());
  }
  return false;
}

bool OutputFile::Write(std::string_view bytes, std::string* error) {
  if (writer_.Write(bytes.data(), bytes.size())) return true;
  *error = Failure();
  return false;
}

bool OutputFile::Finish(std::string* error) {
  if (writer_.Finish()) return true;
  *error = Failure();
  return false;
}

bool OutputFile::Commit(std::string* error) {
  if (writer_.Commit()) return true;
  *error = Failure();
  return false;
}

std::string OutputFile::Failure() const {
  if (writer_.refusal() != plat::WriteRefusal::kNone) return Refused(writer_.refusal(), path_, shown_);
  return "cannot write " + shown_ +
         (writer_.failure() != 0 ? ": " + Reason(writer_.failure()) : std::string(" (disk full?)")) +
         "; it is left as it was";
}

namespace {

// The process that holds the lock on the open file `fd`, from the kernel's list of locks; 0 when
// it does not say (another system, a lock taken over the network).
long LockHolder(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return 0;
  std::FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return 0;
  long holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's line has "->" after the number.
    char kind[16], mode[16], access[16];
    long pid = 0;
    unsigned major_number = 0, minor_number = 0;
    unsigned long long inode = 0;
    if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid, &major_number, &minor_number,
                    &inode) == 7 &&
        major_number == major(st.st_dev) && minor_number == minor(st.st_dev) && inode == st.st_ino) {
      holder = pid;
    }
  }
  std::fclose(locks);
  return holder;
}

}  // namespace

FolderLock::~FolderLock() {
  Release();
}

bool FolderLock::Take(const std::string& folder, const std::function<void(const std::string&)>& waiting,
                      std::string* error) {
  Release();
  const std::string path = (fs::path(folder) / kFolderLock).string();
  for (;;) {
    // Open for writing: where locks go over the network, an exclusive one needs it. Never through
    // a link, and not waiting on a FIFO someone put there.
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags);
    // Another user's lock serves for reading where locks need no writing (on a local disk).
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), (kFlags & ~O_RDWR) | O_RDONLY);
    // A lock this run made and cannot take is not left behind.
    bool made = false;
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
      if (fd < 0 && errno == EEXIST) continue;  // another run made it just now
      made = fd >= 0;
    }
    if (fd < 0) {
      *error = "cannot lock " + Printable(path) + ": " + Reason(errno);
      return false;
    }
    const auto give_up = [&](const std::string& why) {
      if (made) ::unlink(path.c_str());
      ::close(fd);
      *error = "cannot lock " + Printable(path) + ": " + why;
      return false;
    };
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      return give_up("it is not a regular file (a FIFO, device or socket)");
    }
    int locked = ::flock(fd, LOCK_EX | LOCK_NB);
    if (locked != 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
      const long holder = LockHolder(fd);
      waiting("waiting for " + (holder > 0 ? "process " + std::to_string(holder) : std::string("another run")) +
              ", which is writing in " + Printable(folder));
      do {
        locked = ::flock(fd, LOCK_EX);
      } while (locked != 0 && errno == EINTR);
    }
    if (locked != 0) return give_up(Reason(errno));
    // The run before removed the file it held as it let go: this lock is then on a file no one
    // else finds, and the name is taken again.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      fd_ = fd;
      path_ = path;
      return true;
    }
    ::close(fd);
  }
}

void FolderLock::Release() {
  if (fd_ < 0) return;
  // Removed while still held, so that no run takes a lock on a file that is gone.
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

bool OutputSet::Open(const std::string& folder, bool (*ours)(std::string_view name),
                     const std::function<bool(std::string_view name)>& part, std::vector<std::string>* notes,
                     std::string* error) {
  folder_ = folder;
  files_.clear();
  carried_.clear();
  part_ = part;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    *error = "cannot make folder " + Printable(folder) + "; nothing is written";
    return false;
  }
  // What another run left is looked at only once no other run is at work in the folder.
  std::string unlocked;
  const auto say_waiting = [this](const std::string& message) { Report(command_, message); };
  if (!lock_.Take(folder, say_waiting, &unlocked)) {
    notes->push_back(unlocked + "; this run does not wait for another one writing in " + Printable(folder));
  }
  size_t renamed = 0;
  std::vector<std::pair<std::string, std::string>> recorded;
  if (!FinishRecordedCommit(folder, (fs::path(folder) / kCommitRecord).string(), ours, &renamed, &recorded, error)) {
    return false;
  }
  // The files of the other parts an earlier commit recorded may be mixed still: they stay recorded.
  for (auto& entry : recorded) {
    if (!part(entry.second)) carried_.push_back(std::move(entry));
  }
  if (renamed > 0) {
    notes->push_back("finished replacing the files of " + Printable(folder) +
                     " that a killed run left half-replaced (" + std::to_string(renamed) + " more renamed)");
  }
  // Only this run's part: another run may be writing the other parts' temporaries right now.
  const size_t removed =
      plat::RemoveStaleTemporaries(folder.c_str(), [&](std::string_view name) { return ours(name) && part(name); }) +
      plat::RemoveStaleTemporaries(folder.c_str(), IsRecordName);
  if (removed > 0) {
    notes->push_back("removed " + std::to_string(removed) + " temporary files that a killed run left in " +
                     Printable(folder));
  }
  return true;
}

bool OutputSet::Add(const std::string& name, std::string_view bytes, std::string* error) {
  const std::string path = (fs::path(folder_) / name).string();
  if (!part_ || !part_(name)) {
    *error = "cannot write " + Printable(path) + ": it is not of the files this run replaces";
    return false;
  }
  const std::string link_refused =
      "cannot write " + Printable(path) + ": it is a symbolic link, and nothing is written through one in the folder";
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    *error = link_refused;
    return false;
  }
  auto out = std::make_unique<OutputFile>();
  if (!out->Begin(path, error)) return false;
  // A link that took the name since the check above would put the file outside the folder.
  if (path != out->target()) {
    *error = link_refused;
    return false;
  }
  if (!out->Write(bytes, error) || !out->Finish(error)) return false;
  files_.push_back(std::move(out));
  return true;
}

OutputSet::Outcome OutputSet::Commit() {
  Outcome outcome = Replace();
  lock_.Release();
  return outcome;
}

OutputSet::Outcome OutputSet::Replace() {
  Outcome outcome;
  outcome.total = files_.size();
  std::vector<std::pair<std::string, std::string>> entries = carried_;
  for (const auto& f : files_) entries.emplace_back(FileName(f->temporary()), FileName(f->target()));
  const std::string record = RecordText(entries);
  for (const auto& entry : carried_) outcome.still_mixed.push_back(entry.second);
  const std::string record_path = (fs::path(folder_) / kCommitRecord).string();
  if (record.size() > kMaxRecord) {
    outcome.error = "cannot replace " + std::to_string(files_.size()) + " files together: their record " +
                    Printable(record_path) + " would be larger than " + std::to_string(kMaxRecord) + " bytes";
    return outcome;
  }
  // Replaces the record of a run that was killed or failed, whose renames Open finished.
  if (!WriteOutput(record_path, record, &outcome.error)) return outcome;
  // A file that fails is told; the others still go, so as few old files as can be stay behind.
  for (auto& f : files_) {
    std::string error;
    if (f->Commit(&error)) {
      ++outcome.replaced;
    } else if (outcome.error.empty()) {
      outcome.error = error;
    }
  }
  files_.clear();
  // A file left old keeps the record, so the folder is known to be mixed (fpk pack refuses it)
  // until an assemble of its part succeeds; the other parts' entries stay until theirs does.
  if (outcome.replaced != outcome.total) return outcome;
  if (carried_.empty()) {
    if (::unlink(record_path.c_str()) == 0) plat::FlushFolderOf(record_path.c_str());
  } else {
    std::string error;  // when it fails, the record still names the files still mixed (and more)
    WriteOutput(record_path, RecordText(carried_), &error);
  }
  return outcome;
}

bool WriteOutput(const std::string& path, std::string_view bytes, std::string* error) {
  OutputFile out;
  return out.Begin(path, error) && out.Write(bytes, error) && out.Commit(error);
}

bool WriteStandardOutput(std::string_view bytes, std::string* error) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return true;
  *error = "cannot write to standard output" + (errno != 0 ? ": " + Reason(errno) : std::string());
  return false;
}

bool FlushStandardOutput(std::string* error) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int failure = errno;
  if (flushed && std::ferror(stdout) == 0) return true;
  if (error != nullptr) {
    *error = "cannot write to standard output" + (!flushed && failure != 0 ? ": " + Reason(failure) : std::string());
  }
  return false;
}

std::string Printable(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      const auto d = static_cast<unsigned char>(utf8[++i]);
      out += "\\u00";
      out += kHex[d >> 4];
      out += kHex[d & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool ToShiftJis(std::string_view utf8, std::string* out) {
  out->clear();
  return utf8.empty() || plat::Utf8ToCp932(utf8, out);
}

std::string FromShiftJis(std::string_view sjis) {
  return plat::Cp932ToUtf8Replacing(sjis);
}

}  // namespace tool
