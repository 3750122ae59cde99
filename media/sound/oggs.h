// COGGS: decodes a whole Ogg Vorbis member into one static buffer (character voices), then plays
// it as a static buffer.
#pragma once

#include "media/sound/dsb_obj.h"

class COGGS : public CDSBObj {
 public:
  COGGS() = default;
  ~COGGS() override = default;

  bool Load(CDSObj* device, const char* file, const char* pack) override;

  const plat::WaveFormatEx& GetFormat() const { return format_; }

 private:
  plat::WaveFormatEx format_{};
};
