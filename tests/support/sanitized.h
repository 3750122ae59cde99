// Whether this build carries a sanitizer runtime, which defines the C library's thread and
// process functions itself: the test harness must not put its own in their place there.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MORVANE_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MORVANE_SANITIZED_BUILD 1
#endif
#endif
