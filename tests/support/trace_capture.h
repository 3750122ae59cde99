// Runs a piece of work with the development trace (MORVANE_TRACE) on or off and keeps what it wrote
// to standard error.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

std::string StandardErrorOf(bool trace, const std::function<void()>& work);

// True when one line of `output` holds every one of `parts`.
bool LineHolds(const std::string& output, std::initializer_list<std::string> parts);

}  // namespace testing_support
