// morvane-tool script: assembles the scenario text form into scene tables, scene texts and scripts,
// and disassembles them back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/fpk.h"
#include "command.h"
#include "tools/script_text.h"
#include "tools/tool_io.h"

namespace {

namespace fs = std::filesystem;

constexpr char kName[] = "script";
// Far beyond any real scenario, and small enough to hold in memory a few times over.
constexpr uint64_t kMaxSource = 64u << 20;
// This limit applies to each scenario file read from a folder and to each archive member, checked
// before its bytes are allocated.
constexpr uint64_t kMaxScenarioFile = 64u << 20;

// The usage is a std::string because it is joined with kFormSummary. It is defined above
// kScriptCommand, so within this file it is constructed before kScriptCommand takes its c_str().
const std::string kUsage = std::string(
                               "script assemble [-o OUTDIR] SOURCE...\n"
                               "      writes ACT_%c.DAT, ACT_%c.TXT and %c%04d_%02d.spt of every act the sources name\n"
                               "  script disassemble INPUT [OUT]\n"
                               "      INPUT is a folder or an .fpk archive; the source goes to OUT or standard output\n"
                               "  The source (UTF-8, one item a line; docs/script-text-form.md):\n") +
                           scripttext::kFormSummary;

int Fail(const std::string& message) {
  return tool::Fail(kName, message);
}
// Every malformed command line ends here with the usage-error exit and the whole usage text.
int Usage() {
  return tool::UsageError(kName, "usage: morvane-tool " + kUsage);
}
std::string Shown(const std::string& text) {
  return tool::Printable(text);
}

int Assemble(const std::vector<std::string>& args) {
  // "-o" may come anywhere among the arguments, and the last one wins. Any other argument, even
  // one starting with '-', is taken as a source.
  fs::path out_dir = ".";
  std::vector<std::string> sources;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 >= args.size()) return Usage();
      out_dir = args[++i];
    } else {
      sources.push_back(args[i]);
    }
  }
  if (sources.empty()) return Usage();
  std::string source, error;
  std::vector<size_t> last_line;  // of each source in the joined text
  // The sources are joined into one text in the order given. Each source is made to end in a
  // newline so that its last line cannot run into the next source's first line.
  for (const std::string& s : sources) {
    std::string text;
    if (!tool::ReadInput(s, kMaxSource, "a scenario source", &text, &error)) return Fail(Shown(error));
    source += text;
    if (!source.empty() && source.back() != '\n') source += '\n';
    // last_line holds the joined-text number of each source's last line. For example, sources of
    // 10 and 5 lines give {10, 15}.
    last_line.push_back(static_cast<size_t>(std::count(source.begin(), source.end(), '\n')));
  }
  std::vector<scripttext::OutputFile> files;
  if (!scripttext::Assemble(source, &files, &error)) {
    // "line N: ..." of the joined text becomes "SOURCE: line M: ...".
    size_t line = 0, which = 0;
    if (std::sscanf(error.c_str(), "line %zu:", &line) == 1) {
      while (which + 1 < sources.size() && line > last_line[which]) ++which;
      const size_t first = which == 0 ? 0 : last_line[which - 1];
      error = "line " + std::to_string(line - first) + error.substr(error.find(':'));
    }
    return Fail(Shown(sources[which]) + ": " + error);
  }
  if (files.empty()) return Fail("the source names no act; nothing to write");
  // Every file is written whole and closed (a scenario may have thousands) before any replaces its
  // old version.
  // This run replaces the acts it writes, whole; the folder's other acts are another run's.
  std::set<char> acts;
  // The act letters of the files about to be written. of_these_acts lets the output set tell this
  // run's acts from the others' among the assembled files already in the folder.
  for (const scripttext::OutputFile& f : files) acts.insert(scripttext::AssembledAct(f.name));
  const auto of_these_acts = [&acts](std::string_view name) { return acts.count(scripttext::AssembledAct(name)) != 0; };
  tool::OutputSet outputs(kName);
  std::vector<std::string> notes;
  if (!outputs.Open(out_dir.string(), scripttext::IsAssembledName, of_these_acts, &notes, &error)) return Fail(error);
  // Notes from opening the folder are reported, but they do not stop the run.
  for (const std::string& note : notes) tool::Report(kName, note);
  for (const scripttext::OutputFile& f : files) {
    // A failed Add returns before Commit, so no file in the folder has been touched.
    if (!outputs.Add(f.name, f.bytes, &error)) return Fail(error + "; nothing is replaced");
  }
  const tool::OutputSet::Outcome outcome = outputs.Commit();
  const std::string record = Shown((out_dir / tool::kCommitRecord).string());
  // Acts left mixed by an earlier run are reported even when this commit succeeds. The std::set
  // sorts and merges their letters, so files of acts B, A and B print as "A, B".
  if (!outcome.still_mixed.empty()) {
    std::set<char> others;
    for (const std::string& name : outcome.still_mixed) others.insert(scripttext::AssembledAct(name));
    std::string shown;
    for (char act : others) shown += std::string(shown.empty() ? "" : ", ") + act;
    tool::Report(kName, "an earlier assemble that failed part-way left act " + shown + " of " +
                            Shown(out_dir.string()) + " mixed, old and new files: its record " + record +
                            " stays, and fpk pack refuses the folder, until that act is assembled again");
  }
  if (outcome.error.empty()) return tool::kExitOk;
  // A commit error with no replacement leaves the folder as it was; after some replacements, the
  // counts tell how far it got.
  if (outcome.replaced == 0) return Fail(outcome.error + "; nothing is replaced");
  return Fail(outcome.error + "; " + std::to_string(outcome.replaced) + " of the " + std::to_string(outcome.total) +
              " files are replaced, so the folder mixes old and new files until an assemble of these acts "
              "succeeds (its record " +
              record + " stays, and fpk pack refuses the folder until then)");
}

// The scenario files of a folder or an archive, by name; other files are not read.
bool ReadScenarioFiles(const std::string& input, std::map<std::string, std::string>* files, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(input, ec)) {
    for (auto it = fs::directory_iterator(input, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!scripttext::IsScenarioName(name)) continue;
      // operator[] makes the map entry, and ReadInput fills it in place. Names that IsScenarioName
      // refuses are never read.
      if (!tool::ReadInput(it->path().string(), kMaxScenarioFile, "a scenario file", &(*files)[name], error)) {
        return false;
      }
    }
    // An error while iterating ends the loop and is reported here, after the files read so far.
    if (ec) {
      *error = "cannot read folder " + input + ": " + ec.message();
      return false;
    }
    return true;
  }
  const fs::file_status status = fs::status(input, ec);
  CFPK reader;
  std::string engine_path;
  if (!fs::exists(status)) {
    *error = "cannot read " + input + ": no such file or folder";
    return false;
  }
  if (!fs::is_regular_file(status)) {
    *error = input + " is not a folder, nor a regular file (a FIFO, device or socket)";
    return false;
  }
  // The archive reader takes a Shift-JIS path. A path that cannot be converted, or a file Create
  // refuses, gets WhyUnreadable's explanation.
  if (!tool::ToShiftJis(input, &engine_path) || !reader.Create(engine_path.c_str())) {
    *error = "cannot read " + input + ": " + tool::WhyUnreadable(input, "it is neither a folder nor an .fpk archive");
    return false;
  }
  tool::NoteInput(input);
  for (int32_t i = 0; i < reader.GetMemberCount(); ++i) {
    const FpkDirEntry& e = reader.GetDirectory()[i];
    // The member name sits in a fixed-size field. A name with no NUL inside the field is refused
    // rather than read past its end.
    const void* end = std::memchr(e.name, 0, sizeof e.name);
    if (end == nullptr) {
      *error = input + ": a member name has no terminator";
      return false;
    }
    std::string name(e.name, static_cast<const char*>(end) - e.name);
    if (!scripttext::IsScenarioName(name)) continue;
    const std::string where = input + ": member " + tool::FromShiftJis(name);
    if (!reader.Open(name.c_str())) {
      *error = where + " is damaged";
      return false;
    }
    // The size is checked before the buffer is made, so a huge declared size fails here instead of
    // allocating.
    if (static_cast<uint64_t>(reader.GetFileSize()) > kMaxScenarioFile) {
      *error = where + " is too large for a scenario file (at most " + std::to_string(kMaxScenarioFile) + " bytes)";
      return false;
    }
    std::string bytes(static_cast<size_t>(reader.GetFileSize()), '\0');
    // A member of size zero skips Read. A short read counts as damage. Close comes before the
    // check so the reader is free for the next member.
    bool ok = bytes.empty() ||
              reader.Read(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
    reader.Close();
    if (!ok) {
      *error = where + " is damaged";
      return false;
    }
    (*files)[name] = std::move(bytes);
  }
  return true;
}

int Disassemble(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) return Usage();
  std::map<std::string, std::string> files;
  std::string source, error;
  std::vector<std::string> notes;
  if (!ReadScenarioFiles(args[0], &files, &error)) return Fail(Shown(error));
  if (!scripttext::Disassemble(files, &source, &error, &notes)) return Fail(Shown(args[0]) + ": " + Shown(error));
  if (args.size() == 2) {
    if (!tool::WriteOutput(args[1], source, &error)) return Fail(Shown(error));
  } else {
    std::fwrite(source.data(), 1, source.size(), stdout);
  }
  // The source is written, but it does not give back everything the input held.
  for (const std::string& n : notes) tool::Report(kName, Shown(args[0]) + ": " + Shown(n));
  // Notes mean the source could not give back everything the input held, so the run fails even
  // though the source was written.
  return notes.empty() ? tool::kExitOk : tool::kExitFailure;
}

int Run(const std::vector<std::string>& args) {
  if (tool::AsksForHelp(args)) return tool::Help(kName, "usage: morvane-tool " + kUsage);
  if (args.empty()) return Usage();
  // The subcommand is dropped, so Assemble and Disassemble see only their own arguments.
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "assemble") return Assemble(rest);
  if (args[0] == "disassemble") return Disassemble(rest);
  return tool::UsageError(kName, "unknown script command '" + Shown(args[0]) + "'\nusage: morvane-tool " + kUsage);
}

const MorvaneToolCommand kScriptCommand(kName, kUsage.c_str(), Run);

}  // namespace
