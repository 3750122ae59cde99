// CMemStream: one member of an archive as the random-access byte stream the movie player reads.
// There is one, for the whole run (GetMovieStream); the player opens it for each movie from an
// archive and closes it with the movie.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/fpk.h"
#include "platform/video/movie_player.h"

// Result codes of the stream.
constexpr int32_t kStreamOk = 0;
constexpr int32_t kStreamFalse = 1;

class CMemStream : public plat::MovieSource {
 public:
  CMemStream() = default;
  ~CMemStream() override;

  bool Open(const char* member, const char* archive);
  void Close();
  bool IsOpen() const { return open_; }

  int32_t SetPointer(int64_t position);
  int32_t Read(void* buffer, int32_t wanted, bool aligned, int32_t* read);
  int64_t Size(int64_t* available);
  int32_t Alignment() const { return 1; }
  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }
  int64_t GetPosition() const { return position_; }

  // The player's reads.
  int32_t Read(uint8_t* buffer, int32_t count) override;
  bool SetPosition(int64_t position) override;
  int64_t Size() override { return Size(nullptr); }

 private:
  std::recursive_mutex lock_;
  int64_t length_ = 0;
  int64_t position_ = 0;
  bool open_ = false;
  CFPK reader_;
};

// Made on first use, so the application object, itself a static object, may use it as it is built.
CMemStream& GetMovieStream();
