#include "tests/files/census.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/build_dirs.h"
#include "tests/support/wave_fixture.h"

namespace census {
namespace {

// The writer's temporary: a dot, the target's name, a dot and 16 hexadecimal digits.
const std::regex kTemporary(R"(^\.(.+)\.[0-9a-f]{16}$)");

bool Mapped(const std::string& path, const std::vector<Root>& roots, std::string* out) {
  if (path.find("/fontconfig/") != std::string::npos || path.find("/.fontconfig/") != std::string::npos) return false;
  for (const Root& root : roots) {
    if (path.size() <= root.folder.size() + 1 || path.compare(0, root.folder.size(), root.folder) != 0 ||
        path[root.folder.size()] != '/') {
      continue;
    }
    std::string rest = path.substr(root.folder.size() + 1);
    while (rest.find("//") != std::string::npos) rest.replace(rest.find("//"), 2, "/");
    if (root.base_name_only) rest = rest.substr(rest.rfind('/') + 1);
    const size_t slash = rest.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : rest.substr(0, slash + 1);
    const std::string name = rest.substr(folder.size());
    *out = root.name + " " + folder + std::regex_replace(name, kTemporary, ".$1.<temp>");
    return true;
  }
  return false;
}

}  // namespace

std::set<std::string> Normalise(const std::vector<std::string>& log, const std::vector<Root>& roots,
                                const std::string& program) {
  std::set<std::string> lines;
  for (const std::string& entry : log) {
    std::istringstream in(entry);
    std::string op, a, b;
    in >> op >> a >> b;
    if (op != "r" && op != "w" && op != "rename" && op != "unlink") continue;
    std::string first, second;
    if (!Mapped(a, roots, &first)) continue;
    if (op == "rename") {
      if (!Mapped(b, roots, &second)) second = "(elsewhere)";
      lines.insert(program + ": rename " + first + " -> " + second);
    } else {
      lines.insert(program + ": " + op + " " + first);
    }
  }
  return lines;
}

std::vector<ToolRun> ToolRuns(const std::string& game) {
  return {
      {"fpk pack", {"fpk", "pack", "out.fpk", "in"}},
      {"fpk list", {"fpk", "list", "out.fpk"}},
      {"fpk extract", {"fpk", "extract", "out.fpk", "ext"}},
      {"fpk cat", {"fpk", "cat", "out.fpk", "a.txt"}},
      {"hmp make", {"hmp", "make", "Message", "out.hmp"}},
      {"hmp show", {"hmp", "show", "out.hmp", "out.png"}},
      {"kg encode", {"kg", "encode", "out.png", "out.kg"}},
      {"kg decode", {"kg", "decode", "out.kg", "back.png"}},
      {"movie make", {"movie", "make", "--size", "32x32", "--frames", "2", "out.mpg"}},
      {"wave make", {"wave", "make", "--codec", "ima", "tone.wav", "ima.wav"}},
      {"install", {"install", game}},
      {"play", {"play", game, "--frames", "30", "--save-dir", "saves"}},
      {"save dump", {"save", "dump", "saves/system.dat"}},
      {"script assemble", {"script", "assemble", "-o", "asm", "src.txt"}},
      {"script disassemble", {"script", "disassemble", "asm"}},
  };
}

void PrepareToolFolder(const std::string& folder) {
  std::filesystem::create_directories(folder + "/in");
  std::ofstream(folder + "/in/a.txt") << "hello";
  std::ofstream(folder + "/src.txt") << R"(act A
text t: 映画
scene 0/0 next=end title="映画"
  movie 0
  end
)";
  const std::string wave =
      testing_support::PcmWave(1, 22050, 16, testing_support::Samples16(std::vector<int16_t>(2000, 1000)));
  std::ofstream(folder + "/tone.wav", std::ios::binary) << wave;
}

std::string FixturePath() {
  return std::string(testing_support::SourceDir()) + "/tests/files/census.txt";
}

std::set<std::string> ReadFixture() {
  std::set<std::string> lines;
  std::ifstream in(FixturePath());
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.insert(line);
  }
  return lines;
}

std::vector<File> Files(const std::set<std::string>& census) {
  std::map<std::pair<std::string, std::string>, File> files;
  for (const std::string& line : census) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string program = line.substr(0, colon);
    std::istringstream in(line.substr(colon + 2));
    std::string op, root, path, arrow, root2, path2;
    in >> op >> root >> path >> arrow >> root2 >> path2;
    auto note = [&](const std::string& r, const std::string& p, const std::string& o) {
      if (p.find("<temp>") != std::string::npos || r == "(elsewhere)") return;
      File& f = files[{r, p}];
      f.root = r;
      f.path = p;
      f.ops.insert(o);
      f.programs.insert(program);
    };
    note(root, path, op);
    if (op == "rename") note(root2, path2, op);
  }
  std::vector<File> out;
  for (auto& [key, file] : files) out.push_back(file);
  return out;
}

}  // namespace census
