/*
 * Helpers for the player's files in a folder. A folder turn makes a writer wait its turn in that
 * folder, and whole files are written through the platform's atomic writer (Begin, Write, then
 * Commit). Small files are read whole, up to a size limit, into a string. Failures become
 * Shift-JIS reason texts for a box. A dangling link is named first, then the system error, then
 * the kind of thing found at the path; FailureBoxText then puts the message, the shown path and
 * the reason together.
 */
#include "engine/data/safe_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/error_reasons.h"
#include "engine/data/save_texts.h"
#include "platform/system/codepage.h"
#include "platform/system/file.h"

namespace save_files {

namespace {
// Atomic, so a test may change the wait while other threads take turns.
std::atomic<int> g_turn_wait_ms{kTurnWaitMs};
}  // namespace

bool FolderTurn::Take(const std::string& folder, std::string* reason) {
  const std::string host = plat::MapPath(folder.empty() ? "." : folder.c_str());
  // An empty folder means the current one; every result except busy lets the caller go on.
  if (turn_.Take(host.c_str(), g_turn_wait_ms.load()) != plat::FolderTurn::Result::kBusy) return true;
  if (reason != nullptr) *reason = save_texts::kReasonFolderBusy;
  return false;
}

void SetTurnWaitForTest(int milliseconds) {
  // A negative wait restores the default.
  g_turn_wait_ms.store(milliseconds < 0 ? kTurnWaitMs : milliseconds);
}

// Examples: ("save", "a.dat") gives "save\a.dat", ("save/", "a.dat") gives "save/a.dat", and an
// empty folder gives "a.dat".
std::string JoinPath(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  if (folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

bool ReplaceFile(const std::string& folder, const std::string& from, const std::string& to) {
  if (!plat::MoveFile(from.c_str(), to.c_str())) return false;
  // The folder is flushed after the move so that the rename itself reaches the disk; a failed
  // flush answers false although the file has already moved.
  return plat::FlushFolder(folder.empty() ? "." : folder.c_str());
}

bool BeginSafeWrite(plat::AtomicFileWriter* writer, const std::string& path, const void* data, size_t size) {
  // Write runs only after Begin succeeds.
  return writer->Begin(plat::MapPath(path.c_str()).c_str()) && writer->Write(data, size);
}

bool WriteFileSafely(const std::string& folder, const char* name, const void* data, size_t size, std::string* reason) {
  plat::AtomicFileWriter writer;
  const std::string path = JoinPath(folder, name);
  if (BeginSafeWrite(&writer, path, data, size) && writer.Commit()) return true;
  if (reason != nullptr) *reason = WriterFailureReason(writer, path);
  return false;
}

ReadResult ReadSmallFile(const std::string& path, size_t max_size, std::string* out, int* error_number) {
  out->clear();
  plat::File file;
  // Zeroed so that success and the size failures report no error number.
  if (error_number != nullptr) *error_number = 0;
  if (!file.Open(path.c_str(), plat::OpenMode::kOpenExisting, false)) {
    if (error_number != nullptr) *error_number = file.error();
    // Only a plain file is the player's data that could not be read; anything else in its place
    // (a FIFO, a device) counts as no file.
    return plat::IsRegularFile(path.c_str()) ? ReadResult::kCannotOpen : ReadResult::kMissing;
  }
  const int64_t size = file.Size();
  // A negative size fails without an error number.
  if (size < 0) return ReadResult::kReadFailed;
  if (static_cast<uint64_t>(size) > max_size) {
    plat::NoteReadFault(plat::MapPath(path.c_str()), plat::HostReadReason(plat::HostRead::kTooLarge, max_size));
    // The string stays empty; the fault is noted with the limit, e.g. a 2000-byte file against
    // max_size 1024.
    return ReadResult::kTooLarge;
  }
  out->resize(static_cast<size_t>(size));
  if (file.Read(out->data(), size) != size) {
    if (error_number != nullptr) *error_number = file.error();
    // A short read leaves nothing half-filled behind.
    out->clear();
    return ReadResult::kReadFailed;
  }
  return ReadResult::kOk;
}

bool IsLinkToNothing(const std::string& path, std::string* reason) {
  const std::string host = plat::MapPath(path.c_str());
  struct stat st;
  // lstat looks at the link itself; anything that is not a link answers false.
  if (::lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  // stat follows the link; success means the target is reachable.
  if (::stat(host.c_str(), &st) == 0) return false;
  // Saved at once, before readlink or the conversion can change errno.
  const int error_number = errno;
  if (reason == nullptr) return true;
  char target[4096];
  // readlink writes no terminating NUL, so only n bytes are used; a failure gives an empty name.
  const ssize_t n = ::readlink(host.c_str(), target, sizeof target - 1);
  std::string link(target, n > 0 ? static_cast<size_t>(n) : 0);
  // Shown as the system names it where Shift-JIS cannot hold it.
  std::string shown;
  if (!plat::Utf8ToCp932(link, &shown)) shown = link;
  // ELOOP picks the loop text; ENOENT and ENOTDIR pick the nothing text; any other error picks the
  // unreachable text.
  const char* form = error_number == ELOOP                               ? save_texts::kReasonLinkLoop
                     : error_number == ENOENT || error_number == ENOTDIR ? save_texts::kReasonLinkToNothing
                                                                         : save_texts::kReasonLinkUnreachable;
  const std::string why = reason_texts::ErrorReason(error_number);
  // Sized from the lengths of the form and both parts; the resize then keeps only what snprintf
  // reports.
  std::string text(std::strlen(form) + shown.size() + why.size() + 1, '\0');
  const int length = std::snprintf(text.data(), text.size(), form, shown.c_str(), why.c_str());
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  *reason = std::move(text);
  return true;
}

std::string FailureReason(const std::string& path, int error_number) {
  // A dangling link's reason wins even over a given error number.
  if (std::string link; IsLinkToNothing(path, &link)) return link;
  if (error_number != 0) return reason_texts::ErrorReason(error_number);
  struct stat st;
  // With no error number, the kind of thing at the path decides.
  if (::stat(plat::MapPath(path.c_str()).c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return save_texts::kReasonFolder;
    if (!S_ISREG(st.st_mode)) return save_texts::kReasonNotRegular;
  }
  // Also reached when stat fails or a regular file is there.
  return save_texts::kReasonUnknown;
}

std::string WriterFailureReason(const plat::AtomicFileWriter& writer, const std::string& path) {
  // The writer's own refusals map straight to texts; anything else is judged from its error number
  // and the path.
  switch (writer.refusal()) {
    case plat::WriteRefusal::kFolder:
      return save_texts::kReasonFolder;
    case plat::WriteRefusal::kNotRegular:
      return save_texts::kReasonNotRegular;
    default:
      return FailureReason(path, writer.failure());
  }
}

std::string FailureBoxText(const char* message, const std::string& path, const std::string& reason) {
  // Shown as the system names the file; a name with no Shift-JIS form is shown as the engine has it.
  std::string shown;
  if (!plat::Utf8ToCp932(plat::MapPath(path.c_str()), &shown)) shown = path;
  std::string text(std::strlen(save_texts::kFileFailureBox) + std::strlen(message) + shown.size() + reason.size(),
                   '\0');
  const int n =
      std::snprintf(text.data(), text.size(), save_texts::kFileFailureBox, message, shown.c_str(), reason.c_str());
  // Trims the buffer to the length snprintf reports.
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

}  // namespace save_files
