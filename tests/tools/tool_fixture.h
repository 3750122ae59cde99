// Runs morvane-tool as a person would (through the shell) inside a scratch folder, and records
// every file under that folder so a test can prove that a failing command changed nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/system/file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_path.h"

namespace tool_test {

namespace fs = std::filesystem;

struct Result {
  int status = -1;  // the exit status; 124 when it did not finish in time
  std::string out;
  std::string err;
};

// One entry per path under a folder: a file's bytes, "-> target" for a link, "<dir>" or "<other>".
using Snapshot = std::map<std::string, std::string>;

class ToolTest : public testing::Test {
 protected:
  // `args` and `shell` are shell text: `shell` runs before the tool in the same subshell (ulimit).
  // The tool works in the scratch folder, so relative names land there.
  Result Tool(const std::string& args, const std::string& shell = "") {
    const std::string out = log_.File("stdout"), err = log_.File("stderr");
    std::string redirect = " >'" + out + "'";
    if (args.find(">") != std::string::npos) redirect.clear();  // the case sends standard output itself
    const std::string command = "cd '" + dir_.path() + "' && (" + shell + (shell.empty() ? "" : "; ") +
                                "exec timeout 20 '" + testing_support::MorvaneToolPath() + "' " + args + redirect +
                                " 2>'" + err + "')";
    const int raw = std::system(command.c_str());
    Result r;
    r.status = (raw & 0x7F) == 0 ? (raw >> 8) & 0xFF : 128 + (raw & 0x7F);
    testing_support::ReadFile(out.c_str(), &r.out);
    testing_support::ReadFile(err.c_str(), &r.err);
    std::remove(out.c_str());
    return r;
  }

  std::string File(const std::string& name) const { return dir_.File(name); }
  std::string Write(const std::string& name, const std::string& bytes) const { return dir_.Write(name, bytes); }
  std::string Slurp(const std::string& name) const {
    std::string s;
    testing_support::ReadFile(File(name).c_str(), &s);
    return s;
  }
  void Shell(const std::string& command) const {
    ASSERT_EQ(std::system(("cd '" + dir_.path() + "' && " + command).c_str()), 0) << command;
  }

  Snapshot Take() const {
    Snapshot s;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_.path(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      const std::string name = it->path().lexically_relative(dir_.path()).string();
      const fs::file_status st = it->symlink_status(ec);
      if (fs::is_symlink(st)) {
        s[name] = "-> " + fs::read_symlink(it->path(), ec).string();
      } else if (fs::is_directory(st)) {
        s[name] = "<dir>";
      } else if (fs::is_regular_file(st) && fs::file_size(it->path(), ec) < (64u << 20)) {
        testing_support::ReadFile(it->path().c_str(), &s[name]);
      } else {
        s[name] = "<other>";
      }
    }
    return s;
  }

  // Every entry of `before` is as it was; new entries are exactly `added`.
  static void ExpectKept(const Snapshot& before, const Snapshot& after, const std::set<std::string>& added = {}) {
    for (const auto& [name, content] : before) {
      auto it = after.find(name);
      if (it == after.end()) {
        ADD_FAILURE() << name << " is gone";
      } else if (it->second != content) {
        ADD_FAILURE() << name << " changed";
      }
    }
    for (const auto& [name, content] : after) {
      if (before.count(name) == 0 && added.count(name) == 0) ADD_FAILURE() << name << " appeared";
    }
  }

  // A shell prefix under which any file write beyond 16 KB fails as on a full disk.
  static std::string FullDisk() { return "trap '' XFSZ; ulimit -f 32"; }

  testing_support::TempDir dir_;
  testing_support::TempDir log_;
};

}  // namespace tool_test
