// Chooses between the real back ends and the headless ones (no display, no sound card).
#pragma once

namespace plat {

// Headless when set by SetHeadless or when the environment variable MORVANE_HEADLESS is set to
// anything but "0" or an empty text.
bool IsHeadless();
void SetHeadless(bool headless);
// Forgets the choice: the next question reads the environment again, as a new process does.
void ClearHeadlessChoice();

}  // namespace plat
