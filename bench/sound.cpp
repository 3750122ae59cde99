// Mixes what a scene plays at once: streamed music, two sound effects and a decoded voice, for ten
// seconds of output rendered in 10 ms slices as the output callback would ask for them. Reports the
// CPU time (mixing and the stream threads' decoding) as a share of the ten seconds of audio.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "media/sound/ds_obj.h"
#include "media/sound/dsb_obj.h"
#include "media/sound/ogg.h"
#include "media/sound/oggs.h"
#include "platform/system/headless.h"
#include "tests/support/ogg_fixture.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kSlice = 441;  // 10 ms
constexpr uint32_t kSeconds = 10;

// Writes the bytes to dir/name and returns the path as a string; the write itself is not checked.
std::string WriteFile(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  const std::filesystem::path p = dir / name;
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

// Builds a minimal RIFF WAVE file in memory: 16-bit mono PCM at the given rate, holding a sawtooth
// that climbs from -10000 towards 9999 in steps of 97.
std::string Wave(uint32_t rate, double seconds) {
  const uint32_t frames = static_cast<uint32_t>(rate * seconds);
  std::string samples(frames * 2, '\0');
  for (uint32_t i = 0; i < frames; ++i) {
    const int16_t v = static_cast<int16_t>((i * 97) % 20000 - 10000);
    samples[2 * i] = static_cast<char>(v & 0xFF);
    samples[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  // These copy the host's byte order into the header, while the samples are written little-endian
  // by hand, so the file is well formed only on a little-endian host.
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  // Format 1, one channel, the rate, rate × 2 bytes a second, 2-byte frames and 16 bits per
  // sample.
  const std::string fmt = u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
  const std::string body = "WAVEfmt " + u32(16) + fmt + "data" + u32(static_cast<uint32_t>(samples.size())) + samples;
  // The RIFF size counts everything after the size field: for 1.5 s at 22050 that is 33075 frames,
  // 66150 data bytes and a body of 66186.
  return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

void BM_SceneMix(benchmark::State& state) {
  plat::SetHeadless(true);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "morvane-bench-sound";
  std::filesystem::create_directories(dir);
  const std::string music = WriteFile(dir, "music.ogg", testing_support::MakeOggTone(44100, 2, 44100 * 12, 220));
  const std::string voice = WriteFile(dir, "voice.ogg", testing_support::MakeOggTone(22050, 1, 22050 * 4, 330));
  const std::string effect1 = WriteFile(dir, "effect1.wav", Wave(22050, 1.5));
  const std::string effect2 = WriteFile(dir, "effect2.wav", Wave(44100, 0.8));

  CDSObj ds;
  if (!ds.Create(nullptr, true)) {
    state.SkipWithError("no sound device");
    return;
  }
  std::vector<int16_t> out(kSlice * 2);
  double share = 0;
  for (auto _ : state) {
    COGG bgm;
    COGGS cv;
    CDSBObj se1, se2;
    if (!bgm.Load(&ds, music.c_str(), "") || !cv.Load(&ds, voice.c_str(), "") || !se1.Load(&ds, effect1.c_str(), "") ||
        !se2.Load(&ds, effect2.c_str(), "")) {
      state.SkipWithError("fixtures did not load");
      break;
    }
    se1.SetPan(-3000);
    se2.SetFrequency(30000);
    bgm.SetVolume(-600);
    // The clock starts before the sounds start, so their opening decoding is counted.
    const std::clock_t start = std::clock();
    bgm.PlayLoop();
    cv.Play();
    se1.PlayLoop();
    se2.PlayLoop();
    // 1000 slices of 441 frames make exactly 441000 frames, ten seconds at 44100.
    for (uint32_t done = 0; done < kRate * kSeconds; done += kSlice) {
      ds.GetDevice()->Render(out.data(), kSlice);
      benchmark::DoNotOptimize(out.data());
    }
    bgm.Stop();
    const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    // Ten seconds of audio is the denominator, so 0.05 s of CPU gives 0.5%; each iteration
    // overwrites share, so only the last one is reported.
    share = cpu / kSeconds;
  }
  state.counters["cpu_share_percent"] = share * 100.0;
  std::printf("sound: CPU time for %u s of audio (music, two effects, a voice): %.3f %% of real time\n", kSeconds,
              share * 100.0);
  // The generated files are removed only after all iterations have run.
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SceneMix)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
