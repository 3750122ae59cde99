// Threads of the engine (render, sound streams): started with a priority that is applied when
// the system allows it and quietly ignored when it does not.
#pragma once

#include <functional>
#include <thread>

namespace plat {

enum class ThreadPriority { kNormal, kAboveNormal, kHighest };

// Names the calling thread for the system's tools (at most 15 characters are kept).
void SetThreadName(const char* name);

class Thread {
 public:
  Thread() = default;
  ~Thread();  // joins a thread still running
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // False when a thread is already held (join it first) or cannot be started.
  bool Start(std::function<void()> body, ThreadPriority priority = ThreadPriority::kNormal);
  // Waits for the thread to end; nothing to do when none was started.
  void Join();
  bool IsStarted() const { return thread_.joinable(); }

 private:
  std::thread thread_;
};

}  // namespace plat
