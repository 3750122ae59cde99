// Every screen effect and scene transition run from its start to its end over a full-screen
// background, each frame's snapshot and drawing done on this one thread: the most expensive frame
// of each against the 16 ms frame. Then the cross-fade and the mask fade drawn through the device
// side by side with the same composite done by pixman on the same buffers.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "engine/app/morvane.h"
#include "game/screen_table.h"
#include "media/graphics/kg_encoder.h"
#include "platform/gfx/gfx_lock.h"
#include "platform/system/file.h"
#include "platform/system/headless.h"
#include "tools/fpk_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameMs = 16.0;
constexpr double kBudgetMs = 4.0;
constexpr int kRuns = 5;
// Effects that run until stopped are measured over this many frames.
constexpr int kOpenEndedFrames = 120;

uint32_t OldPixel(int32_t x, int32_t y) {
  return 0xFF000000u | static_cast<uint32_t>(x * 255 / 800) << 16 | static_cast<uint32_t>(y * 255 / 600) << 8 | 0x60;
}
uint32_t NewPixel(int32_t x, int32_t y) {
  return 0xFF000000u | static_cast<uint32_t>(255 - y * 255 / 600) << 16 | static_cast<uint32_t>((x * 3) & 0xFF) << 8;
}

std::string Kg(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = pixel(x, y);
  return EncodeKG(static_cast<uint32_t>(w), static_cast<uint32_t>(h), px.data());
}

// The pictures the effects load, in "chip.fpk" of a folder made the current one.
bool WritePictures(const std::filesystem::path& folder) {
  auto soft_disc = [](int32_t x, int32_t y, int32_t cx, int32_t cy, double r) {
    const double d = std::hypot(x - cx, y - cy);
    return static_cast<uint32_t>(std::clamp((r - d) * 8.0, 0.0, 255.0));
  };
  std::vector<fpk::MemberInput> members = {
      {"rad2.kg",
       Kg(256, 256,
          [&](int32_t x, int32_t y) { return soft_disc(x, y, 128, 128, 120) << 24 | ((x ^ y) & 0xFF) * 0x10101u; })},
      {"ray.kg", Kg(256, 512,
                    [&](int32_t x, int32_t y) {
                      return (y < 256 ? soft_disc(x, y, 0, 0, 250) : soft_disc(x, y, 128, 384, 100)) << 24 | 0xFFF0C0u;
                    })},
      {"wav.kg", Kg(1600, 600,
                    [](int32_t x, int32_t y) {
                      return static_cast<uint32_t>(96 + 64 * ((x / 40 + y / 30) % 2)) << 24 | 0x80C0FFu;
                    })},
      {"mask.kg", Kg(512, 512,
                     [&](int32_t x, int32_t y) {
                       if (y >= 256) return 0xFF000000u;
                       return (255 - soft_disc(x, y, x < 256 ? 128 : 384, 128, 120)) << 24;
                     })},
      {"Mask03.KG", Kg(800, 600, [](int32_t x, int32_t y) { return static_cast<uint32_t>((x + 3 * y) & 0xFF) << 24; })},
  };
  std::string bytes, error;
  if (!fpk::BuildArchive(members, fpk::WriteOptions{}, &bytes, nullptr, &error)) return false;
  std::ofstream(folder / "chip.fpk", std::ios::binary) << bytes;
  return true;
}

void FillSurface(CDD9Surface* s, uint32_t (*pixel)(int32_t, int32_t)) {
  if (!s->Lock(nullptr, 0)) return;
  for (int32_t y = 0; y < s->GetHeight(); ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(s->GetBits() + static_cast<ptrdiff_t>(y) * s->GetPitch());
    for (int32_t x = 0; x < s->GetWidth(); ++x) row[x] = pixel(x, y);
  }
  s->Unlock();
}

// The folder of the effects' pictures, removed when the run ends.
std::filesystem::path& PictureFolder() {
  static std::filesystem::path folder;
  return folder;
}

bool SetUp(CMorvane& app) {
  plat::SetHeadless(true);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("morvane-bench-effects-" + std::to_string(Clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  PictureFolder() = folder;
  if (!WritePictures(folder)) return false;
  plat::SetCurrentFolder(folder.c_str());
  CD3D9& d3d = app.Graphics().d3d;
  if (d3d.SetDisplayMode(800, 600, plat::kFmtX8R8G8B8) != 0 || d3d.EnumAdapters() < 1) return false;
  d3d.SetManagedPool(true);
  if (!d3d.CreateDevice(0, true, 1)) return false;
  if (!app.GetSurface(0)->Create(&d3d, 800, 600, plat::kFmtUnknown, false) ||
      !app.GetSurface(6)->Create(&d3d, 800, 600, plat::kFmtUnknown, false)) {
    return false;
  }
  for (int32_t n : {23, 24}) {
    if (!app.GetTexture(n)->Create(&d3d, 800, 600, false, false, plat::kFmtUnknown)) return false;
  }
  app.SetStage(GAMESTAGE_LOGO);  // a stage without a handler: only the effect runs
  app.SetDrawBackground(true);
  app.SetDrawLowerSprites(true);
  app.SetDrawUpperSprites(true);
  app.Scene().effect = EffectState{};
  return true;
}

struct Case {
  const char* name;
  std::function<void(CMorvane&)> start;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"quake", [](CMorvane& a) { a.StartQuake(0); }},
      {"flash", [](CMorvane& a) { a.StartFlash(); }},
      {"negative", [](CMorvane& a) { a.StartNegativeEffect(0); }},
      {"shake and fade", [](CMorvane& a) { a.StartShakeFade(); }},
      {"radial lights", [](CMorvane& a) { a.StartRadialEffect(); }},
      {"ray", [](CMorvane& a) { a.StartRayEffect(); }},
      {"zoom burst", [](CMorvane& a) { a.StartZoomBurst(); }},
      {"zoom flash", [](CMorvane& a) { a.StartZoomFlash(); }},
      {"zoom flash to white", [](CMorvane& a) { a.StartZoomFlashToWhite(); }},
      {"wave", [](CMorvane& a) { a.StartWaveOverlay(); }},
      {"cross-fade", [](CMorvane& a) { a.StartTransition(1); }},
      {"mask fade", [](CMorvane& a) { a.StartMaskTransition(3, 1); }},
      {"strips vertical", [](CMorvane& a) { a.StartStripTransition(1, 1); }},
      {"strips horizontal", [](CMorvane& a) { a.StartStripTransition(2, 1); }},
      {"slide", [](CMorvane& a) { a.StartSlideTransition(2, 1); }},
      {"wipe", [](CMorvane& a) { a.StartWipeTransition(0, 1); }},
      {"iris", [](CMorvane& a) { a.StartIris(1, 0, 400, 180); }},
  };
  return cases;
}

// One frame's work as the render thread does it, after a frame step that only advances the clock
// and runs the effect's step.
// The time is the processor time this process spent on it (all of it on this one thread), which a
// busy machine does not stretch as it stretches the wall clock.
double DrawOneFrame(CMorvane& app) {
  app.SetRenderSuspended(true);
  app.UpdateFrame();
  app.SetRenderSuspended(false);
  const std::clock_t t0 = std::clock();
  app.BuildRenderSnapshot();
  app.RenderSnapshot(app.Handoff().snapshot_frame.load());
  return static_cast<double>(std::clock() - t0) * 1000.0 / CLOCKS_PER_SEC;
}

// The frame times of one whole run of the effect.
std::vector<double> RunEffect(CMorvane& app, const Case& c) {
  FillSurface(app.GetSurface(0), OldPixel);
  DrawOneFrame(app);  // the screen the transitions capture
  c.start(app);
  if (app.Scenario().script_state.pending_background != -1) {
    // What the interpreter's batch does with a transition's new background.
    FillSurface(app.GetSurface(0), NewPixel);
    app.Scenario().script_state.pending_background = -1;
  }
  std::vector<double> times;
  while (app.IsEffectActive() && static_cast<int>(times.size()) < 60000) {
    times.push_back(DrawOneFrame(app));
    if (static_cast<int>(times.size()) >= kOpenEndedFrames &&
        (app.Scene().effect.kind == EFFECT_WAVE || app.Scene().effect.kind == EFFECT_IRIS)) {
      app.StopEffect();
    }
  }
  return times;
}

bool Ready() {
  static const bool ready = SetUp(*GetMorvane());
  return ready;
}

void BM_EffectWorstFrames(benchmark::State& state) {
  CMorvane& app = *GetMorvane();
  if (!Ready()) {
    state.SkipWithError("the device could not be set up");
    return;
  }
  for (auto _ : state) {
    std::printf("%-22s %7s %10s %10s %8s\n", "effect", "frames", "worst ms", "mean ms", "budget");
    const char* only = std::getenv("BENCH_EFFECT");
    for (const Case& c : Cases()) {
      if (only != nullptr && std::string(only) != c.name) continue;
      // Per frame the fastest of the runs, so a worst frame is the effect's and not the machine's.
      std::vector<double> best;
      for (int run = 0; run < kRuns; ++run) {
        const std::vector<double> times = RunEffect(app, c);
        if (best.empty()) best = times;
        for (size_t i = 0; i < std::min(best.size(), times.size()); ++i) best[i] = std::min(best[i], times[i]);
      }
      double worst = 0, sum = 0;
      if (std::getenv("BENCH_EFFECT_FRAMES") != nullptr) {
        for (size_t i = 0; i < best.size(); ++i) std::printf("  %s frame %zu: %.3f ms\n", c.name, i, best[i]);
      }
      for (double t : best) {
        worst = std::max(worst, t);
        sum += t;
      }
      state.counters[std::string(c.name) + "_worst_ms"] = worst;
      std::printf("%-22s %7zu %10.3f %10.3f %8s  (%.1f %% of %.0f ms)\n", c.name, best.size(), worst,
                  best.empty() ? 0.0 : sum / static_cast<double>(best.size()), worst < kBudgetMs ? "ok" : "OVER",
                  worst / kFrameMs * 100.0, kFrameMs);
    }
  }
}
BENCHMARK(BM_EffectWorstFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- The device against pixman on the same buffers.

// The old background drawn and captured, as a transition starts with it.
void CaptureBackground(CMorvane& app) {
  FillSurface(app.GetSurface(0), OldPixel);
  DrawOneFrame(app);
  app.CaptureScreen(23);
  FillSurface(app.GetSurface(0), NewPixel);
  DrawOneFrame(app);
}

pixman_image_t* ImageOf(const CDD9Texture& texture) {
  const plat::PixelView v = texture.GetTiles()[0].colour->Level(0)->Pixels();
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, v.width, v.height, reinterpret_cast<uint32_t*>(v.bits), v.pitch);
}

pixman_image_t* BackBufferImage(CD3D9& d3d) {
  plat::Surface* rt = nullptr;
  d3d.GetDevice()->GetRenderTarget(0, &rt);
  const plat::PixelView v = rt->Pixels();
  pixman_image_t* image =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, v.width, v.height, reinterpret_cast<uint32_t*>(v.bits), v.pitch);
  rt->Release();
  return image;
}

// Device and pixman milliseconds of the last run of each comparison, printed at the end.
std::map<std::string, std::pair<double, double>>& Ratios() {
  static std::map<std::string, std::pair<double, double>> ratios;
  return ratios;
}

// Both ways in turn within each iteration, so both meet the same machine load, each timed by the
// process's CPU time.
template <class Ours, class Theirs>
void Interleave(benchmark::State& state, const char* name, Ours ours, Theirs theirs) {
  const bench::PairTimes t = bench::Interleave(state, ours, theirs);
  state.counters["ratio"] = t.second_ms > 0 ? t.first_ms / t.second_ms : 0;
  Ratios()[name] = {t.first_ms, t.second_ms};
}

// The cross-fade's frame: the captured screen at alpha 128 over the new background.
void BM_CrossFade_DeviceAndPixman(benchmark::State& state) {
  CMorvane& app = *GetMorvane();
  if (!Ready()) {
    state.SkipWithError("the device could not be set up");
    return;
  }
  CD3D9& d3d = app.Graphics().d3d;
  CDD9Texture& capture = *app.GetTexture(23);
  CaptureBackground(app);
  pixman_image_t* source = ImageOf(capture);
  pixman_image_t* target = BackBufferImage(d3d);
  pixman_color_t half = {0, 0, 0, 128 * 257};
  pixman_image_t* alpha = pixman_image_create_solid_fill(&half);
  Interleave(
      state, "cross-fade",
      [&] {
        d3d.BeginScene();
        capture.SetAlpha(128);
        capture.SetTintAmount(0);
        capture.SetRotation(0, 0, 0);
        const plat::GfxRect dest{0, 0, 800, 600};
        capture.Draw(&dest, nullptr, true);
        d3d.EndScene();
      },
      [&] {
        plat::GraphicsLock lock(plat::GraphicsMutex());
        pixman_image_composite32(PIXMAN_OP_OVER, source, alpha, target, 0, 0, 0, 0, 0, 0, 800, 600);
      });
  pixman_image_unref(alpha);
  pixman_image_unref(target);
  pixman_image_unref(source);
}
BENCHMARK(BM_CrossFade_DeviceAndPixman)->Unit(benchmark::kMillisecond);

// The mask fade's frame: the capture seen through the grey-level mask at level 128. pixman
// composites the capture through the mask's alpha as it stands (it has no signed add for the
// level), which is a little less work than the device does.
void BM_MaskFade_DeviceAndPixman(benchmark::State& state) {
  CMorvane& app = *GetMorvane();
  if (!Ready() || !app.LoadTexture("Mask03.KG", 22, nullptr)) {
    state.SkipWithError("the device or the mask could not be set up");
    return;
  }
  CD3D9& d3d = app.Graphics().d3d;
  CDD9Texture& capture = *app.GetTexture(23);
  CDD9Texture& mask = *app.GetTexture(22);
  CaptureBackground(app);
  pixman_image_t* source = ImageOf(capture);
  pixman_image_t* mask_image = ImageOf(mask);
  pixman_image_t* target = BackBufferImage(d3d);
  Interleave(
      state, "mask fade",
      [&] {
        d3d.BeginScene();
        capture.SetAlpha(255);
        capture.SetTintAmount(0);
        capture.SetRotation(0, 0, 0);
        const plat::GfxRect dest{0, 0, 800, 600};
        capture.DrawMultiTexture(&dest, nullptr, &mask, 128);
        d3d.EndScene();
      },
      [&] {
        plat::GraphicsLock lock(plat::GraphicsMutex());
        pixman_image_composite32(PIXMAN_OP_OVER, source, mask_image, target, 0, 0, 0, 0, 0, 0, 800, 600);
      });
  pixman_image_unref(target);
  pixman_image_unref(mask_image);
  pixman_image_unref(source);
  app.GetTexture(22)->Release();
}
BENCHMARK(BM_MaskFade_DeviceAndPixman)->Unit(benchmark::kMillisecond);

// Leaves nothing bound to the device for the global's destructor.
void TearDown(CMorvane& app) {
  app.WaitRenderIdle();
  app.StopEffect();
  for (int32_t i = 0; i < kTextureCount; ++i) app.GetTexture(i)->Release();
  for (int32_t i = 0; i < kSurfaceCount; ++i) app.GetSurface(i)->Release();
  app.Graphics().d3d.Release();
  plat::SetCurrentFolder(nullptr);
  if (!PictureFolder().empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(PictureFolder(), ignored);
  }
}

}  // namespace

int main(int argc, char** argv) {
  InstallGameScreens();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [name, ms] : Ratios()) {
    std::printf("ratio %s device / pixman = %.3f (%.3f ms vs %.3f ms, CPU, interleaved)\n", name.c_str(),
                ms.second > 0 ? ms.first / ms.second : 0.0, ms.first, ms.second);
  }
  TearDown(*GetMorvane());
  return 0;
}
