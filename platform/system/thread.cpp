// Priorities map to the thread's nice value; raising it needs a privilege the game rarely has,
// and a refusal leaves the thread at normal priority.
#include "platform/system/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>

namespace plat {
namespace {

void ApplyPriority(ThreadPriority priority) {
  int nice_value = 0;
  switch (priority) {
    case ThreadPriority::kNormal:
      return;
    case ThreadPriority::kAboveNormal:
      nice_value = -5;
      break;
    case ThreadPriority::kHighest:
      nice_value = -10;
      break;
  }
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  (void)::setpriority(PRIO_PROCESS, tid, nice_value);
}

}  // namespace

void SetThreadName(const char* name) {
  char kept[16] = {};
  for (size_t i = 0; i + 1 < sizeof kept && name != nullptr && name[i] != '\0'; ++i) kept[i] = name[i];
  (void)::pthread_setname_np(::pthread_self(), kept);
}

Thread::~Thread() {
  Join();
}

bool Thread::Start(std::function<void()> body, ThreadPriority priority) {
  if (thread_.joinable() || !body) return false;
  try {
    thread_ = std::thread([body = std::move(body), priority] {
      ApplyPriority(priority);
      body();
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void Thread::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace plat
