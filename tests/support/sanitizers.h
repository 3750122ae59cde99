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

// How soon SIGTERM must end the game: half a second, as a player sees it; a sanitizer's own exit
// work (the leak check, its reports) comes on top of the game's way out.
inline constexpr double kTerminationLimitS = kSanitized ? 2.0 : 0.5;

}  // namespace testing_support
