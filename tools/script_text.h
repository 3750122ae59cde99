// The scenario text form: a readable source for the scene tables "ACT_%c.DAT", the scene texts
// "ACT_%c.TXT" and the scripts "%c%04d_%02d.spt", used by `morvane-tool script`, the tests and the
// sample game. docs/script-text-form.md describes the form.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace scripttext {

struct OutputFile {
  std::string name;  // member name, e.g. "ACT_A.DAT"
  std::string bytes;
};

// Assembles UTF-8 source text into the files of every act it names. False with "line N: ..." in
// `error` on the first fault.
bool Assemble(std::string_view source, std::vector<OutputFile>* files, std::string* error);

// Turns scenario files (member name -> bytes; names are matched without regard to case) back into
// source text that assembles to the same files. Other members are ignored. False with a message
// when a file is damaged or none is a scenario file. What the source cannot carry (a script
// whose name is not canonical, bytes after a title's end) is left out and told in `notes`.
bool Disassemble(const std::map<std::string, std::string>& files, std::string* source, std::string* error,
                 std::vector<std::string>* notes = nullptr);

// Whether a file name is one Disassemble would take for a script (canonical or not).
bool IsScenarioName(const std::string& name);
// Whether a file name is one Assemble writes, exactly: ACT_A.DAT, ACT_A.TXT, A0001_00.spt.
bool IsAssembledName(std::string_view name);
// The act letter of a name Assemble writes ('A' for ACT_A.TXT and A0001_00.spt), 0 for any other.
char AssembledAct(std::string_view name);

// The usage text of the form, shown by the tool.
extern const char kFormSummary[];

}  // namespace scripttext
