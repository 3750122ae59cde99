// Movies and streamed WAVE: an 800x600 MPEG-1 movie at 30 frames a second played from an archive
// member in real time through the frame grabber, each new picture copied into a screen-sized
// surface as the render thread does (CPU share of one core; bench/movie_window.sh measures the game's
// movie screen in a real window beside ffplay); the player's decoding alone against the codec
// library's own decode loop over the same movie; and what a streamed IMA ADPCM sound adds to the
// mixing of ten seconds of output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "media/graphics/d3d9.h"
#include "media/graphics/surface.h"
#include "media/sound/ds_obj.h"
#include "media/sound/dsb_obj.h"
#include "media/sound/dsbs_obj.h"
#include "media/video/vmr_video.h"
#include "platform/gfx/surface.h"
#include "platform/system/clock.h"
#include "platform/system/headless.h"
#include "platform/video/movie_encoder.h"
#include "platform/video/wave_codec.h"
#include "tools/fpk_writer.h"

namespace {

constexpr int kSeconds = 10;

double CpuSeconds(std::clock_t since) {
  return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC;
}

struct Fixture {
  std::filesystem::path dir;
  std::string movie;
  std::string pack;
  Fixture() {
    plat::SetHeadless(true);
    dir = std::filesystem::temp_directory_path() / "morvane-bench-movie";
    std::filesystem::create_directories(dir);
    plat::MovieSpec spec;
    spec.width = 800;
    spec.height = 600;
    spec.frames = 30 * kSeconds;
    std::string error;
    plat::MakeMovie(spec, &movie, &error);
    std::string archive;
    fpk::BuildArchive({{"OP.MPG", movie, fpk::Packing::kStored}}, fpk::WriteOptions(), &archive, nullptr, &error);
    pack = (dir / "movie.fpk").string();
    std::ofstream(pack, std::ios::binary).write(archive.data(), static_cast<std::streamsize>(archive.size()));
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

// A sink that takes frames and does nothing with them.
class NullSink : public plat::VideoSink {
 public:
  bool CheckFormat(const plat::VideoFrameFormat& f) override { return f.bits_per_pixel == 24; }
  void SetFormat(const plat::VideoFrameFormat&) override {}
  void RenderSample(const std::shared_ptr<const plat::VideoSample>&) override {}
};

struct MemorySource : plat::MovieSource {
  const std::string* bytes;
  int64_t position = 0;
  explicit MemorySource(const std::string* b) : bytes(b) {}
  int32_t Read(uint8_t* buffer, int32_t count) override {
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes->size()) - position);
    if (n <= 0) return 0;
    std::memcpy(buffer, bytes->data() + position, static_cast<size_t>(n));
    position += n;
    return static_cast<int32_t>(n);
  }
  bool SetPosition(int64_t p) override {
    if (p < 0 || p > static_cast<int64_t>(bytes->size())) return false;
    position = p;
    return true;
  }
  int64_t Size() override { return static_cast<int64_t>(bytes->size()); }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Both sides decode with the codec library's default settings (one decoding thread, no skipping)
// and keep every picture in its decoded format; each iteration times the library loop and then the
// player by the process's CPU time, so both meet the same machine load.
void BM_DecodeAgainstLibrary(benchmark::State& state) {
  const std::string& movie = Data().movie;
  std::vector<double> library, player, ratio;
  for (auto _ : state) {
    std::clock_t start = std::clock();
    const int64_t frames = plat::DecodeMovieDirect(movie);
    library.push_back(CpuSeconds(start));
    // The player with its clock far ahead: every picture is decoded and dropped unconverted.
    plat::SetClockOverride(true, 0);
    MemorySource source(&movie);
    NullSink sink;
    plat::MoviePlayer p;
    std::string error;
    start = std::clock();
    if (!p.Open(&source, &sink, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    p.Run();
    plat::AdvanceClock(100000000);
    int32_t code = 0;
    // Waits for the end without waking: the clock is past every picture, so only the end answers.
    while (!p.GetEvent(&code)) p.CatchUp(60000);
    p.Close();
    player.push_back(CpuSeconds(start));
    ratio.push_back(player.back() / library.back());
    plat::SetClockOverride(false);
    if (frames != 30 * kSeconds) state.SkipWithError("the movie did not decode whole");
  }
  if (ratio.empty()) return;
  const auto [low, high] = std::minmax_element(ratio.begin(), ratio.end());
  state.counters["library_ms"] = Median(library) * 1000;
  state.counters["player_ms"] = Median(player) * 1000;
  state.counters["ratio"] = Median(ratio);
  std::printf(
      "movie: decoding %d frames of 800x600 MPEG-1, median of %zu: library loop %.1f ms, player %.1f ms (%.2fx, "
      "range %.2f-%.2fx)\n",
      30 * kSeconds, ratio.size(), Median(library) * 1000, Median(player) * 1000, Median(ratio), *low, *high);
}
BENCHMARK(BM_DecodeAgainstLibrary)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_PlayToScreenSurface(benchmark::State& state) {
  CD3D9 d3d;
  if (d3d.SetDisplayMode(800, 600, plat::kFmtX8R8G8B8) != 0 || d3d.EnumAdapters() < 1 ||
      !d3d.CreateDevice(0, true, 1)) {
    state.SkipWithError("no device");
    return;
  }
  double share = 0;
  int64_t shown = 0;
  for (auto _ : state) {
    CDD9Surface frame;
    frame.Create(&d3d, 800, 600, d3d.GetBackBufferFormat(), false);
    CVMRVideo video;
    video.SetD3D(&d3d);
    video.SetWindow(1);
    video.SetRenderMode(VIDEO_RENDER_GRABBER);
    if (!video.Load("OP.MPG", Data().pack.c_str())) {
      state.SkipWithError("the movie did not load");
      break;
    }
    const std::clock_t start = std::clock();
    const auto wall = std::chrono::steady_clock::now();
    video.Run();
    // The render thread's part, looked at 60 times a second: a new picture straight into the
    // screen-sized surface, nothing between pictures.
    while (video.IsPlaying()) {
      CGrabRenderer* grabber = video.GetGrabRenderer();
      if (grabber->HasNewSample()) grabber->DrawHeldSample(frame.GetSurface()->Pixels());
      video.HandleEvents();
      std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    share = CpuSeconds(start) / seconds;
    shown = video.GetPlayer().GetStats().frames_shown;
  }
  state.counters["cpu_share_percent"] = share * 100;
  state.counters["frames_shown"] = static_cast<double>(shown);
  std::printf(
      "movie: 800x600 MPEG-1 at 30 frames/s decoded, converted and copied to the screen surface: %.1f %% "
      "of one core (%lld frames shown)\n",
      share * 100, static_cast<long long>(shown));
}
BENCHMARK(BM_PlayToScreenSurface)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamedWave(benchmark::State& state) {
  constexpr uint32_t kRate = 44100, kSlice = 441;
  std::vector<int16_t> pcm(kRate * 12 * 2);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i * 37) % 16000 - 8000);
  std::string ima, plain, error;
  plat::EncodeWaveFile("ima", 2, kRate, pcm.data(), pcm.size() / 2, &ima, &error);
  plat::EncodeWaveFile("pcm", 2, kRate, pcm.data(), pcm.size() / 2, &plain, &error);
  const std::string ima_path = (Data().dir / "ima.wav").string(), pcm_path = (Data().dir / "pcm.wav").string();
  std::ofstream(ima_path, std::ios::binary).write(ima.data(), static_cast<std::streamsize>(ima.size()));
  std::ofstream(pcm_path, std::ios::binary).write(plain.data(), static_cast<std::streamsize>(plain.size()));
  CDSObj ds;
  if (!ds.Create(nullptr, true)) {
    state.SkipWithError("no sound device");
    return;
  }
  std::vector<int16_t> out(kSlice * 2);
  auto render = [&] {
    const std::clock_t start = std::clock();
    for (uint32_t done = 0; done < kRate * kSeconds; done += kSlice) ds.GetDevice()->Render(out.data(), kSlice);
    return CpuSeconds(start);
  };
  double added = 0;
  for (auto _ : state) {
    CDSBObj whole;
    whole.Load(&ds, pcm_path.c_str(), "");
    whole.Play();
    const double base = render();
    whole.Release();
    CDSBSObj stream;
    stream.Load(&ds, ima_path.c_str(), "");
    stream.Play();
    const double streamed = render();
    stream.Release();
    added = (streamed - base) / kSeconds;
  }
  state.counters["added_cpu_percent"] = added * 100;
  std::printf("wave: a streamed IMA ADPCM sound adds %.3f %% of one core over a static PCM one\n", added * 100);
}
BENCHMARK(BM_StreamedWave)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
