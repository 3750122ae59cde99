/*
 * Drives the sound device by hand. CreateHeadlessSound must come first, so that output is produced
 * only when RenderSound asks for it. RenderSound then pulls interleaved stereo in slices. The
 * measuring functions work on any sample vector.
 */
#include "tests/support/sound_render.h"

#include <algorithm>
#include <cmath>

#include "media/sound/ds_obj.h"
#include "platform/system/headless.h"

namespace testing_support {

bool CreateHeadlessSound(CDSObj* ds, bool use_hardware) {
  // Headless mode is set for the whole process before the device is created, and nothing here sets
  // it back.
  plat::SetHeadless(true);
  return ds->Create(nullptr, use_hardware) && ds->GetDevice()->IsRenderedOnDemand();
}

std::vector<int16_t> RenderSound(CDSObj* ds, uint32_t frames, uint32_t slice) {
  // Two int16 samples per frame, left then right.
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  for (uint32_t done = 0; done < frames;) {
    // The last slice is shorter: 1000 frames in slices of 441 render as 441, 441 and 118.
    const uint32_t n = std::min(slice, frames - done);
    ds->GetDevice()->Render(out.data() + static_cast<size_t>(done) * 2, n);
    done += n;
  }
  return out;
}

std::vector<int16_t> ChannelOf(const std::vector<int16_t>& stereo, int channel) {
  std::vector<int16_t> out;
  out.reserve(stereo.size() / 2);
  for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end) {
  end = std::min(end, samples.size());
  // An end past the data is clipped to its size, and an empty range gives 0 instead of dividing by
  // zero.
  if (begin >= end) return 0.0;
  double sum = 0.0;
  for (size_t i = begin; i < end; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(end - begin));
}

int ZeroCrossings(const std::vector<int16_t>& samples, size_t begin, size_t end) {
  end = std::min(end, samples.size());
  int count = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    // A sign change is counted between negative and non-negative samples, so zero counts as
    // positive.
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++count;
  }
  return count;
}

}  // namespace testing_support
