// COGG: streams an Ogg Vorbis member. A thread of its own decodes ahead into a ring of PCM and
// refills the halves of a one-second buffer as the play cursor passes them; optionally loops.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/fpk.h"
#include "media/sound/dsb_obj.h"
#include "media/sound/ogg_io.h"
#include "platform/system/thread.h"

class COGG : public CDSBObj {
 public:
  COGG();
  ~COGG() override;

  bool Rewind(int position) override;
  void Stop() override;
  bool PlayLoop() override;
  bool Play() override;
  bool Load(CDSObj* device, const char* file, const char* pack) override;
  void Release() override;
  bool CreateBuffer(CDSObj* device, const plat::WaveFormatEx* format, uint32_t bytes) override;

  const plat::WaveFormatEx& GetFormat() const { return format_; }
  uint32_t GetHalfSize() const { return half_; }
  int GetEndState() const { return end_state_; }
  uint32_t GetEndPosition() const { return end_position_; }

 private:
  // Notification numbers of the buffer.
  enum { kNotifyStart = 0, kNotifyHalf = 1, kNotifyStop = 2 };

  void Free();
  // Fills the ring and the first half from the start of the member, for one-shot or looped play.
  void Prepare();
  bool StartStream(bool loop);
  void JoinThread();
  // Asks the stream thread to stop and waits for it, at most two seconds; true when it has ended.
  bool StopThread();
  void StreamThread();
  void DecodeAhead();
  // Decodes into ring [from, to); true when a one-shot member ended in it.
  bool DecodeSpan(uint32_t from, uint32_t to);
  void FillHalf(int half);

  CFPK reader_;
  OggVorbis_File decoder_{};
  bool decoder_open_ = false;
  uint32_t half_ = 0;
  int current_section_ = 0;
  plat::WaveFormatEx format_{};
  int end_state_ = 0;
  plat::Thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_request_{false};
  bool loop_ = false;
  std::vector<uint8_t> ring_;
  uint32_t write_position_ = 0;
  uint32_t read_position_ = 0;
  uint32_t end_position_ = 0;
  // The ring was filled from the start (by Load or Rewind) and nothing has played since.
  bool fresh_ = false;
  // How the ring was filled: a one-shot member ends in it, a looped one goes on from the start.
  bool prepared_loop_ = false;
};
