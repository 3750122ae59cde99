// The single-instance lock: a lock on a named file that the kernel frees when the process ends,
// so a crashed copy never blocks the next start.
#pragma once

namespace plat {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  enum class Result { kAcquired, kAlreadyHeld, kFailed };
  // Takes the lock of that name (for this user); kAlreadyHeld when another holder has it.
  Result Acquire(const char* name);
  void Release();
  bool IsHeld() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace plat
