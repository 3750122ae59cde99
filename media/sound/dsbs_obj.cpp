// CDSBSObj: the streamed WAVE player. While its thread runs, the member, the read buffer and the
// converted block belong to that thread; the main thread touches them only after joining it.
#include "media/sound/dsbs_obj.h"

#include <cstring>
#include <system_error>

#include "base/debug_trace.h"
#include "media/sound/ds_obj.h"
#include "platform/system/thread.h"

namespace {

constexpr uint32_t kChunkBytes = 8192;
constexpr uint16_t kFormatMpegLayer3 = 0x0055;
constexpr uint32_t kMpegBlockSizeOffset = 24;

uint32_t LittleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

CDSBSObj::~CDSBSObj() {
  Stop();
  Free();
  Release();
}

uint32_t CDSBSObj::ChunkUnit() const {
  if (file_format_.size() < sizeof(plat::WaveFormatEx)) return 0;
  plat::WaveFormatEx format;
  std::memcpy(&format, file_format_.data(), sizeof format);
  if (format.format_tag != kFormatMpegLayer3) return format.block_align;
  if (file_format_.size() < kMpegBlockSizeOffset + 2) return 0;
  return file_format_[kMpegBlockSizeOffset] | file_format_[kMpegBlockSizeOffset + 1] << 8;
}

bool CDSBSObj::Load(CDSObj* device, const char* file, const char* pack) {
  CDSBSObj::Stop();
  Free();
  CDSBSObj::Release();
  data_size_ = data_start_ = 0;
  bool ok = reader_.Create(pack) && reader_.Open(file);
  const int64_t member_size = ok ? std::max(reader_.GetFileSize(), 0) : 0;
  int64_t count = 0;  // bytes of the member consumed so far
  auto read = [&](void* out, uint32_t n) {
    if (n == 0) return true;
    if (reader_.Read(out, static_cast<int32_t>(n)) != static_cast<int32_t>(n)) return false;
    count += n;
    return true;
  };
  auto skip = [&](uint32_t n) {
    if (count + n > member_size) return false;
    if (n != 0 && !reader_.Seek(1, static_cast<int32_t>(n))) return false;
    count += n;
    return true;
  };
  // The RIFF form "WAVE", 4 bytes at a time; other forms are skipped whole.
  while (ok) {
    uint8_t id[4];
    if (!(ok = read(id, 4))) break;
    if (std::memcmp(id, "RIFF", 4) != 0) continue;
    uint8_t header[8];
    if (!(ok = read(header, 8))) break;
    if (std::memcmp(header + 4, "WAVE", 4) == 0) break;
    const uint32_t size = LittleEndian32(header);
    ok = size >= 4 && skip(size - 4);
  }
  bool have_format = false;
  bool have_data = false;
  while (ok && !(have_format && have_data)) {
    uint8_t header[8];
    if (!(ok = read(header, 8))) break;
    const uint32_t size = LittleEndian32(header + 4);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      // The format is read only when the member holds it; a short PCM format gets its extra size.
      ok = size >= 16 && count + size <= member_size;
      if (ok) {
        file_format_.assign(std::max<size_t>(size, sizeof(plat::WaveFormatEx)), 0);
        ok = read(file_format_.data(), size);
        have_format = ok;
      }
    } else if (std::memcmp(header, "data", 4) == 0) {
      data_start_ = static_cast<int32_t>(count);
      ok = size <= 0x7FFFFFFFu && skip(size);
      if (ok) data_size_ = static_cast<int32_t>(size);
      have_data = ok;
    } else {
      ok = skip(size);
    }
  }
  plat::WaveFormatEx format{};
  if (ok) {
    std::memcpy(&format, file_format_.data(), sizeof format);
    // Codec data must be all there for a compressed format.
    ok = format.format_tag == plat::kWaveFormatPcm ||
         file_format_.size() >= sizeof(plat::WaveFormatEx) + format.extra_size;
  }
  const uint32_t unit = ok ? ChunkUnit() : 0;
  ok = ok && unit != 0 && data_size_ > 0;
  if (ok) {
    chunk_ = kChunkBytes / unit * unit;
    if (chunk_ == 0) chunk_ = unit;
    short_ = static_cast<uint32_t>(data_size_) < chunk_;
    if (short_) chunk_ = static_cast<uint32_t>(data_size_);
    read_buffer_.assign(chunk_, 0);
    ok = reader_.Seek(0, data_start_);
  }
  const uint8_t* converted = nullptr;
  uint32_t converted_bytes = 0;
  if (ok) {
    data_read_ = std::max(ReadMember(0, chunk_), 0);
    if (IsPcm()) {
      pcm_format_ = format;
      pcm_format_.extra_size = 0;
      converted = read_buffer_.data();
      converted_bytes = chunk_;
    } else {
      // One decoder for the whole member; a short sound is all in this chunk.
      const WaveSampleBlock source{reinterpret_cast<const plat::WaveFormatEx*>(file_format_.data()),
                                   static_cast<uint32_t>(file_format_.size()), 0, nullptr};
      ok = converter_.Begin(&converted_, source) && converter_.Continue(&converted_, read_buffer_.data(), chunk_) &&
           (!short_ || converter_.End(&converted_));
      pcm_format_ = converted_.format;
      converted = converted_.data.data();
      converted_bytes = converted_.bytes();
    }
    if (!ok) ReportUnplayableWave(file, pack, format.format_tag);
  }
  ok = ok && converted_bytes > 0 && pcm_format_.avg_bytes_per_sec != 0 &&
       CreateBuffer(device, &pcm_format_, 2 * converted_bytes);
  if (ok) {
    // The second half stays silent for a short sound; a stream fills it before it is heard.
    std::vector<uint8_t> block(2 * half_, pcm_format_.bits_per_sample == 8 ? 0x80 : 0x00);
    std::memcpy(block.data(), converted, std::min(converted_bytes, half_));
    WriteBuffer(0, block.data(), 2 * half_);
    converted_.data.clear();
    decoded_to_end_ = false;
    return true;
  }
  DebugTrace("失敗：CDSBSObj::Load ファイルの読み込みに失敗した(%s/%s)\n", file != nullptr ? file : "",
             pack != nullptr ? pack : "");
  Free();
  CDSBSObj::Release();
  return false;
}

int32_t CDSBSObj::ReadMember(uint32_t offset, uint32_t count) {
  if (count == 0) return 0;
  if (offset + count > read_buffer_.size()) count = static_cast<uint32_t>(read_buffer_.size()) - offset;
  return reader_.Read(read_buffer_.data() + offset, static_cast<int32_t>(count));
}

bool CDSBSObj::IsPcm() const {
  plat::WaveFormatEx format;
  std::memcpy(&format, file_format_.data(), sizeof format);
  return format.format_tag == plat::kWaveFormatPcm;
}

bool CDSBSObj::RestartDecoder() {
  converted_.data.clear();
  decoded_to_end_ = false;
  const WaveSampleBlock source{reinterpret_cast<const plat::WaveFormatEx*>(file_format_.data()),
                               static_cast<uint32_t>(file_format_.size()), 0, nullptr};
  return converter_.Begin(&converted_, source);
}

bool CDSBSObj::DecodeChunks() {
  // Enough chunks to fill a half; a chunk decodes to a varying amount (MPEG frames do not
  // follow the chunk edges), so the decoded samples wait here until a half takes them. A bounded
  // number of reads: a member whose chunks decode to nothing ends instead of spinning.
  if (loop_) decoded_to_end_ = false;  // played again looping after it ended: the next pass
  for (int reads = 0; converted_.bytes() < half_ && !decoded_to_end_ && reads < 64; ++reads) {
    const int32_t remaining = data_size_ - data_read_;
    bool ok = true;
    if (remaining < static_cast<int32_t>(chunk_)) {
      last_read_ = std::max(ReadMember(0, static_cast<uint32_t>(std::max(remaining, 0))), 0);
      ok = converter_.Continue(&converted_, read_buffer_.data(), static_cast<uint32_t>(last_read_)) &&
           converter_.End(&converted_);
      if (ok && loop_) {
        // The next pass decodes from the data start with a fresh decoder, as the first one did.
        reader_.Seek(0, data_start_);
        data_read_ = std::max(ReadMember(static_cast<uint32_t>(last_read_), chunk_ - last_read_), 0);
        ok = converter_.Continue(&converted_, read_buffer_.data() + last_read_, static_cast<uint32_t>(data_read_));
      } else {
        decoded_to_end_ = true;
      }
    } else {
      const int32_t got = std::max(ReadMember(0, chunk_), 0);
      data_read_ += got;
      ok = converter_.Continue(&converted_, read_buffer_.data(), static_cast<uint32_t>(got));
      // The member ended early: what was decoded plays out.
      if (ok && got < static_cast<int32_t>(chunk_)) {
        ok = converter_.End(&converted_);
        decoded_to_end_ = true;
      }
    }
    if (!ok) return false;
  }
  return true;
}

bool CDSBSObj::CreateBuffer(CDSObj* device, const plat::WaveFormatEx* format, uint32_t bytes) {
  CDSBSObj::Release();
  if (device == nullptr || !device->CreateStreamSoundBuffer(this, format, bytes)) return false;
  half_ = bytes / 2;
  const plat::NotifyPosition positions[3] = {{0}, {half_}, {plat::kNotifyOffsetStop}};
  if (buffer()->SetNotificationPositions(3, positions) != plat::kSoundOk) {
    CDSBSObj::Release();
    return false;
  }
  return true;
}

void CDSBSObj::Refill(int half) {
  const uint32_t offset = half == 0 ? 0 : half_;
  const uint8_t silence_byte = pcm_format_.bits_per_sample == 8 ? 0x80 : 0x00;
  if (silent_halves_ != 0) {
    if (silent_halves_ == 3) {
      silent_halves_ = 0;
      stop_request_.store(true);
    } else {
      const std::vector<uint8_t> silence(half_, silence_byte);
      WriteBuffer(offset, silence.data(), half_);
      ++silent_halves_;
    }
    return;
  }
  std::vector<uint8_t> block(half_, silence_byte);
  if (!IsPcm()) {
    // A block that cannot be converted ends the sound: what is in the buffer plays out, then
    // silence, instead of the buffer repeating its contents.
    const bool ok = DecodeChunks();
    const uint32_t bytes = ok ? std::min(converted_.bytes(), half_) : 0;
    std::memcpy(block.data(), converted_.data.data(), bytes);
    converted_.data.erase(converted_.data.begin(), converted_.data.begin() + bytes);
    if (!ok || (decoded_to_end_ && converted_.data.empty()) || bytes == 0) {
      converted_.data.clear();
      decoded_to_end_ = true;
      silent_halves_ = 1;
    }
    WriteBuffer(offset, block.data(), half_);
    return;
  }
  uint32_t source_bytes = chunk_;
  const int32_t remaining = data_size_ - data_read_;
  if (remaining < static_cast<int32_t>(chunk_)) {
    last_read_ = std::max(ReadMember(0, static_cast<uint32_t>(std::max(remaining, 0))), 0);
    if (loop_) {
      // The rest of the chunk comes from the data start: a looping stream has no gap.
      reader_.Seek(0, data_start_);
      data_read_ = std::max(ReadMember(static_cast<uint32_t>(last_read_), chunk_ - last_read_), 0);
    } else {
      source_bytes = static_cast<uint32_t>(last_read_);
      silent_halves_ = 1;
    }
  } else {
    data_read_ += std::max(ReadMember(0, chunk_), 0);
  }
  std::memcpy(block.data(), read_buffer_.data(), std::min(source_bytes, half_));
  WriteBuffer(offset, block.data(), half_);
}

void CDSBSObj::StreamThread() {
  plat::SetThreadName("wave stream");
  plat::SoundBuffer* b = buffer();
  // The thread sleeps until the buffer's notifications call: a stop, from the end of the member or
  // from Stop, comes as the buffer's stop notification.
  for (;;) {
    const int32_t event = b->WaitNotification(plat::kNotifyWaitForever);
    if (event != kNotifyStart && event != kNotifyHalf) break;  // the stop notification, or anything unexpected
    // A stop asked for takes effect at the notification after the request: the refill that asks
    // for it at the end of the member leaves the second silent half to play out first.
    if (stop_request_.load()) {
      b->Stop();
      continue;
    }
    Refill(event == kNotifyStart ? 1 : 0);
  }
  b->ResetNotifications();
  b->SetStreamed(false);
  running_.store(false);
  finished_.store(true);
}

bool CDSBSObj::StartStream(bool loop) {
  if (half_ == 0 || buffer() == nullptr) return false;
  if (short_) return loop ? CDSBObj::PlayLoop() : CDSBObj::Play();
  if (running_.load()) return false;
  if (thread_.joinable()) thread_.join();  // a stream that ended by itself
  loop_ = loop;
  stop_request_.store(false);
  silent_halves_ = 0;
  finished_.store(false);
  running_.store(true);
  // The buffer starts here, so the player reports playing from this call on.
  buffer()->ResetNotifications();
  buffer()->SetStreamed(true);
  buffer()->Play(plat::kPlayLooping);
  try {
    thread_ = std::thread(&CDSBSObj::StreamThread, this);
  } catch (const std::system_error&) {
    buffer()->Stop();
    buffer()->ResetNotifications();
    buffer()->SetStreamed(false);
    running_.store(false);
    finished_.store(true);
    return false;
  }
  return true;
}

bool CDSBSObj::Play() {
  return StartStream(false);
}

bool CDSBSObj::PlayLoop() {
  return StartStream(true);
}

bool CDSBSObj::IsPlaying() {
  return !finished_.load();
}

void CDSBSObj::Stop() {
  if (!IsCreated() || half_ == 0) return;
  if (short_) {
    CDSBObj::Stop();
    return;
  }
  // Joined rather than polled with a time limit: nothing is freed while the thread still reads.
  StopThread();
  running_.store(false);
}

bool CDSBSObj::Rewind(int position) {
  if (buffer() == nullptr || !finished_.load() || short_ || chunk_ == 0 || position != 0) return false;
  if (thread_.joinable()) thread_.join();
  if (!reader_.Seek(0, data_start_)) return false;
  data_read_ = 0;
  silent_halves_ = 0;
  if (!IsPcm() && !RestartDecoder()) return false;
  buffer()->SetCurrentPosition(0);
  Refill(0);
  return true;
}

void CDSBSObj::StopThread() {
  if (!thread_.joinable()) return;
  stop_request_.store(true);
  // Stopping the buffer wakes the thread with the stop notification.
  if (buffer() != nullptr) buffer()->Stop();
  thread_.join();
}

void CDSBSObj::Free() {
  StopThread();
  running_.store(false);
  finished_.store(true);
  file_format_.clear();
  read_buffer_.clear();
  read_buffer_.shrink_to_fit();
  converted_.data.clear();
  converter_.Close();
  decoded_to_end_ = false;
  chunk_ = half_ = 0;
  data_read_ = last_read_ = data_start_ = 0;
  short_ = false;
  silent_halves_ = 0;
  reader_.Close();
  reader_.Delete();
}

void CDSBSObj::Release() {
  CDSBSObj::Stop();
  CDSBObj::Release();
}
