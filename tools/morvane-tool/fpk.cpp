// morvane-tool fpk: packs, lists, extracts and prints members of .fpk archives.
#include "base/fpk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "command.h"
#include "tools/fpk_writer.h"
#include "tools/tool_io.h"

namespace {

namespace fs = std::filesystem;

// The first usage line has no indent because callers put "usage: morvane-tool " in front of it.
constexpr const char kUsage[] =
    "fpk pack [--layout=trailer|compact] [--hashed|--plain] [--key=N] [--packing=auto|stored|zlc2|rle0]\n"
    "      [--packing-of=NAME=METHOD]... OUT.fpk FILE_OR_DIR...\n"
    "  fpk list ARCHIVE          one line per member: name, offset, packed size, unpacked size, packing\n"
    "  fpk extract ARCHIVE DIR   every member to DIR/name\n"
    "  fpk cat ARCHIVE MEMBER    the member's unpacked bytes to standard output";

constexpr char kName[] = "fpk";
// A member's unpacked size is a signed 32-bit count; the offsets of the whole archive are 32-bit.
constexpr uint64_t kMaxMemberSize = 0x7FFFFFFF;
// Caps the total of member bytes read for one archive.
constexpr uint64_t kMaxArchiveSize = 0xFFFFFFFF;

// Both wrappers report under the "fpk" name; their results are returned by the subcommands as the
// exit status.
int Fail(const std::string& message) {
  return tool::Fail(kName, message);
}
int Usage(const std::string& message) {
  return tool::UsageError(kName, message);
}

// Member names (Shift-JIS) and host paths (UTF-8) as a terminal may show them.
std::string ShownMember(const std::string& sjis) {
  return tool::Printable(tool::FromShiftJis(sjis));
}
std::string ShownPath(const fs::path& path) {
  return tool::Printable(path.string());
}

// Collects members from the command-line inputs in order, keeping a running total so that no read
// can carry the archive past its size limits. Pack then sets packings on members() and hands them
// to BuildArchive.
class MemberReader {
 public:
  // Adds a file as one member, or a folder's files (recursively, names joined with '\').
  bool Add(const fs::path& input, std::string* error) {
    std::error_code ec;
    // Anything that is not a folder, including a path that does not exist, is read as one file
    // named by its last component.
    if (!fs::is_directory(input, ec)) return AddFile(input, input.filename().string(), error);
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(input, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      // Only entries that are regular files, or links leading to one, become members.
      if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (ec) {
      *error = "cannot read folder " + ShownPath(input) + ": " + ec.message();
      return false;
    }
    if (files.empty()) {
      *error = "folder " + ShownPath(input) + " holds no files";
      return false;
    }
    // Sorting makes the member order, and so the archive, independent of the order the file system
    // lists entries in.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string relative;
      // Builds the path below the folder joined with backslashes: in/BG/a.bmp, added as folder
      // "in", becomes BG\a.bmp.
      for (const fs::path& part : fs::relative(file, input)) {
        if (!relative.empty()) relative += '\\';
        relative += part.string();
      }
      if (!AddFile(file, relative, error)) return false;
    }
    return true;
  }

  // Mutable so that Pack can set each member's packing before building.
  std::vector<fpk::MemberInput>& members() { return members_; }

 private:
  bool AddFile(const fs::path& file, const std::string& host_name, std::string* error) {
    // Nor is the lock of a run writing in the folder (or one killed there): it holds nothing.
    if (file.filename() == tool::kFolderLock) return true;
    // A writer's temporary is never content: the file it was to replace stays whole beside it.
    if (plat::IsWriterTemporary(file.filename().string())) {
      tool::Report(kName, "passed over " + ShownPath(file) + ": the temporary file of a write that was cut short");
      return true;
    }
    // The folder's files may be half old and half new until the command that left the record runs
    // again; a file named on its own (out/* leaves the hidden record out) is checked as well.
    const fs::path record = file.parent_path() / tool::kCommitRecord;
    std::error_code ec;
    // symlink_status also finds a record that is a dangling link.
    if (fs::exists(fs::symlink_status(record, ec))) {
      *error = ShownPath(file.parent_path().empty() ? "." : file.parent_path()) +
               " holds files whose replacement a run that was killed or failed left unfinished (recorded in " +
               ShownPath(record) +
               "); run the same command (such as script assemble -o) again to finish it; nothing is packed";
      return false;
    }
    fpk::MemberInput m;
    if (!tool::ToShiftJis(host_name, &m.name)) {
      *error = "member name " + tool::Printable(host_name) + " (from " + ShownPath(file) +
               ") has characters that Shift-JIS cannot hold";
      return false;
    }
    // Both limits are checked before the file is read.
    const uint64_t room = std::min(kMaxMemberSize, kMaxArchiveSize - std::min(kMaxArchiveSize, total_));
    // room is the most ReadInput may take; for example, with 4294967290 bytes already read it is
    // 5.
    if (!tool::ReadInput(file.string(), room, "an archive member", &m.data, error)) return false;
    // total_ counts raw member bytes only. BuildArchive checks the full size again, including
    // headers, directory and padding.
    total_ += m.data.size();
    members_.push_back(std::move(m));
    return true;
  }

  std::vector<fpk::MemberInput> members_;
  uint64_t total_ = 0;
};

int Pack(const std::vector<std::string>& args) {
  fpk::WriteOptions options;
  fpk::Packing packing = fpk::Packing::kAuto;
  std::map<std::string, fpk::Packing> packing_of;
  std::vector<std::string> positional;
  bool options_done = false;
  // Options and operands may be mixed. "--" makes every later argument positional, and an empty
  // argument is positional too.
  for (const std::string& a : args) {
    auto value = [&](const char* prefix) -> const char* {
      size_t n = std::strlen(prefix);
      return a.compare(0, n, prefix) == 0 ? a.c_str() + n : nullptr;
    };
    if (options_done || a.empty() || a[0] != '-') {
      positional.push_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (a == "--hashed") {
      options.hashed = true;
    } else if (a == "--plain") {
      options.hashed = false;
    } else if (const char* v = value("--layout=")) {
      // "36" and "32", the entry sizes, are also accepted as layout names.
      if (std::strcmp(v, "trailer") == 0 || std::strcmp(v, "36") == 0) {
        options.layout = fpk::Layout::kTrailer;
      } else if (std::strcmp(v, "compact") == 0 || std::strcmp(v, "32") == 0) {
        options.layout = fpk::Layout::kCompact;
      } else {
        return Usage(std::string("unknown layout '") + v + "' (trailer or compact)");
      }
    } else if (const char* key_text = value("--key=")) {
      char* end = nullptr;
      // Base 0 reads 0x1F as hexadecimal and 017 as octal.
      unsigned long long key = std::strtoull(key_text, &end, 0);
      // Refuses an empty value, trailing text and anything over 32 bits.
      if (*key_text == 0 || *end != 0 || key > 0xFFFFFFFFull) return Usage(std::string("bad key '") + key_text + "'");
      options.key = static_cast<uint32_t>(key);
    } else if (const char* method = value("--packing=")) {
      auto p = fpk::ParsePacking(method);
      if (!p) return Usage(std::string("unknown packing '") + method + "' (auto, stored, zlc2 or rle0)");
      packing = *p;
    } else if (const char* assignment = value("--packing-of=")) {
      // The split is at the last '=', so a member name may contain '=': "A=B=zlc2" sets member
      // "A=B".
      const char* eq = std::strrchr(assignment, '=');
      auto p = eq ? fpk::ParsePacking(eq + 1) : std::nullopt;
      if (!p) return Usage(std::string("--packing-of needs NAME=METHOD, got '") + assignment + "'");
      std::string name;
      if (!tool::ToShiftJis(std::string(assignment, eq), &name)) {
        return Usage("--packing-of names " + tool::Printable(std::string(assignment, eq)) +
                     ", which Shift-JIS cannot hold");
      }
      // Keys are kept in Shift-JIS so they compare with member names; giving the same name twice
      // keeps the last method.
      packing_of[name] = *p;
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (positional.size() < 2) return Usage(std::string("usage: morvane-tool ") + kUsage);
  if (options.layout == fpk::Layout::kCompact && options.hashed) {
    // The compact layout has no hashes; asking for it without --plain means a plain directory.
    options.hashed = false;
  }

  const fs::path out_path = positional[0];
  std::error_code ec;
  for (size_t i = 1; i < positional.size(); ++i) {
    // Packing a file into itself would replace it with the archive.
    if (fs::exists(out_path, ec) && fs::equivalent(out_path, positional[i], ec)) {
      return Fail(ShownPath(out_path) + " is also an input; packing it would replace it with the archive");
    }
  }
  MemberReader reader;
  std::string error;
  for (size_t i = 1; i < positional.size(); ++i) {
    if (!reader.Add(positional[i], &error)) return Fail(error);
  }
  std::vector<fpk::MemberInput>& members = reader.members();
  // Each member starts from --packing and is overridden by every --packing-of name it equals under
  // the reader's comparison. When several match, the last in the map's byte order wins.
  for (fpk::MemberInput& m : members) {
    m.packing = packing;
    for (const auto& [name, p] : packing_of) {
      if (CFPK::NameEquals(name.c_str(), m.name.c_str())) m.packing = p;
    }
  }
  // A --packing-of that names no member is an error, so a misspelt name cannot silently leave the
  // default packing.
  for (const auto& entry : packing_of) {
    const std::string& name = entry.first;
    bool found = std::any_of(members.begin(), members.end(),
                             [&](const fpk::MemberInput& m) { return CFPK::NameEquals(name.c_str(), m.name.c_str()); });
    if (!found) return Fail("--packing-of names no member: " + ShownMember(name));
  }

  std::string archive;
  std::vector<fpk::MemberReport> report;
  // Builder messages may hold Shift-JIS member names, so they are converted for display.
  if (!fpk::BuildArchive(members, options, &archive, &report, &error)) return Fail(ShownMember(error));
  // Nothing is written unless the whole archive was built.
  if (!tool::WriteOutput(out_path.string(), archive, &error)) return Fail(error);
  return tool::kExitOk;
}

bool OpenArchive(CFPK* reader, const std::string& path, std::string* error) {
  // The reader takes engine paths; a FIFO or device is refused before it is opened.
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  std::string engine_path;
  if (!fs::exists(status)) {
    *error = "cannot read archive " + ShownPath(path) + ": no such file";
  } else if (!fs::is_regular_file(status)) {
    *error = "cannot read archive " + ShownPath(path) +
             (fs::is_directory(status) ? ": it is a folder" : ": it is not a regular file");
  } else if (!tool::ToShiftJis(path, &engine_path)) {
    *error = "cannot read archive " + ShownPath(path) + ": its path has characters that Shift-JIS cannot hold";
  } else if (!reader->Create(engine_path.c_str())) {
    *error = "cannot read archive " + ShownPath(path) + ": not an .fpk archive, or damaged";
  } else {
    tool::NoteInput(path);
    return true;
  }
  return false;
}

// The name of a directory entry; false when it has no terminator (a damaged entry).
bool EntryName(const FpkDirEntry& entry, std::string* name) {
  const void* end = std::memchr(entry.name, 0, sizeof entry.name);
  if (end == nullptr) return false;
  name->assign(entry.name, static_cast<const char*>(end) - entry.name);
  return true;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("usage: morvane-tool fpk list ARCHIVE");
  const std::string& archive = args[0];
  CFPK reader;
  std::string error;
  if (!OpenArchive(&reader, archive, &error)) return Fail(error);
  int status = tool::kExitOk;
  // Every entry is listed even after a failure; status keeps the failing result.
  for (int32_t i = 0; i < reader.GetMemberCount(); ++i) {
    const FpkDirEntry& e = reader.GetDirectory()[i];
    std::string name;
    if (!EntryName(e, &name)) {
      status = Fail(ShownPath(archive) + ": entry " + std::to_string(i) + " has a name without terminator");
      continue;
    }
    // Opening the member yields its unpacked size and packing, which the directory entry does not
    // hold.
    if (reader.Open(name.c_str())) {
      // Names for the reader's pack methods, in the order 0, 1, 2.
      static constexpr const char* kPacking[] = {"stored", "ZLC2", "RLE0"};
      std::printf("%s\t%u\t%u\t%d\t%s\n", ShownMember(name).c_str(), e.offset, e.size, reader.GetFileSize(),
                  kPacking[reader.GetPackMethod()]);
      reader.Close();
    } else {
      // A member that cannot be opened is still listed with its directory values.
      std::printf("%s\t%u\t%u\t-\tdamaged\n", ShownMember(name).c_str(), e.offset, e.size);
      status = Fail(ShownPath(archive) + ": member " + ShownMember(name) + " is damaged");
    }
  }
  return status;
}

// The result of CopyMember: copied whole, the member's data ended early, or the writer refused a
// piece.
enum class Copy { kDone, kDamaged, kUnwritable };

// Copies the open member to `write` piece by piece; a member that ends before its size is damaged.
template <typename Writer>
Copy CopyMember(CFPK* reader, Writer write) {
  // 64 KiB pieces keep memory use flat for large members.
  std::vector<char> buffer(1 << 16);
  int64_t left = reader->GetFileSize();
  while (left > 0) {
    int32_t n = reader->Read(buffer.data(), static_cast<int32_t>(std::min<int64_t>(left, buffer.size())));
    // A read of zero or fewer bytes before the size is reached means the member is short.
    if (n <= 0) return Copy::kDamaged;
    if (!write(std::string_view(buffer.data(), static_cast<size_t>(n)))) return Copy::kUnwritable;
    left -= n;
  }
  return Copy::kDone;
}

int Cat(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("usage: morvane-tool fpk cat ARCHIVE MEMBER");
  const std::string& archive = args[0];
  CFPK reader;
  std::string error, name;
  if (!OpenArchive(&reader, archive, &error)) return Fail(error);
  // A name Shift-JIS cannot hold and a member that does not open get the same message.
  if (!tool::ToShiftJis(args[1], &name) || !reader.Open(name.c_str())) {
    return Fail(ShownPath(archive) + ": no readable member " + tool::Printable(args[1]));
  }
  switch (CopyMember(&reader, [&](std::string_view piece) { return tool::WriteStandardOutput(piece, &error); })) {
    case Copy::kDone:
      return tool::kExitOk;
    case Copy::kDamaged:
      return Fail(ShownPath(archive) + ": member " + tool::Printable(args[1]) + " is damaged");
    case Copy::kUnwritable:
      break;
  }
  // Reached only for kUnwritable, where the failed standard-output write filled error.
  return Fail(error);
}

// DIR/name for a member name, or empty when the name could leave DIR (absolute, "..", empty parts).
fs::path SafeOutputPath(const fs::path& dir, const std::string& name) {
  std::string host = tool::FromShiftJis(name);
  fs::path out = dir;
  size_t start = 0;
  for (;;) {
    // Both separators split the name: "A\B/C" becomes dir/A/B/C.
    size_t end = host.find_first_of("\\/", start);
    std::string part = host.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Empty parts refuse leading, doubled and trailing separators; any ':' refuses drive forms
    // such as "C:x".
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos) return {};
    out /= part;
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// The first component of `path` below `dir` that already exists as a symbolic link; empty when
// none does. Writing through one would put the member outside the folder.
fs::path LinkOnTheWay(const fs::path& dir, const fs::path& path) {
  fs::path at = dir;
  std::error_code ec;
  // Every component is checked, the member's own file included, since a link there would also
  // redirect the write.
  for (const fs::path& part : path.lexically_relative(dir)) {
    at /= part;
    if (fs::is_symlink(fs::symlink_status(at, ec))) return at;
  }
  return {};
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("usage: morvane-tool fpk extract ARCHIVE DIR");
  const std::string& archive = args[0];
  const std::string where = ShownPath(archive) + ": ";
  CFPK reader;
  std::string error;
  if (!OpenArchive(&reader, archive, &error)) return Fail(error);
  fs::path dir = args[1];
  std::error_code ec;
  // The error is ignored here; is_directory below decides whether to go on.
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return Fail("cannot make folder " + ShownPath(dir));
  int status = tool::kExitOk;
  std::vector<std::string> done;
  for (int32_t i = 0; i < reader.GetMemberCount(); ++i) {
    std::string name;
    if (!EntryName(reader.GetDirectory()[i], &name)) {
      status = Fail(where + "entry " + std::to_string(i) + " has a name without terminator; skipped");
      continue;
    }
    const std::string shown = ShownMember(name);
    // Names equal under the reader's comparison would reach the same file on a case-insensitive
    // file system, so only the first is written.
    bool duplicate = std::any_of(done.begin(), done.end(),
                                 [&](const std::string& d) { return CFPK::NameEquals(d.c_str(), name.c_str()); });
    if (duplicate) {
      status = Fail(where + "member " + shown + " appears twice; only the first is extracted");
      continue;
    }
    // The name is recorded before the path checks, so even a skipped member makes later equal
    // names count as duplicates.
    done.push_back(name);
    fs::path path = SafeOutputPath(dir, name);
    if (path.empty()) {
      status = Fail(where + "member name " + shown + " would leave the folder; skipped");
      continue;
    }
    if (fs::path link = LinkOnTheWay(dir, path); !link.empty()) {
      status = Fail(where + "member " + shown + " would be written through the symbolic link " + ShownPath(link) +
                    "; skipped");
      continue;
    }
    // A file in DIR that is the archive itself would otherwise be overwritten while it is being
    // read.
    if (fs::exists(path, ec) && fs::equivalent(path, archive, ec)) {
      status =
          Fail(where + "member " + shown + " would replace the archive being read (" + ShownPath(path) + "); skipped");
      continue;
    }
    // The member is opened before any folder is made, so a damaged member leaves no empty folders
    // behind.
    if (!reader.Open(name.c_str())) {
      status = Fail(where + "member " + shown + " is damaged; skipped");
      continue;
    }
    fs::create_directories(path.parent_path(), ec);
    tool::OutputFile out;
    // Starts as unwritable so that a failed Begin is reported with its error.
    Copy copied = Copy::kUnwritable;
    if (out.Begin(path.string(), &error)) {
      copied = CopyMember(&reader, [&](std::string_view piece) { return out.Write(piece, &error); });
      // Commit is called only when the whole member was copied.
      if (copied == Copy::kDone && !out.Commit(&error)) copied = Copy::kUnwritable;
    }
    // Closed on every path so that the next member can be opened.
    reader.Close();
    if (copied == Copy::kDamaged) {
      status = Fail(where + "member " + shown + " is damaged; skipped");
    } else if (copied == Copy::kUnwritable) {
      status = Fail(where + "member " + shown + ": " + error);
    }
  }
  return status;
}

int Run(const std::vector<std::string>& args) {
  // Help requests are answered before any subcommand is looked at.
  if (tool::AsksForHelp(args)) return tool::Help(kName, std::string("usage: morvane-tool ") + kUsage);
  if (args.empty()) return Usage(std::string("usage: morvane-tool ") + kUsage);
  // The subcommand's own arguments, without its name.
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "pack") return Pack(rest);
  if (args[0] == "list") return List(rest);
  if (args[0] == "extract") return Extract(rest);
  if (args[0] == "cat") return Cat(rest);
  return Usage("unknown fpk command '" + tool::Printable(args[0]) + "'\nusage: morvane-tool " + kUsage);
}

// Constructing this static object registers the subcommand under the name "fpk".
const MorvaneToolCommand kFpkCommand("fpk", kUsage, Run);

}  // namespace
