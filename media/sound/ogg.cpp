// COGG: the streamed Ogg player. The stream thread owns the ring, the positions, the end state
// and the decoder while it runs; the main thread touches them only after joining it.
#include "media/sound/ogg.h"

#include <chrono>
#include <cstring>

#include "media/sound/ds_obj.h"
#include "media/sound/ogg_lock.h"
#include "platform/system/clock.h"

namespace {

constexpr uint32_t kRingHalves = 6;       // positions run modulo six halves
constexpr uint32_t kRingAllocHalves = 7;  // the seventh is spare room
// Stop and Free wait no longer than this for the stream thread.
constexpr std::chrono::milliseconds kStopWait{2000};

}  // namespace

COGG::COGG() {
  OGG_CriticalSection.AddUser();
}

COGG::~COGG() {
  Free();
  OGG_CriticalSection.RemoveUser();
}

bool COGG::Load(CDSObj* device, const char* file, const char* pack) {
  COGG::Release();
  bool ok = reader_.Create(pack) && reader_.Open(file);
  if (ok) {
    ok = ov_open_callbacks(&reader_, &decoder_, nullptr, 0, kOggArchiveCallbacksLocked) == 0;
    decoder_open_ = ok;
  }
  const vorbis_info* info = ok ? ov_info(&decoder_, -1) : nullptr;
  ok = info != nullptr && info->channels > 0 && info->channels <= 2 && info->rate > 0;
  if (ok) {
    format_ = {plat::kWaveFormatPcm,
               static_cast<uint16_t>(info->channels),
               static_cast<uint32_t>(info->rate),
               static_cast<uint32_t>(info->rate) * info->channels * 2,
               static_cast<uint16_t>(info->channels * 2),
               16,
               0};
    // Half a second, in whole sample frames: every refill and every ring span then ends on a frame
    // boundary (at 11025 Hz mono half of the byte rate is an odd number of bytes).
    half_ = format_.avg_bytes_per_sec / 2 / format_.block_align * format_.block_align;
    ok = half_ > 0 && CreateBuffer(device, &format_, 2 * half_);
  }
  if (ok) {
    ring_.assign(static_cast<size_t>(kRingAllocHalves) * half_, 0);
    Prepare();
    return true;
  }
  Free();
  return false;
}

void COGG::Prepare() {
  end_state_ = 0;
  write_position_ = read_position_ = end_position_ = 0;
  prepared_loop_ = loop_;
  DecodeAhead();
  FillHalf(0);
  fresh_ = true;
}

bool COGG::CreateBuffer(CDSObj* device, const plat::WaveFormatEx* format, uint32_t bytes) {
  if (device == nullptr || !device->CreateStreamSoundBuffer(this, format, bytes)) return false;
  half_ = buffer()->GetSize() / 2;
  const plat::NotifyPosition positions[3] = {{0}, {half_}, {plat::kNotifyOffsetStop}};
  if (buffer()->SetNotificationPositions(3, positions) != plat::kSoundOk) {
    COGG::Release();
    return false;
  }
  return true;
}

void COGG::DecodeAhead() {
  if (end_position_ != 0 || half_ == 0) return;
  const uint32_t ring = kRingHalves * half_;
  if (write_position_ == ring) write_position_ = 0;
  if (read_position_ == ring) read_position_ = 0;
  // Up to two spans, always keeping one half free before the read position.
  uint32_t end1;
  bool second = false;
  uint32_t end2 = 0;
  if (write_position_ < read_position_) {
    if (read_position_ - write_position_ <= half_) return;
    end1 = read_position_ - half_;
  } else if (read_position_ == 0) {
    if (ring - write_position_ <= half_) return;
    end1 = ring - half_;
  } else {
    end1 = ring;
    if (read_position_ > half_) {
      second = true;
      end2 = read_position_ - half_;
    }
  }
  const bool ended = DecodeSpan(write_position_, end1);
  write_position_ = end1 == ring ? 0 : end1;
  if (ended || !second) return;
  DecodeSpan(write_position_, end2);
  write_position_ = end2;
}

bool COGG::DecodeSpan(uint32_t from, uint32_t to) {
  const uint32_t ring = kRingHalves * half_;
  uint32_t position = from;
  bool restarted_empty = false;  // a loop restart that has given no data yet
  while (position < to) {
    const long got = ov_read(&decoder_, reinterpret_cast<char*>(ring_.data() + position),
                             static_cast<int>(to - position), 0, 2, 1, &current_section_);
    if (got > 0) {
      position += static_cast<uint32_t>(got);
      restarted_empty = false;
      continue;
    }
    // End of the member, or a decode error, which counts as the end.
    if (loop_ && !restarted_empty && ov_raw_seek(&decoder_, 0) == 0) {
      // A looping stream goes on from the start in the same span, without a gap.
      restarted_empty = true;
      continue;
    }
    std::memset(ring_.data() + position, 0, to - position);
    if (loop_) return false;  // nothing to loop over: this span stays silent
    uint32_t end = position;
    if (end > ring) end -= ring;
    if (end == 0) end = ring;
    end_position_ = (end + half_ - 1) / half_ * half_;
    return true;
  }
  return false;
}

void COGG::FillHalf(int half) {
  plat::SoundBuffer* b = buffer();
  if (b == nullptr) return;
  if (end_state_ >= 2) {
    b->Stop();
    return;
  }
  const uint32_t ring = kRingHalves * half_;
  if (end_state_ == 1) {
    end_state_ = 2;
    const std::vector<uint8_t> silence(half_, 0);
    WriteBuffer(half == 0 ? 0 : half_, silence.data(), half_);
    return;
  }
  WriteBuffer(half == 0 ? 0 : half_, ring_.data() + read_position_, half_);
  read_position_ += half_;
  end_state_ = read_position_ == end_position_ ? 1 : 0;
  if (read_position_ >= ring) read_position_ -= ring;
}

void COGG::StreamThread() {
  plat::SetThreadName("ogg stream");
  plat::SoundBuffer* b = buffer();
  // The thread sleeps until the buffer's notifications call: a stop, from the end of the member or
  // from StopThread, comes as the buffer's stop notification.
  for (;;) {
    const int32_t event = b->WaitNotification(plat::kNotifyWaitForever);
    if (event == kNotifyStart) {
      FillHalf(1);
      DecodeAhead();
    } else if (event == kNotifyHalf) {
      FillHalf(0);
      DecodeAhead();
    } else {
      break;  // the stop notification, or anything unexpected
    }
    if (stop_request_.load()) b->Stop();
  }
  b->ResetNotifications();
  b->SetStreamed(false);
  running_.store(false);
}

bool COGG::StartStream(bool loop) {
  if (buffer() == nullptr || running_.load()) return false;
  JoinThread();  // a stream that ended by itself
  loop_ = loop;
  if (fresh_ && prepared_loop_ != loop) {
    // Load and Rewind decode ahead before they know how the member will be played: a short member
    // filled for one play would end in the ring and never loop, a looped one would repeat.
    ov_raw_seek(&decoder_, 0);
    Prepare();
  }
  fresh_ = false;
  stop_request_.store(false);
  running_.store(true);
  // The buffer starts here rather than on the thread, so the player reports playing from this
  // call on; the notification of offset 0 waits for the thread.
  buffer()->ResetNotifications();
  buffer()->SetStreamed(true);
  buffer()->Play(plat::kPlayLooping);
  // Above normal where the system allows it, so refills keep ahead of the play cursor.
  if (!thread_.Start([this] { StreamThread(); }, plat::ThreadPriority::kAboveNormal)) {
    buffer()->Stop();
    buffer()->ResetNotifications();
    buffer()->SetStreamed(false);
    running_.store(false);
    return false;
  }
  return true;
}

bool COGG::Play() {
  return StartStream(false);
}
bool COGG::PlayLoop() {
  return StartStream(true);
}

void COGG::JoinThread() {
  thread_.Join();
}

bool COGG::StopThread() {
  if (!thread_.IsStarted()) return true;
  stop_request_.store(true);
  // Stopping the buffer wakes the thread with the stop notification.
  if (running_.load() && buffer() != nullptr) buffer()->Stop();
  const auto start = std::chrono::steady_clock::now();
  while (running_.load() && std::chrono::steady_clock::now() - start < kStopWait) plat::SleepMs(1);
  if (running_.load()) return false;
  thread_.Join();  // its last act is done: this returns at once
  return true;
}

void COGG::Stop() {
  if (buffer() == nullptr) return;
  // A thread that does not end in time is left to end by itself; the next Play or Free joins it.
  StopThread();
  running_.store(false);
}

bool COGG::Rewind(int) {
  if (buffer() == nullptr || running_.load()) return false;
  JoinThread();
  buffer()->SetCurrentPosition(0);
  ov_raw_seek(&decoder_, 0);
  Prepare();
  return true;
}

void COGG::Free() {
  // A thread still running after the bounded wait owns the ring, the decoder and the buffer:
  // they cannot be freed under it, so it is waited out.
  if (!StopThread()) JoinThread();
  running_.store(false);
  ring_.clear();
  ring_.shrink_to_fit();
  if (decoder_open_) {
    ov_clear(&decoder_);  // closes the member through the close callback
    decoder_open_ = false;
  }
  stop_request_.store(false);
  loop_ = false;
  half_ = 0;
  end_state_ = 0;
  fresh_ = prepared_loop_ = false;
  reader_.Close();
  reader_.Delete();
  write_position_ = read_position_ = end_position_ = 0;
}

void COGG::Release() {
  COGG::Stop();
  Free();
  CDSBObj::Release();
}
