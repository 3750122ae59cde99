// Where the build put morvane-tool, for tests that run it as a person would.
#pragma once

#include <string>

namespace testing_support {

inline std::string MorvaneToolPath() { return MORVANE_BINARY_DIR "/morvane-tool"; }

}  // namespace testing_support
