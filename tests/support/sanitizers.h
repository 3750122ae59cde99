// Whether this is a sanitizer build. Under a sanitizer a test may play fewer or shorter runs, as
// long as it starts every thread it starts in the ordinary build: those passes look for races and
// memory faults, and the ordinary build already checks timing and pictures.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define MORVANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MORVANE_THREAD_SANITIZER 1
#endif
#endif

#if defined(MORVANE_THREAD_SANITIZER) || defined(__SANITIZE_ADDRESS__)
#define MORVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define MORVANE_SANITIZED 1
#endif
#endif

namespace testing_support {

#ifdef MORVANE_THREAD_SANITIZER
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

#ifdef MORVANE_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// A guard against a way out that hangs, not a measure of it: the game's own account (the frames
// and writes after the request, EndOnRequestAccount) says whether it waited for anything. SIGTERM
// ends it in 0.04 to 0.29 s on an idle machine (bench/termination.sh), over a second on two
// busy cores: the guard is ten times a second and a half. A sanitizer's build runs some four times slower, and its own
// exit work (the leak check, its reports) comes on top.
inline constexpr double kTerminationLimitS = kSanitized ? 60.0 : 15.0;

}  // namespace testing_support
