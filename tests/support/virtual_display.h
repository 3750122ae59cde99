// An X server of its own (Xvfb on a free display number) for tests of the real display back ends,
// with the commands those tests run against it; it lives as long as the object.
#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/x_display.h"

namespace testing_support {

class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& /*work*/) {
    if (server_.Start(1280, 1024)) name_ = server_.display();
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& name() const { return name_; }
  // The server's process, -1 when it did not start.
  int pid() const { return server_.pid(); }
  // Runs a command with DISPLAY set to this server; true when it exits with 0.
  bool Run(const std::string& command) const {
    return std::system(("DISPLAY=" + name_ + " " + command + " >/dev/null 2>&1").c_str()) == 0;
  }

  static bool Available() { return XvfbServer::Installed(); }
  static bool HaveXdotool() { return testing_support::HaveXdotool(); }

 private:
  XvfbServer server_;
  std::string name_;
};

}  // namespace testing_support
