// Rendering the sound device's output on demand in tests, and measuring what came out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CDSObj;

namespace testing_support {

// Creates the device headless (rendered on demand) with the current capability policy.
bool CreateHeadlessSound(CDSObj* ds, bool use_hardware = true);
// Renders `frames` stereo frames in slices of `slice` frames, as an output callback would.
std::vector<int16_t> RenderSound(CDSObj* ds, uint32_t frames, uint32_t slice = 441);
// One channel (0 left, 1 right) of interleaved stereo.
std::vector<int16_t> ChannelOf(const std::vector<int16_t>& stereo, int channel);
// Root mean square of samples [begin, end).
double Rms(const std::vector<int16_t>& samples, size_t begin, size_t end);
// Sign changes in [begin, end): twice the frequency times the duration for a clean tone.
int ZeroCrossings(const std::vector<int16_t>& samples, size_t begin, size_t end);

}  // namespace testing_support
