// COGGS: whole-member Ogg decoding into a static buffer, on the calling thread.
#include "media/sound/oggs.h"

#include <cstring>
#include <vector>

#include "base/fpk.h"
#include "media/sound/ds_obj.h"
#include "media/sound/ogg_io.h"

bool COGGS::Load(CDSObj* device, const char* file, const char* pack) {
  CDSBObj::Release();
  CFPK fpk;
  if (!fpk.Create(pack) || !fpk.Open(file)) {
    fpk.Close();
    fpk.Delete();
    return false;
  }
  OggVorbis_File vf;
  if (ov_open_callbacks(&fpk, &vf, nullptr, 0, kOggArchiveCallbacks) != 0) {
    fpk.Close();
    fpk.Delete();
    return false;
  }
  bool ok = false;
  const vorbis_info* info = ov_info(&vf, -1);
  const ogg_int64_t frames = ov_pcm_total(&vf, -1);
  if (info != nullptr && info->channels > 0 && info->channels <= 2 && info->rate > 0) {
    format_ = {plat::kWaveFormatPcm,
               static_cast<uint16_t>(info->channels),
               static_cast<uint32_t>(info->rate),
               static_cast<uint32_t>(info->rate) * info->channels * 2,
               static_cast<uint16_t>(info->channels * 2),
               16,
               0};
    // The length comes from the member's last page; a buffer larger than the device takes is refused
    // before anything is allocated for it.
    const ogg_int64_t total = frames * format_.block_align;
    if (frames > 0 && total <= plat::kBufferSizeMax) {
      std::vector<uint8_t> pcm(static_cast<size_t>(total), 0);
      size_t offset = 0;
      while (offset < pcm.size()) {
        int section = 0;
        const long got = ov_read(&vf, reinterpret_cast<char*>(pcm.data() + offset),
                                 static_cast<int>(pcm.size() - offset), 0, 2, 1, &section);
        if (got <= 0) break;  // the rest stays silent
        offset += static_cast<size_t>(got);
      }
      ok = CreateBuffer(device, &format_, static_cast<uint32_t>(pcm.size()));
      if (ok) WriteBuffer(0, pcm.data(), static_cast<uint32_t>(pcm.size()));
    }
  }
  ov_clear(&vf);
  fpk.Close();
  fpk.Delete();
  if (!ok) CDSBObj::Release();
  return ok;
}
