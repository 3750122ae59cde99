// morvane-tool script: assembles the scenario text form into scene tables, scene texts and scripts,
// and disassembles them back.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/fpk.h"
#include "command.h"
#include "platform/system/codepage.h"
#include "tools/script_text.h"

namespace {

namespace fs = std::filesystem;

const std::string kUsage = std::string(
                               "script assemble [-o OUTDIR] SOURCE...\n"
                               "      writes ACT_%c.DAT, ACT_%c.TXT and %c%04d_%02d.spt of every act the sources name\n"
                               "  script disassemble INPUT [OUT]\n"
                               "      INPUT is a folder or an .fpk archive; the source goes to OUT or standard output\n"
                               "  The source (UTF-8, one item a line; docs/script-text-form.md):\n") +
                           scripttext::kFormSummary;

int Fail(const std::string& message) {
  std::fprintf(stderr, "morvane-tool script: %s\n", message.c_str());
  return 1;
}

bool ReadHostFile(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteHostFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

int Assemble(const std::vector<std::string>& args) {
  fs::path out_dir = ".";
  std::vector<std::string> sources;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      out_dir = args[++i];
    } else {
      sources.push_back(args[i]);
    }
  }
  if (sources.empty()) return Fail("usage: morvane-tool " + kUsage);
  std::string source;
  for (const std::string& s : sources) {
    std::string text;
    if (!ReadHostFile(s, &text)) return Fail("cannot read " + s);
    source += text;
    if (!source.empty() && source.back() != '\n') source += '\n';
  }
  std::vector<scripttext::OutputFile> files;
  std::string error;
  if (!scripttext::Assemble(source, &files, &error)) {
    return Fail((sources.size() == 1 ? sources[0] + ": " : std::string()) + error);
  }
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  for (const scripttext::OutputFile& f : files) {
    if (!WriteHostFile(out_dir / f.name, f.bytes)) return Fail("cannot write " + (out_dir / f.name).string());
  }
  return 0;
}

int Disassemble(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return Fail("usage: morvane-tool " + kUsage);
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (fs::is_directory(args[0], ec)) {
    for (const auto& entry : fs::directory_iterator(args[0], ec)) {
      if (!entry.is_regular_file(ec)) continue;
      std::string bytes;
      if (!ReadHostFile(entry.path(), &bytes)) return Fail("cannot read " + entry.path().string());
      files[entry.path().filename().string()] = bytes;
    }
  } else {
    CFPK reader;
    std::string engine_path;
    if (!plat::Utf8ToCp932(args[0], &engine_path)) engine_path = args[0];
    if (!fs::is_regular_file(args[0], ec) || !reader.Create(engine_path.c_str())) {
      return Fail("cannot read " + args[0] + " (a folder or an .fpk archive)");
    }
    for (int32_t i = 0; i < reader.GetMemberCount(); ++i) {
      const FpkDirEntry& e = reader.GetDirectory()[i];
      const void* end = std::memchr(e.name, 0, sizeof e.name);
      if (end == nullptr) return Fail("a member name has no terminator");
      std::string name(e.name, static_cast<const char*>(end) - e.name);
      if (!reader.Open(name.c_str())) return Fail("member " + name + " is damaged");
      std::string bytes(static_cast<size_t>(reader.GetFileSize()), '\0');
      bool ok = bytes.empty() ||
                reader.Read(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
      reader.Close();
      if (!ok) return Fail("member " + name + " is damaged");
      files[name] = bytes;
    }
  }
  std::string source, error;
  if (!scripttext::Disassemble(files, &source, &error)) return Fail(error);
  if (args.size() == 2) {
    if (!WriteHostFile(args[1], source)) return Fail("cannot write " + args[1]);
  } else {
    std::fwrite(source.data(), 1, source.size(), stdout);
  }
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Fail("usage: morvane-tool " + kUsage);
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "assemble") return Assemble(rest);
  if (args[0] == "disassemble") return Disassemble(rest);
  return Fail("unknown script command '" + args[0] + "'\nusage: morvane-tool " + kUsage);
}

const MorvaneToolCommand kScriptCommand("script", kUsage.c_str(), Run);

}  // namespace
