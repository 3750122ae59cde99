// The greeting of the logo screen, chosen by today's date, and the title's picture-name variants.
#pragma once

#include <cstdint>

#include "base/qv_string.h"

struct GreetingVoice {
  int32_t character = 0;
  int32_t voice = 0;
  bool operator==(const GreetingVoice&) const = default;
};

// One of the pairs of the list for the local date's month and day, at random.
GreetingVoice PickGreetingVoice();

// Two names made from a picture name: `first` with its 7th and 8th characters '0', `second` with
// its first character 'F' and its 6th and 9th '0'. Characters past the name's end are left out.
void MakeTitleVariantNames(const CQVString& name, CQVString* first, CQVString* second);
