// Every thread, whoever starts it (std::thread, the sound library, a decoder), is made by
// pthread_create; a definition in the executable comes before the C library's in symbol lookup, so
// this one sees each start and hands it on. The sanitizers define pthread_create themselves and
// must keep it, so their builds count nothing.
#include "tests/support/thread_starts.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>

#include <atomic>
#include <cstring>
#include <new>

#include "tests/support/sanitizers.h"

#ifndef MORVANE_SANITIZED

namespace {

// In memory a forked child shares, as the program starts are (program_starts.cpp): a test that
// runs its body in a child (RunInChildProcess, StartInChild) is held to the threads started there.
struct Counts {
  std::atomic<int64_t> threads_started{0};
  std::atomic<int64_t> render_threads_ended{0};
};

// Made at the first use, which may come before this file's static objects are (a thread started
// by another static object).
Counts* Shared() {
  static Counts* const counts = [] {
    void* memory = ::mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : new (memory) Counts;
  }();
  return counts;
}

struct Start {
  void* (*routine)(void*);
  void* argument;
};

// The render thread names itself once it runs; its name is read as it ends.
void* RunCounted(void* start_pointer) {
  const Start start = *static_cast<Start*>(start_pointer);
  delete static_cast<Start*>(start_pointer);
  void* result = start.routine(start.argument);
  char name[16] = {};
  (void)prctl(PR_GET_NAME, name);
  if (std::strcmp(name, "render") == 0 && Shared() != nullptr) Shared()->render_threads_ended.fetch_add(1);
  return result;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  auto* start = new (std::nothrow) Start{routine, argument};
  if (start == nullptr) return create(thread, attributes, routine, argument);
  const int result = create(thread, attributes, RunCounted, start);
  if (result == 0) {
    if (Shared() != nullptr) Shared()->threads_started.fetch_add(1);
  } else {
    delete start;
  }
  return result;
}

namespace testing_support {

int64_t ThreadsStarted() {
  const Counts* counts = Shared();
  if (counts == nullptr) return -1;
  return counts->threads_started.load() - counts->render_threads_ended.load();
}

}  // namespace testing_support

#else

namespace testing_support {

int64_t ThreadsStarted() {
  return -1;
}

}  // namespace testing_support

#endif
