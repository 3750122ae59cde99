// The choice stage's sub-states in which its bars take clicks: the choice screen runs them, and the
// headless player waits for them before it clicks.
#pragma once

#include <cstdint>

inline constexpr int32_t kChoiceUntimed = 100;
inline constexpr int32_t kChoiceTimed = 150;
