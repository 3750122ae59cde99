// The greeting of the logo screen, chosen by today's date.
#pragma once

#include <cstdint>

struct GreetingVoice {
  int32_t character = 0;
  int32_t voice = 0;
  bool operator==(const GreetingVoice&) const = default;
};

// One of the pairs of the list for the local date's month and day, at random.
GreetingVoice PickGreetingVoice();
