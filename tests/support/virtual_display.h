// An X server of its own (Xvfb on a free display number) for tests of the real display back ends;
// it lives as long as the object and is stopped by its own process id.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace testing_support {

class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& work) {
    // The server picks a free display number itself and writes it to the given descriptor, so
    // tests that run at the same time never race for one number.
    const std::string pid_file = work + "/xvfb.pid";
    const std::string display_file = work + "/xvfb.display";
    const std::string command = "Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>'" + display_file +
                                "' >/dev/null 2>&1 & echo $! > '" + pid_file + "'";
    if (std::system(command.c_str()) != 0) return;
    std::ifstream(pid_file) >> pid_;
    // The number arrives with a line end once the server accepts connections.
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(display_file);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!text.empty() && text.back() == '\n') {
        name_ = ":" + std::to_string(std::atoi(text.c_str()));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~VirtualDisplay() {
    if (pid_ > 0) std::system(("kill " + std::to_string(pid_) + " 2>/dev/null").c_str());
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& name() const { return name_; }
  // Runs a command with DISPLAY set to this server; true when it exits with 0.
  bool Run(const std::string& command) const {
    return std::system(("DISPLAY=" + name_ + " " + command + " >/dev/null 2>&1").c_str()) == 0;
  }

  static bool Available() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }
  static bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

 private:
  long pid_ = 0;
  std::string name_;
};

}  // namespace testing_support
