// Decoding an 800x600 character picture from KG against decoding the same picture from PNG with
// libpng. Prints the time ratio (PNG time / KG time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/graphics/kg_encoder.h"
#include "media/graphics/kg_image.h"
#include "platform/image/image_file.h"

namespace {

constexpr uint32_t kWidth = 800, kHeight = 600;

// A standing character: transparent surroundings, an opaque figure with soft, half-transparent
// edges, and varied colours inside.
std::vector<uint32_t> MakeCharacter() {
  // Row-major, one 32-bit pixel per position, with alpha in the top byte as both encoders receive
  // it.
  std::vector<uint32_t> px(kWidth * kHeight);
  uint32_t state = 12345;
  for (uint32_t y = 0; y < kHeight; ++y) {
    // The figure's half-width swings with y in a 200-row cycle: 120 at y = 0, up to 169 at y =
    // 199, then back to 120.
    const int half = 120 + static_cast<int>(y % 200) / 4;
    for (uint32_t x = 0; x < kWidth; ++x) {
      const int d = std::abs(static_cast<int>(x) - 400);
      // A fixed-seed congruential step gives each pixel some noise, the same on every run.
      state = state * 1103515245u + 12345u;
      // Inside the half-width, alpha is 255. The next six columns fade by 40 each (255, 215, 175,
      // 135, 95, 55), and beyond them the pixels are fully transparent.
      uint32_t a = d < half ? 255 : d < half + 6 ? static_cast<uint32_t>(255 - (d - half) * 40) : 0;
      // Transparent pixels are all zero, so they carry no noise. Inside the figure, red and green
      // follow position and blue takes six bits of noise.
      const uint32_t rgb = a == 0 ? 0 : (((x * 3) & 0xFF) << 16) | (((y * 5) & 0xFF) << 8) | ((state >> 24) & 0x3F);
      px[y * kWidth + x] = (a << 24) | rgb;
    }
  }
  return px;
}

// Both encodings of one picture are built once, on first use, so encoding is never part of a timed
// loop.
struct Files {
  std::string kg;
  std::string png;
  Files() {
    const std::vector<uint32_t> px = MakeCharacter();
    kg = EncodeKG(kWidth, kHeight, px.data());
    plat::WritePng(kWidth, kHeight, px.data(), &png);
  }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

// The output is sized from the decoded header's width and height. Resizing to the same size keeps
// the vector's storage, so repeated decodes do not reallocate.
void DecodeKG(const std::string& file, std::vector<uint32_t>* out) {
  CKG kg;
  kg.LoadFromMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  out->resize(static_cast<size_t>(kg.GetWidth()) * kg.GetHeight());
  kg.Decode(out->data());
}

void BM_DecodeKG(benchmark::State& state) {
  std::vector<uint32_t> out;
  for (auto _ : state) {
    DecodeKG(TheFiles().kg, &out);
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput counts decoded bytes, 800 x 600 x 4 = 1,920,000 per decode, the same for both
  // decoders.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_DecodeKG);

void BM_DecodePng(benchmark::State& state) {
  plat::DecodedImage image;
  for (auto _ : state) {
    plat::DecodeImageFromMemory(TheFiles().png.data(), TheFiles().png.size(), &image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_DecodePng);

// Both decoders on the same picture in the same run, alternating, for the ratio.
double SecondsPerDecode(bool kg, int rounds) {
  std::vector<uint32_t> out;
  plat::DecodedImage image;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    if (kg) {
      DecodeKG(TheFiles().kg, &out);
    } else {
      plat::DecodeImageFromMemory(TheFiles().png.data(), TheFiles().png.size(), &image);
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both start at 1e9 seconds so that the first measurement always replaces them. Taking the
  // minimum of five batches of 20 discounts batches slowed by other load.
  double kg = 1e9, png = 1e9;
  for (int i = 0; i < 5; ++i) {
    kg = std::min(kg, SecondsPerDecode(true, 20));
    png = std::min(png, SecondsPerDecode(false, 20));
  }
  std::printf("KG %u bytes, PNG %u bytes\n", static_cast<unsigned>(TheFiles().kg.size()),
              static_cast<unsigned>(TheFiles().png.size()));
  std::printf("800x600 decode: KG %.3f ms, PNG (libpng) %.3f ms, KG is %.1f times faster\n", kg * 1e3, png * 1e3,
              png / kg);
  return 0;
}
