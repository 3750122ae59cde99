// CDSBSObj: streams a RIFF/WAVE member of an archive. The member stays open; a thread of its own
// reads it in chunks of about 8 KB, converts compressed chunks to PCM with CWaveConv and refills
// the two halves of a small buffer as the play cursor passes them. A member whose sample data is
// smaller than one chunk plays as a static buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/fpk.h"
#include "media/sound/dsb_obj.h"
#include "media/sound/wave_conv.h"

class CDSBSObj : public CDSBObj {
 public:
  CDSBSObj() = default;
  ~CDSBSObj() override;

  bool IsPlaying() override;
  bool Rewind(int position) override;
  void Stop() override;
  bool PlayLoop() override;
  bool Play() override;
  bool Load(CDSObj* device, const char* file, const char* pack) override;
  void Release() override;
  bool CreateBuffer(CDSObj* device, const plat::WaveFormatEx* format, uint32_t bytes) override;

  bool IsShort() const { return short_; }
  uint32_t GetChunk() const { return chunk_; }
  uint32_t GetHalfSize() const { return half_; }

 private:
  enum { kNotifyStart = 0, kNotifyHalf = 1, kNotifyStop = 2 };

  void Free();
  bool StartStream(bool loop);
  // Stops the stream thread, if any, and joins it.
  void StopThread();
  void StreamThread();
  // Refills half 0 (offset 0) or 1 (offset half).
  void Refill(int half);
  // Reads up to `count` member bytes into the read buffer at `offset`; the bytes read.
  int32_t ReadMember(uint32_t offset, uint32_t count);
  bool IsPcm() const;
  // Decodes chunks of a compressed member until a half's worth waits in `converted_` or the data
  // has ended; false on a failed conversion.
  bool DecodeChunks();
  // Back to the data start with a fresh decoder.
  bool RestartDecoder();
  uint32_t ChunkUnit() const;

  int32_t data_start_ = 0;
  int32_t data_size_ = 0;
  int32_t data_read_ = 0;
  int32_t last_read_ = 0;
  bool short_ = false;
  std::vector<uint8_t> read_buffer_;
  uint32_t chunk_ = 0;
  uint32_t half_ = 0;
  CWaveConv converter_;
  std::vector<uint8_t> file_format_;  // the "fmt " chunk as read
  plat::WaveFormatEx pcm_format_{};   // what the buffer plays
  ConvertedSampleBlock converted_;    // decoded samples not yet written to the buffer
  bool decoded_to_end_ = false;       // a stream that does not loop has decoded its last chunk
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_request_{false};
  bool loop_ = false;
  int32_t silent_halves_ = 0;
  std::atomic<bool> finished_{true};
  std::thread thread_;
  CFPK reader_;
};
