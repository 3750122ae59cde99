// Threads started in this process, counted so that a test that starts any can be held to the
// `threads` label (the ThreadSanitizer pass runs only the tests that carry it).
#pragma once

#include <cstdint>

namespace testing_support {

// Threads started so far, by anyone (engine, libraries, test code), in this process or a child it
// forked, less the render threads that have ended: the frame harness runs the render thread in
// step with the main thread, so it alone does not make a test a thread test. -1 where threads cannot be counted (the
// sanitizer builds, whose runtime starts every thread itself).
int64_t ThreadsStarted();

}  // namespace testing_support
