// morvane-tool fpk: packs, lists, extracts and prints members of .fpk archives.
#include "base/fpk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "command.h"
#include "platform/system/codepage.h"
#include "tools/fpk_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char kUsage[] =
    "fpk pack [--layout=trailer|compact] [--hashed|--plain] [--key=N] [--packing=auto|stored|zlc2|rle0]\n"
    "      [--packing-of=NAME=METHOD]... OUT.fpk FILE_OR_DIR...\n"
    "  fpk list ARCHIVE          one line per member: name, offset, packed size, unpacked size, packing\n"
    "  fpk extract ARCHIVE DIR   every member to DIR/name\n"
    "  fpk cat ARCHIVE MEMBER    the member's unpacked bytes to standard output";

int Fail(const std::string& message) {
  std::fprintf(stderr, "morvane-tool fpk: %s\n", message.c_str());
  return 1;
}

// Host names are UTF-8; archive names and engine paths are Shift-JIS.
std::string ToEngine(const std::string& utf8) {
  std::string out;
  return plat::Utf8ToCp932(utf8, &out) ? out : utf8;
}

std::string ToHost(const std::string& sjis) {
  return plat::Cp932ToUtf8Lenient(sjis);
}

bool ReadHostFile(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Adds a file as one member, or a folder's files (recursively, names joined with '\').
bool AddInput(const fs::path& input, std::vector<fpk::MemberInput>* members, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(input, ec)) {
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(input, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (ec) {
      *error = "cannot read folder " + input.string() + ": " + ec.message();
      return false;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string relative;
      for (const fs::path& part : fs::relative(file, input)) {
        if (!relative.empty()) relative += '\\';
        relative += part.string();
      }
      fpk::MemberInput m;
      m.name = ToEngine(relative);
      if (!ReadHostFile(file, &m.data)) {
        *error = "cannot read " + file.string();
        return false;
      }
      members->push_back(std::move(m));
    }
    return true;
  }
  fpk::MemberInput m;
  m.name = ToEngine(input.filename().string());
  if (!ReadHostFile(input, &m.data)) {
    *error = "cannot read " + input.string();
    return false;
  }
  members->push_back(std::move(m));
  return true;
}

int Pack(const std::vector<std::string>& args) {
  fpk::WriteOptions options;
  fpk::Packing packing = fpk::Packing::kAuto;
  std::map<std::string, fpk::Packing> packing_of;
  std::vector<std::string> positional;
  bool options_done = false;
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
      if (std::strcmp(v, "trailer") == 0 || std::strcmp(v, "36") == 0) {
        options.layout = fpk::Layout::kTrailer;
      } else if (std::strcmp(v, "compact") == 0 || std::strcmp(v, "32") == 0) {
        options.layout = fpk::Layout::kCompact;
      } else {
        return Fail(std::string("unknown layout '") + v + "' (trailer or compact)");
      }
    } else if (const char* v = value("--key=")) {
      char* end = nullptr;
      unsigned long long key = std::strtoull(v, &end, 0);
      if (*v == 0 || *end != 0 || key > 0xFFFFFFFFull) return Fail(std::string("bad key '") + v + "'");
      options.key = static_cast<uint32_t>(key);
    } else if (const char* v = value("--packing=")) {
      auto p = fpk::ParsePacking(v);
      if (!p) return Fail(std::string("unknown packing '") + v + "' (auto, stored, zlc2 or rle0)");
      packing = *p;
    } else if (const char* v = value("--packing-of=")) {
      const char* eq = std::strrchr(v, '=');
      auto p = eq ? fpk::ParsePacking(eq + 1) : std::nullopt;
      if (!p) return Fail(std::string("--packing-of needs NAME=METHOD, got '") + v + "'");
      packing_of[ToEngine(std::string(v, eq))] = *p;
    } else {
      return Fail("unknown option " + a);
    }
  }
  if (positional.size() < 2) return Fail(std::string("usage: morvane-tool ") + kUsage);
  if (options.layout == fpk::Layout::kCompact && options.hashed) {
    // The compact layout has no hashes; asking for it without --plain means a plain directory.
    options.hashed = false;
  }

  std::vector<fpk::MemberInput> members;
  std::string error;
  for (size_t i = 1; i < positional.size(); ++i) {
    if (!AddInput(positional[i], &members, &error)) return Fail(error);
  }
  for (fpk::MemberInput& m : members) {
    m.packing = packing;
    for (const auto& [name, p] : packing_of) {
      if (CFPK::NameEquals(name.c_str(), m.name.c_str())) m.packing = p;
    }
  }
  for (const auto& entry : packing_of) {
    const std::string& name = entry.first;
    bool found = std::any_of(members.begin(), members.end(),
                             [&](const fpk::MemberInput& m) { return CFPK::NameEquals(name.c_str(), m.name.c_str()); });
    if (!found) return Fail("--packing-of names no member: " + ToHost(name));
  }

  std::string archive;
  std::vector<fpk::MemberReport> report;
  if (!fpk::BuildArchive(members, options, &archive, &report, &error)) return Fail(ToHost(error));
  fs::path out_path = positional[0];
  fs::path temp_path = out_path;
  temp_path += ".tmp";
  {
    std::ofstream out(temp_path, std::ios::binary | std::ios::trunc);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temp_path, ec);
      return Fail("cannot write " + out_path.string());
    }
  }
  std::error_code ec;
  fs::rename(temp_path, out_path, ec);
  if (ec) return Fail("cannot write " + out_path.string() + ": " + ec.message());
  return 0;
}

bool OpenArchive(CFPK* reader, const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  return reader->Create(ToEngine(path).c_str());
}

// The name of a directory entry; false when it has no terminator (a damaged entry).
bool EntryName(const FpkDirEntry& entry, std::string* name) {
  const void* end = std::memchr(entry.name, 0, sizeof entry.name);
  if (end == nullptr) return false;
  name->assign(entry.name, static_cast<const char*>(end) - entry.name);
  return true;
}

int List(const std::vector<std::string>& args) {
  if (args.size() != 1) return Fail("usage: morvane-tool fpk list ARCHIVE");
  CFPK reader;
  if (!OpenArchive(&reader, args[0])) return Fail("cannot read archive " + args[0]);
  int status = 0;
  for (int32_t i = 0; i < reader.GetMemberCount(); ++i) {
    const FpkDirEntry& e = reader.GetDirectory()[i];
    std::string name;
    if (!EntryName(e, &name)) {
      std::fprintf(stderr, "morvane-tool fpk: entry %d has a name without terminator\n", i);
      status = 1;
      continue;
    }
    if (reader.Open(name.c_str())) {
      static constexpr const char* kPacking[] = {"stored", "ZLC2", "RLE0"};
      std::printf("%s\t%u\t%u\t%d\t%s\n", ToHost(name).c_str(), e.offset, e.size, reader.GetFileSize(),
                  kPacking[reader.GetPackMethod()]);
      reader.Close();
    } else {
      std::printf("%s\t%u\t%u\t-\tdamaged\n", ToHost(name).c_str(), e.offset, e.size);
      status = 1;
    }
  }
  return status;
}

// Copies the open member to `out`; false when it ends before its size.
bool CopyMember(CFPK* reader, std::FILE* out) {
  std::vector<char> buffer(1 << 16);
  int64_t left = reader->GetFileSize();
  while (left > 0) {
    int32_t n = reader->Read(buffer.data(), static_cast<int32_t>(std::min<int64_t>(left, buffer.size())));
    if (n <= 0) return false;
    if (std::fwrite(buffer.data(), 1, n, out) != static_cast<size_t>(n)) return false;
    left -= n;
  }
  return true;
}

int Cat(const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail("usage: morvane-tool fpk cat ARCHIVE MEMBER");
  CFPK reader;
  if (!OpenArchive(&reader, args[0])) return Fail("cannot read archive " + args[0]);
  if (!reader.Open(ToEngine(args[1]).c_str())) return Fail("no readable member " + args[1] + " in " + args[0]);
  bool ok = CopyMember(&reader, stdout);
  if (std::fflush(stdout) != 0) ok = false;
  return ok ? 0 : Fail("member " + args[1] + " is damaged or could not be written");
}

// DIR/name for a member name, or empty when the name could leave DIR (absolute, "..", empty parts).
fs::path SafeOutputPath(const fs::path& dir, const std::string& name) {
  std::string host = ToHost(name);
  fs::path out = dir;
  size_t start = 0;
  for (;;) {
    size_t end = host.find_first_of("\\/", start);
    std::string part = host.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == ".." || part.find(':') != std::string::npos) return {};
    out /= part;
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

int Extract(const std::vector<std::string>& args) {
  if (args.size() != 2) return Fail("usage: morvane-tool fpk extract ARCHIVE DIR");
  CFPK reader;
  if (!OpenArchive(&reader, args[0])) return Fail("cannot read archive " + args[0]);
  fs::path dir = args[1];
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return Fail("cannot make folder " + args[1]);
  int status = 0;
  std::vector<std::string> done;
  for (int32_t i = 0; i < reader.GetMemberCount(); ++i) {
    std::string name;
    if (!EntryName(reader.GetDirectory()[i], &name)) {
      status = Fail("entry " + std::to_string(i) + " has a name without terminator; skipped");
      continue;
    }
    bool duplicate = std::any_of(done.begin(), done.end(),
                                 [&](const std::string& d) { return CFPK::NameEquals(d.c_str(), name.c_str()); });
    if (duplicate) {
      status = Fail("member " + ToHost(name) + " appears twice; only the first is extracted");
      continue;
    }
    done.push_back(name);
    fs::path path = SafeOutputPath(dir, name);
    if (path.empty()) {
      status = Fail("member name " + ToHost(name) + " would leave the folder; skipped");
      continue;
    }
    if (!reader.Open(name.c_str())) {
      status = Fail("member " + ToHost(name) + " is damaged; skipped");
      continue;
    }
    fs::create_directories(path.parent_path(), ec);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out != nullptr && CopyMember(&reader, out);
    if (out != nullptr && std::fclose(out) != 0) ok = false;
    reader.Close();
    if (!ok) {
      fs::remove(path, ec);
      status = Fail("cannot extract " + ToHost(name) + " to " + path.string());
    }
  }
  return status;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Fail(std::string("usage: morvane-tool ") + kUsage);
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "pack") return Pack(rest);
  if (args[0] == "list") return List(rest);
  if (args[0] == "extract") return Extract(rest);
  if (args[0] == "cat") return Cat(rest);
  return Fail("unknown fpk command '" + args[0] + "'\nusage: morvane-tool " + kUsage);
}

const MorvaneToolCommand kFpkCommand("fpk", kUsage, Run);

}  // namespace
