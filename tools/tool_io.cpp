#include "tools/tool_io.h"

#include <cstdio>
#include <filesystem>

#include "platform/system/codepage.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

void Print(std::string_view command, const std::string& message) {
  std::fprintf(stderr, "morvane-tool %.*s: %s\n", static_cast<int>(command.size()), command.data(), message.c_str());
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

bool ReadInput(const std::string& file, uint64_t max_size, std::string_view what, std::string* out,
               std::string* error) {
  const std::string path = Printable(file);
  uint64_t size = 0;
  switch (plat::ReadHostFile(file, max_size, out, &size)) {
    case plat::HostRead::kOk:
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
  *error = "cannot read " + path;
  return false;
}

bool OutputFile::Begin(const std::string& file, std::string* error) {
  const std::string path = Printable(file);
  shown_ = path;
  std::error_code ec;
  fs::path target = file;
  const fs::file_status status = fs::status(target, ec);
  if (fs::exists(status)) {
    if (fs::is_directory(status)) {
      *error = "cannot write " + path + ": it is a folder";
      return false;
    }
    if (!fs::is_regular_file(status)) {
      *error = "cannot write " + path + ": it is not a regular file (a FIFO, device or socket)";
      return false;
    }
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
      target = fs::canonical(target, ec);
      if (ec) {
        *error = "cannot write " + path + ": " + ec.message();
        return false;
      }
    }
  }
  if (!writer_.Begin(target.string())) {
    *error = "cannot write " + path + ": cannot make a file in its folder";
    return false;
  }
  return true;
}

bool OutputFile::Write(std::string_view bytes, std::string* error) {
  if (writer_.Write(bytes.data(), bytes.size())) return true;
  writer_.Abandon();
  *error = "cannot write " + shown_ + " (disk full?); it is left as it was";
  return false;
}

bool OutputFile::Commit(std::string* error) {
  if (writer_.Commit()) return true;
  *error = "cannot write " + shown_ + " (disk full?); it is left as it was";
  return false;
}

bool WriteOutput(const std::string& path, std::string_view bytes, std::string* error) {
  OutputFile out;
  return out.Begin(path, error) && out.Write(bytes, error) && out.Commit(error);
}

bool FlushStandardOutput() {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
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
