// CDSBObj: static buffers loaded whole from a WAVE member, and the base forms of the interface.
#include "media/sound/dsb_obj.h"

#include <algorithm>
#include <cstring>

#include "base/debug_trace.h"
#include "base/fpk.h"
#include "media/sound/ds_obj.h"
#include "media/sound/wave_conv.h"
#include "media/sound/wave_file.h"

namespace {

// The open member of an archive as a WAVE source, read from its start. Compressed members have
// no readable position, so the source counts what it has consumed.
class FpkWaveSource : public WaveSource {
 public:
  // A negative file size is clamped to 0, so Remaining answers 0.
  explicit FpkWaveSource(CFPK* fpk) : fpk_(fpk), size_(std::max(fpk->GetFileSize(), 0)) {}
  int32_t Read(void* buffer, int32_t count) override {
    const int32_t got = fpk_->Read(buffer, count);
    // Only positive reads move the counted position.
    if (got > 0) position_ += got;
    return got;
  }
  bool Skip(uint32_t count) override {
    // A skip past the end is refused before the archive is touched.
    if (count > Remaining()) return false;
    if (count == 0) return true;
    // The counted position advances only when the seek succeeds.
    if (!fpk_->Seek(1, static_cast<int32_t>(count))) return false;
    position_ += static_cast<int32_t>(count);
    return true;
  }
  // The remaining size is 0 once the count reaches or passes the member's size.
  uint32_t Remaining() override { return position_ < size_ ? static_cast<uint32_t>(size_ - position_) : 0; }

 private:
  CFPK* fpk_;
  int32_t size_;
  int32_t position_ = 0;
};

}  // namespace

CDSBObj::~CDSBObj() {
  buffer_.reset();
}

void CDSBObj::Attach(std::unique_ptr<plat::SoundBuffer> buffer, bool hardware, bool volume, bool pan, bool frequency) {
  // Any buffer held before is replaced and released.
  buffer_ = std::move(buffer);
  created_ = true;
  hardware_ = hardware;
  volume_ = volume;
  pan_ = pan;
  frequency_ = frequency;
}

bool CDSBObj::WriteBuffer(uint32_t offset, const uint8_t* data, uint32_t bytes) {
  if (buffer_ == nullptr || bytes == 0) return false;
  void* region1 = nullptr;
  void* region2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  // When the lock wraps around, it can hand back two regions.
  if (buffer_->Lock(offset, bytes, &region1, &bytes1, &region2, &bytes2, 0) != plat::kSoundOk) return false;
  std::memcpy(region1, data, bytes1);
  // The second region continues from the data at bytes1.
  if (region2 != nullptr && bytes2 != 0) std::memcpy(region2, data + bytes1, bytes2);
  buffer_->Unlock(region1, bytes1, region2, bytes2);
  return true;
}

bool CDSBObj::Load(CDSObj* device, const char* file, const char* pack) {
  // The previous buffer is dropped before anything is read.
  CDSBObj::Release();
  CFPK fpk;
  WaveData wave;
  bool ok = fpk.Create(pack) && fpk.Open(file);
  if (ok) {
    FpkWaveSource source(&fpk);
    ok = ReadWave(source, &wave);
  }
  // The archive is closed and deleted whether or not the read succeeded.
  fpk.Close();
  fpk.Delete();
  // A WAVE that is not PCM is converted whole to PCM; the raw format bytes and samples are handed
  // to the converter.
  if (ok && wave.format.format_tag != plat::kWaveFormatPcm) {
    // Compressed members are converted whole to PCM.
    ConvertedSampleBlock converted;
    const WaveSampleBlock source{reinterpret_cast<const plat::WaveFormatEx*>(wave.format_bytes.data()),
                                 static_cast<uint32_t>(wave.format_bytes.size()),
                                 static_cast<uint32_t>(wave.samples.size()), wave.samples.data()};
    ok = CWaveConv().Convert(&converted, source);
    // A conversion failure is reported with the member and archive names.
    if (!ok) ReportUnplayableWave(file, pack, wave.format.format_tag);
    if (ok) {
      wave.format = converted.format;
      wave.samples = std::move(converted.data);
    }
  }
  // A format whose average bytes per second is 0 is rejected.
  if (ok) ok = wave.format.avg_bytes_per_sec != 0;
  // The buffer is made exactly the size of the samples.
  if (ok) ok = CreateBuffer(device, &wave.format, static_cast<uint32_t>(wave.samples.size()));
  if (ok) {
    // A failed lock leaves the buffer as created; the load still counts.
    WriteBuffer(0, wave.samples.data(), static_cast<uint32_t>(wave.samples.size()));
    return true;
  }
  DebugTrace("失敗：CDSBObj::Load ファイルの読み込みに失敗した(%s/%s)\n", file != nullptr ? file : "",
             pack != nullptr ? pack : "");
  return false;
}

bool CDSBObj::CreateBuffer(CDSObj* device, const plat::WaveFormatEx* format, uint32_t bytes) {
  // The device's CreateSoundBuffer releases this buffer again; the call here also empties the
  // buffer when there is no device.
  Release();
  if (device == nullptr) return false;
  return device->CreateSoundBuffer(this, format, bytes);
}

void CDSBObj::Release() {
  if (buffer_ != nullptr) {
    // The volume is turned to minimum before the stop and release.
    SetVolume(plat::kVolumeMin);
    Stop();
    buffer_.reset();
  }
  // Every capability flag is cleared, so the setters below become no-ops answering true.
  created_ = hardware_ = pan_ = volume_ = frequency_ = false;
}

// Without a buffer, or when the status read fails, the answer is false.
bool CDSBObj::IsPlaying() {
  if (buffer_ == nullptr) return false;
  uint32_t status = 0;
  if (buffer_->GetStatus(&status) != plat::kSoundOk) return false;
  return (status & plat::kStatusPlaying) != 0;
}

bool CDSBObj::Rewind(int) {
  if (buffer_ == nullptr) return false;
  // The buffer is stopped first, then moved back to its start.
  Stop();
  buffer_->SetCurrentPosition(0);
  return true;
}

bool CDSBObj::SetFrequency(int frequency) {
  // Without a created buffer, the setters do nothing and report success.
  if (!created_) return true;
  // A missing capability is warned about but still answers true.
  if (!frequency_) {
    DebugTrace("警告：CDSBObj::SetFrequency 周波数変調コントロール能力がない\n");
    return true;
  }
  // A negative frequency is refused before the call.
  return frequency >= 0 && buffer_->SetFrequency(static_cast<uint32_t>(frequency)) == plat::kSoundOk;
}

bool CDSBObj::SetPan(int pan) {
  if (!created_) return true;
  if (!pan_) {
    DebugTrace("警告：CDSBObj::SetPan パンコントロール能力がない\n");
    return true;
  }
  return buffer_->SetPan(pan) == plat::kSoundOk;
}

bool CDSBObj::SetVolume(int volume) {
  if (!created_) return true;
  if (!volume_) {
    DebugTrace("警告：CDSBObj::SetVolume ボリュームコントロール能力がない\n");
    return true;
  }
  return buffer_->SetVolume(volume) == plat::kSoundOk;
}

void CDSBObj::Stop() {
  // Stop does nothing without a created buffer.
  if (created_) buffer_->Stop();
}

bool CDSBObj::PlayLoop() {
  if (!created_) return true;
  // A created buffer plays looped; without one this answers true.
  return buffer_->Play(plat::kPlayLooping) == plat::kSoundOk;
}

bool CDSBObj::Play() {
  if (!created_) return true;
  return buffer_->Play(0) == plat::kSoundOk;
}

void CDSBObj::ClearBuffer() {
  if (buffer_ == nullptr) return;
  void* region1 = nullptr;
  void* region2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  // Locking the entire buffer ignores the offset and size, so the whole buffer is filled with
  // zeros.
  if (buffer_->Lock(0, 0, &region1, &bytes1, &region2, &bytes2, plat::kLockEntireBuffer) != plat::kSoundOk) return;
  std::memset(region1, 0, bytes1);
  if (region2 != nullptr) std::memset(region2, 0, bytes2);
  buffer_->Unlock(region1, bytes1, region2, bytes2);
}
