// Puts the process back as a new one finds it, so that the tests of one executable run one after
// another in one process, each as if it had the process to itself.
#pragma once

namespace testing_support {

// Ends the application object as the quit sequence does (its window destroyed, the device
// objects released, the threads stopped) and makes it anew in place, so that every pointer to it
// stays good, with the records of its run (see RunRecord); then the window layer, input, message boxes, clock, date,
// folder and the faults tests inject go back to their start, and headless mode is read from the environment again. Main
// thread only, with no other thread using the object.
void ResetProcessState();

}  // namespace testing_support
