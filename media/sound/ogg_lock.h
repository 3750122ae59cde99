// OGG_CriticalSection: serialises the archive reads of every streamed Ogg player, so that at most
// one stream thread reads from the archives at a time. Counts its users for the trace.
#pragma once

#include <mutex>

class OggCriticalSection {
 public:
  // Called by each streamed player's constructor and destructor (main thread only).
  void AddUser();
  void RemoveUser();
  int GetUserCount() const { return users_; }

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::mutex mutex_;
  int users_ = 0;
};

extern OggCriticalSection OGG_CriticalSection;
