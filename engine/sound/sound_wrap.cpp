/*
 * CSoundWrap wraps a single sound member that is opened from an archive on one channel. Open
 * releases whatever was open, then creates an Ogg player for names ending in ".ogg" or a streaming
 * wave player for anything else, and points active_ at it. Every other call forwards to active_,
 * returning false or doing nothing while no member is open. Release frees both players and clears
 * active_, and the destructor calls it.
 */
#include "engine/sound/sound_wrap.h"

#include "base/path_utils.h"
#include "media/sound/dsb_obj.h"
#include "media/sound/dsbs_obj.h"
#include "media/sound/ogg.h"

namespace {

// ".ogg" in any letter case; an extension too long for the buffer is no ".ogg".
bool IsOggName(const char* file) {
  // The buffer is zeroed and the loop compares five characters including the terminator, so
  // ".oggx" fails. A name with no extension also fails.
  char extension[8] = {};
  if (file == nullptr || GetFileExtension(file, extension, sizeof extension) == nullptr) return false;
  const char* want = ".ogg";
  for (int i = 0; i < 5; ++i) {
    char c = extension[i];
    // Only ASCII capitals are folded, so ".OGG" matches.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != want[i]) return false;
  }
  return true;
}

}  // namespace

CSoundWrap::~CSoundWrap() {
  Release();
}

void CSoundWrap::Release() {
  for (CDSBObj** player : {&ogg_, &wave_}) {
    if (*player == nullptr) continue;
    (*player)->Release();
    // Each player is released before it is deleted, and its pointer is then cleared so a second
    // call skips it.
    delete *player;
    *player = nullptr;
  }
  active_ = nullptr;
}

bool CSoundWrap::Open(CDSObj* device, const char* file, const char* pack) {
  Release();
  if (IsOggName(file)) {
    ogg_ = new COGG();
    active_ = ogg_;
  } else {
    // A member that is not Ogg Vorbis is a RIFF/WAVE member, streamed (and converted to PCM).
    wave_ = new CDSBSObj();
    active_ = wave_;
  }
  // If Load fails, the player stays allocated and active_ still points at it until the next
  // Release.
  return active_->Load(device, file, pack);
}

bool CSoundWrap::IsPlaying() {
  return active_ != nullptr && active_->IsPlaying();
}

bool CSoundWrap::Rewind(int position) {
  return active_ != nullptr && active_->Rewind(position);
}

bool CSoundWrap::SetFrequency(int frequency) {
  return active_ != nullptr && active_->SetFrequency(frequency);
}

bool CSoundWrap::SetPan(int pan) {
  return active_ != nullptr && active_->SetPan(pan);
}

bool CSoundWrap::SetVolume(int volume) {
  return active_ != nullptr && active_->SetVolume(volume);
}

void CSoundWrap::Stop() {
  if (active_ != nullptr) active_->Stop();
}

bool CSoundWrap::PlayLoop() {
  return active_ != nullptr && active_->PlayLoop();
}

bool CSoundWrap::Play() {
  return active_ != nullptr && active_->Play();
}

bool CSoundWrap::CreateBuffer(CDSObj* device, const plat::WaveFormatEx* format, uint32_t bytes) {
  return active_ != nullptr && active_->CreateBuffer(device, format, bytes);
}

void CSoundWrap::ClearBuffer() {
  if (active_ != nullptr) active_->ClearBuffer();
}

bool CSoundWrap::IsCreated() const {
  return active_ != nullptr && active_->IsCreated();
}

bool CSoundWrap::HasVolume() const {
  return active_ != nullptr && active_->HasVolume();
}
