// Steps and draws 600 frames of a busy scene headless: a full-screen background, three standing
// characters moving between positions (one swaying, one shaking) and moving, fading sprites (some
// turning) over both banks, 100 unless `--sprites=N` says otherwise (given more than once, each
// count is measured). Prints frames per second, the main thread's hand-off and the render thread's
// time per frame as a share of the 16 ms frame, and, at the timer's own cadence, how many of the
// frames were drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/morvane.h"
#include "game/screen_table.h"
#include "media/graphics/kg_encoder.h"
#include "platform/system/file.h"
#include "platform/system/headless.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 600;
constexpr int kDefaultSprites = 100;
// Every slot AllocSprite can hand out in the two banks.
constexpr int kMaxSprites = 2 * SpriteBanks::kSlotsPerBank;
// The sprites of the scene now: sprite n lies in bank n % 2, slot g_slots[n].
std::vector<int32_t> g_slots;
constexpr int kSpriteTextures = 4;
constexpr int kFirstSpriteTexture = 30;
constexpr int kMotionFrames = 120;
constexpr double kFrameMs = 16.0;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

bool LoadPicture(CD3D9* d3d, CDD9Texture* texture, int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
  if (!texture->Create(d3d, w, h, d3d->GetAlphaTextureFormat() != plat::kFmtUnknown, false, plat::kFmtUnknown)) {
    return false;
  }
  for (const TextureTile& t : texture->GetTiles()) {
    PictureRegion region{w, h, pixels.data(), t.rect.left, t.rect.top, t.rect.Width(), t.rect.Height()};
    if (!_TextureLoad(d3d, t.colour, t.alpha, region)) return false;
  }
  return true;
}

// Opaque inside a circle with a soft rim, transparent outside.
std::vector<uint32_t> Blob(int32_t size, uint32_t tone) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const double dx = (x - size / 2.0) / (size / 2.0), dy = (y - size / 2.0) / (size / 2.0);
      const double a = std::clamp((1.0 - std::sqrt(dx * dx + dy * dy)) * 8.0, 0.0, 1.0);
      pixels[static_cast<size_t>(y) * size + x] = static_cast<uint32_t>(a * 255) << 24 | tone;
    }
  return pixels;
}

// The device, the background in surface 0 (surface 6 beside it) and the sprites' pictures.
bool SetUpGraphics(CMorvane& app) {
  CD3D9& d3d = app.Graphics().d3d;
  if (d3d.SetDisplayMode(800, 600, plat::kFmtX8R8G8B8) != 0 || d3d.EnumAdapters() < 1) return false;
  if (!d3d.CreateDevice(0, true, 1)) return false;
  CDD9Surface* background = app.GetSurface(0);
  if (!background->Create(&d3d, 800, 600, plat::kFmtUnknown, false) ||
      !app.GetSurface(6)->Create(&d3d, 800, 600, plat::kFmtUnknown, false) || !background->Lock(nullptr, 0)) {
    return false;
  }
  for (int32_t y = 0; y < 600; ++y) {
    uint32_t* row =
        reinterpret_cast<uint32_t*>(background->GetBits() + static_cast<ptrdiff_t>(y) * background->GetPitch());
    for (int32_t x = 0; x < 800; ++x)
      row[x] =
          0xFF000000u | static_cast<uint32_t>(x * 255 / 800) << 16 | static_cast<uint32_t>(y * 255 / 600) << 8 | 0x60;
  }
  background->Unlock();
  static constexpr uint32_t kTones[kSpriteTextures] = {0xF0C040, 0x40C0F0, 0xF060A0, 0xA0F060};
  for (int i = 0; i < kSpriteTextures; ++i) {
    const int32_t size = 48 + 16 * i;
    if (!LoadPicture(&d3d, app.GetTexture(kFirstSpriteTexture + i), size, size, Blob(size, kTones[i]))) return false;
  }
  return true;
}

// Sets sprite n moving across the screen from frame `start` and fading out on the way; every
// tenth also turns once around its centre.
void StartSprite(CMorvane& app, int n, uint32_t start) {
  const int32_t bank = n % 2;
  SpriteSlot* s = app.GetSprite(bank, g_slots[n]);
  const int32_t texture = kFirstSpriteTexture + n % kSpriteTextures;
  const int32_t size = 48 + 16 * (n % kSpriteTextures);
  const SpriteRect source{0, 0, size, size};
  app.Scene().sprite_banks.SetSpriteImage(bank, g_slots[n], texture, 0, 0, &source);
  s->motion_flags = kMotionX | kMotionY | kMotionAlpha;
  s->motion_start = start;
  s->motion_end = start + kMotionFrames;
  s->x = (n * 37) % 800 - 40;
  s->x_end = 800 - s->x;
  s->y = (n * 53) % 600 - 40;
  s->y_end = (n * 91 + 300) % 600;
  s->alpha = 255;
  s->alpha_end = 64;
  if (n % 10 == 0) {
    s->motion_flags |= kMotionRotation;
    s->angle = 0;
    s->angle_end = 255;
    s->pivot_x = s->pivot_x_end = size / 2;
    s->pivot_y = s->pivot_y_end = size / 2;
  }
}

constexpr int kCharacterMotionFrames = 90;

// Character n moves from its place to the next one over the next 90 frames.
void StartCharacter(CMorvane& app, int n, uint32_t start) {
  CharacterSlot& c = app.Scene().character_slots[n];
  c.target_position = (c.position + 1) % 3;
  c.motion_kind = n == 1 ? kMotionSway : 0;
  c.start_frame = start;
  c.end_frame = start + kCharacterMotionFrames;
  c.interpolation_mode = n % 2;
}

// Three standing characters as the game has them: KG pictures found through the picture table and
// loaded into the texture cache, from a folder of their own.
bool SetUpCharacters(CMorvane& app) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("morvane-bench-characters-" + std::to_string(Clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  static constexpr uint32_t kTones[3] = {0xC83C5A, 0x3C8CC8, 0x5AC83C};
  std::string table;
  for (int n = 0; n < 3; ++n) {
    const int32_t w = 280, h = 520;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int32_t dx = x - w / 2;
        if (y >= 110 ? std::abs(dx) < 40 + (y - 110) / 5 : dx * dx + (y - 55) * (y - 55) < 50 * 50)
          pixels[static_cast<size_t>(y) * w + x] = 0xFF000000u | kTones[n];
      }
    const std::string name = "CHARA" + std::to_string(n) + ".KG";
    std::ofstream(folder / name, std::ios::binary) << EncodeKG(w, h, pixels.data());
    table += name + "\r";
  }
  plat::SetCurrentFolder(folder.c_str());
  app.Scenario().resource_tables.ParsePictures(table);
  app.Graphics().kg_manager.SetDevice(&app.Graphics().d3d);
  for (int n = 0; n < 3; ++n) {
    CharacterSlot& c = app.Scene().character_slots[n];
    c = CharacterSlot{};
    c.used = 1;
    c.picture = n;
    c.position = n;
    c.shake = n == 2;
    StartCharacter(app, n, app.GetFrameCount());
    app.Stages().stage_record.order[n] = n;
  }
  // Loaded once here, the pictures stay in the cache for the whole run.
  bool loaded = true;
  for (int n = 0; n < 3; ++n) {
    const CQVString name(("CHARA" + std::to_string(n) + ".KG").c_str());
    loaded = loaded && app.Graphics().kg_manager.Get(name) != app.Graphics().kg_manager.GetFallback();
  }
  std::filesystem::remove_all(folder);
  return loaded;
}

bool SetUpScene(CMorvane& app) {
  if (!SetUpGraphics(app)) return false;
  // A stage without a screen: the logo would move on to the title, which hides the characters and
  // the lower bank and takes a sprite slot of its own, so the scene would change under the counts.
  app.SetStage(GAMESTAGE_EMPTY25);
  if (!SetUpCharacters(app)) return false;
  app.SetDrawCharacters(true);
  app.SetDrawLowerSprites(true);
  app.SetDrawUpperSprites(true);
  return true;
}

// Sprites whose motion is over start again, as effects and overlays restart theirs.
void Restart(CMorvane& app) {
  const uint32_t now = app.GetFrameCount();
  for (int n = 0; n < static_cast<int>(g_slots.size()); ++n) {
    if (app.GetSprite(n % 2, g_slots[n])->motion_end <= now) StartSprite(app, n, now);
  }
  for (int n = 0; n < 3; ++n) {
    if (app.Scene().character_slots[n].end_frame <= now) StartCharacter(app, n, now);
  }
}

uint64_t PresentCount(CMorvane& app) {
  return app.Graphics().d3d.GetDevice()->GetPresentedFrame().count;
}

// The scene with state.range(0) sprites, their motions started afresh.
CMorvane& Scene(benchmark::State& state) {
  plat::SetHeadless(true);
  CMorvane& app = *GetMorvane();
  static bool ready = false;
  if (!ready && !SetUpScene(app)) state.SkipWithError("the scene could not be set up");
  ready = true;
  app.WaitRenderIdle();
  for (int n = static_cast<int>(g_slots.size()) - 1; n >= 0; --n) app.FreeSprite(g_slots[n], n % 2);
  g_slots.clear();
  const int sprites = static_cast<int>(state.range(0));
  for (int n = 0; n < sprites; ++n) {
    const int32_t slot = app.AllocSprite(n % 2, 0);
    if (slot < 0) {
      state.SkipWithError("the sprites could not be set up");
      break;
    }
    g_slots.push_back(slot);
    StartSprite(app, n, app.GetFrameCount() + static_cast<uint32_t>(n));
  }
  return app;
}

// Frames back to back, each waited for: the cost of a frame on each thread.
void BM_FrameStepAndDraw(benchmark::State& state) {
  CMorvane& app = Scene(state);
  double step_ms = 0, render_ms = 0, worst_render_ms = 0, total_ms = 0;
  int frames = 0;
  uint64_t drawn = 0;
  for (auto _ : state) {
    const uint64_t before = PresentCount(app);
    const Clock::time_point run_start = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
      Restart(app);
      const Clock::time_point t0 = Clock::now();
      app.UpdateFrame();
      const Clock::time_point t1 = Clock::now();
      app.WaitRenderIdle();
      const Clock::time_point t2 = Clock::now();
      step_ms += Ms(t1 - t0);
      render_ms += Ms(t2 - t1);
      worst_render_ms = std::max(worst_render_ms, Ms(t2 - t1));
    }
    total_ms += Ms(Clock::now() - run_start);
    frames += kFrames;
    drawn += PresentCount(app) - before;
  }
  const double fps = frames * 1000.0 / total_ms;
  state.counters["fps"] = fps;
  state.counters["render_share_percent"] = render_ms / frames / kFrameMs * 100.0;
  state.counters["worst_render_ms"] = worst_render_ms;
  std::printf(
      "frame renderer: %d frames, %llu drawn, %.0f frames/s; main thread %.3f ms/frame, render thread %.3f ms/frame "
      "(%.1f %% of a %.0f ms frame, worst %.3f ms)\n",
      frames, static_cast<unsigned long long>(drawn), fps, step_ms / frames, render_ms / frames,
      render_ms / frames / kFrameMs * 100.0, kFrameMs, worst_render_ms);
}

// The same frames with the render thread's work done on this thread, timed alone: the snapshot
// (main thread) and the drawing and present (render thread), free of thread start-up and
// scheduling.
void BM_RenderWork(benchmark::State& state) {
  CMorvane& app = Scene(state);
  double snapshot_ms = 0, render_ms = 0, worst_render_ms = 0;
  int frames = 0;
  for (auto _ : state) {
    app.WaitRenderIdle();
    for (int i = 0; i < kFrames; ++i) {
      Restart(app);
      app.SetRenderSuspended(true);  // the step advances the clock without drawing
      app.UpdateFrame();
      app.SetRenderSuspended(false);
      const Clock::time_point t0 = Clock::now();
      app.BuildRenderSnapshot();
      const Clock::time_point t1 = Clock::now();
      app.RenderSnapshot(app.Handoff().snapshot_frame.load());
      const Clock::time_point t2 = Clock::now();
      snapshot_ms += Ms(t1 - t0);
      render_ms += Ms(t2 - t1);
      worst_render_ms = std::max(worst_render_ms, Ms(t2 - t1));
    }
    frames += kFrames;
  }
  const double per_frame = render_ms / frames;
  state.counters["render_ms"] = per_frame;
  state.counters["headroom"] = kFrameMs / per_frame;
  std::printf(
      "frame renderer work: snapshot %.3f ms/frame; drawing and present %.3f ms/frame (%.1f %% of a %.0f ms frame, "
      "%.1fx headroom, worst %.3f ms)\n",
      snapshot_ms / frames, per_frame, per_frame / kFrameMs * 100.0, kFrameMs, kFrameMs / per_frame, worst_render_ms);
}

// Frames at the timer's 16 ms cadence without waiting, as the run loop steps them: a frame whose
// predecessor is still drawing is dropped, so the drawn count shows whether drawing keeps up.
void BM_FramesAtTimerCadence(benchmark::State& state) {
  CMorvane& app = Scene(state);
  uint64_t drawn = 0;
  for (auto _ : state) {
    app.WaitRenderIdle();
    const uint64_t before = PresentCount(app);
    Clock::time_point next = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
      std::this_thread::sleep_until(next);
      next += std::chrono::microseconds(16000);
      Restart(app);
      app.UpdateFrame();
    }
    app.WaitRenderIdle();
    drawn = PresentCount(app) - before;
  }
  state.counters["drawn"] = static_cast<double>(drawn);
  std::printf("frame renderer at 16 ms: %llu of %d frames drawn\n", static_cast<unsigned long long>(drawn), kFrames);
}

// Leaves nothing bound to the device for the global's destructor.
void TearDownScene(CMorvane& app) {
  app.WaitRenderIdle();
  for (int32_t i = 0; i < kTextureCount; ++i) app.GetTexture(i)->Release();
  for (int32_t i = 0; i < kSurfaceCount; ++i) app.GetSurface(i)->Release();
  app.Graphics().d3d.Release();
}

}  // namespace

int main(int argc, char** argv) {
  InstallGameScreens();
  // The sprite counts, taken out of the arguments before the benchmark library reads them.
  std::vector<int> counts;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--sprites=", 0) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    char* end = nullptr;
    const long n = std::strtol(arg.c_str() + 10, &end, 10);
    if (end == arg.c_str() + 10 || *end != 0 || n < 0 || n > kMaxSprites) {
      std::fprintf(stderr, "--sprites takes a count from 0 to %d (the two sprite banks' %d slots each), not '%s'\n",
                   kMaxSprites, SpriteBanks::kSlotsPerBank, arg.c_str() + 10);
      return 1;
    }
    counts.push_back(static_cast<int>(n));
  }
  argc = kept;
  if (counts.empty()) counts.push_back(kDefaultSprites);
  for (int n : counts) {
    benchmark::RegisterBenchmark("BM_FrameStepAndDraw", BM_FrameStepAndDraw)
        ->ArgName("sprites")
        ->Arg(n)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RenderWork", BM_RenderWork)
        ->ArgName("sprites")
        ->Arg(n)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FramesAtTimerCadence", BM_FramesAtTimerCadence)
        ->ArgName("sprites")
        ->Arg(n)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TearDownScene(*GetMorvane());
  return 0;
}
