#include "tools/tool_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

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
  return plat::Cp932ToUtf8Lenient(sjis);
}

}  // namespace tool
