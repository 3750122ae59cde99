#include "tests/files/census.h"

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "tests/support/build_dirs.h"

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
