// The software rasteriser against pixman on the same buffers: a reference frame of the game
// (background, three characters, the message window, glyphs, buttons) and a rotated, linearly
// filtered picture. Prints the time ratio rasteriser / pixman for each.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "media/graphics/texture.h"
#include "platform/gfx/gfx_lock.h"
#include "platform/gfx/raster/blend_kernels.h"
#include "platform/gfx/raster/pixel_math.h"
#include "platform/gfx/raster/rasterizer.h"

namespace {

using namespace plat::raster;

// Pixel storage seen two ways at once: view is what the rasteriser reads and writes, and image is
// a pixman image over the same vector, so both renderers work on identical bytes.
struct Buffer {
  std::vector<uint32_t> data;
  PixelBuffer view;
  pixman_image_t* image = nullptr;
  Buffer(int w, int h, uint32_t format, pixman_format_code_t pformat) {
    int bpp = FormatBytes(format);
    // Rows are padded to a multiple of four bytes, which pixman requires of a stride; the 27-pixel
    // A4R4G4B4 glyph has 54 bytes of pixels per row and a pitch of 56, stored as 14 words per row.
    int pitch = (w * bpp + 3) & ~3;
    data.assign(static_cast<size_t>(pitch / 4) * h, 0);
    view = {reinterpret_cast<uint8_t*>(data.data()), w, h, pitch, format};
    // pixman works on data in place rather than copying it, so the vector must never be resized
    // after this.
    image = pixman_image_create_bits(pformat, w, h, data.data(), pitch);
  }
  ~Buffer() { pixman_image_unref(image); }
  // Writes one pixel in the buffer's own format with no bounds check, so x and y must lie inside
  // the buffer. For A4R4G4B4 each channel keeps its top four bits: 0x80FFFFFF becomes 0x8FFF.
  void Set(int x, int y, uint32_t argb) {
    uint8_t* row = view.bits + static_cast<size_t>(y) * view.pitch;
    if (view.format == kFormatA4R4G4B4) {
      uint16_t v = static_cast<uint16_t>(((argb >> 16) & 0xF000) | ((argb >> 12) & 0xF00) | ((argb >> 8) & 0xF0) |
                                         ((argb >> 4) & 0xF));
      std::memcpy(row + x * 2, &v, 2);
    } else {
      std::memcpy(row + x * 4, &argb, 4);
    }
  }
};

// Opaque inside an ellipse with a soft rim, transparent outside: a standing character.
void PaintFigure(Buffer& b, uint32_t tone) {
  const int w = b.view.width, h = b.view.height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distances are scaled so the ellipse spans 84% of the width and the whole height, centred
      // 55% of the way down.
      double dx = (x - w / 2.0) / (w * 0.42), dy = (y - h * 0.55) / (h * 0.5);
      double r = std::sqrt(dx * dx + dy * dy);
      // Alpha is full up to r = 0.975 and falls to zero at r = 1, so the rim is a thin band; at r
      // = 0.99 it is 0.4, stored as 102.
      double a = std::clamp((1.0 - r) * 40.0, 0.0, 1.0);
      uint32_t alpha = static_cast<uint32_t>(a * 255);
      // The colour ramps with x and y from the tone and is masked to 24 bits, so it never spills
      // into the alpha byte.
      b.Set(x, y, alpha << 24 | ((tone + static_cast<uint32_t>(x * 3 + y)) & 0xFFFFFF));
    }
}

// Every source picture and the shared 800 × 600 target, painted once; each benchmark draws into
// the same target, so no frame starts from a cleared buffer.
struct Scene {
  Buffer target{800, 600, kFormatX8R8G8B8, PIXMAN_x8r8g8b8};
  Buffer background{800, 600, kFormatX8R8G8B8, PIXMAN_x8r8g8b8};
  Buffer figures[3] = {{350, 600, kFormatA8R8G8B8, PIXMAN_a8r8g8b8},
                       {350, 600, kFormatA8R8G8B8, PIXMAN_a8r8g8b8},
                       {350, 600, kFormatA8R8G8B8, PIXMAN_a8r8g8b8}};
  Buffer window{800, 180, kFormatA8R8G8B8, PIXMAN_a8r8g8b8};
  Buffer glyph{27, 27, kFormatA4R4G4B4, PIXMAN_a4r4g4b4};
  Buffer button{120, 40, kFormatA8R8G8B8, PIXMAN_a8r8g8b8};
  Buffer picture{400, 400, kFormatA8R8G8B8, PIXMAN_a8r8g8b8};

  Scene() {
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) background.Set(x, y, 0xFF000000u | static_cast<uint32_t>(x * 0x10101 + y * 0x301));
    PaintFigure(figures[0], 0x806040);
    PaintFigure(figures[1], 0x405080);
    PaintFigure(figures[2], 0x608050);
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 800; ++x) window.Set(x, y, 0xFF102040u + static_cast<uint32_t>(y));
    for (int y = 0; y < 27; ++y)
      for (int x = 0; x < 27; ++x) {
        // Strokes are a vertical bar at x 5 to 8, a horizontal bar at y 12 to 14 and a diagonal
        // where x + y is 31 to 34; elsewhere each pixel with x·y divisible by 5 is half
        // transparent and the rest fully transparent, giving the blender mixed alpha.
        bool stroke = (x > 4 && x < 9) || (y > 11 && y < 15) || (x + y > 30 && x + y < 35);
        glyph.Set(x, y, stroke ? 0xFFFFFFFF : ((x * y) % 5 == 0 ? 0x80FFFFFF : 0));
      }
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) {
        // Clears a 4 × 4 square at each corner, leaving it transparent.
        bool corner = (x < 4 || x >= 116) && (y < 4 || y >= 36);
        button.Set(x, y, corner ? 0 : 0xFFA0A0C0u - static_cast<uint32_t>(y));
      }
    PaintFigure(picture, 0x305070);
  }
};

// Built on first use and shared by every benchmark in the process.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// One unscaled copy of a texture with its top-left at x, y; opacity runs 0 to 255, and blend false
// replaces the destination instead of mixing with it.
struct Draw {
  const Buffer* texture;
  int x, y;
  uint32_t opacity;
  bool blend;
};

// The draws in painter's order: background, three figures (the middle one at half opacity), the
// window at opacity 200, 100 glyphs and 20 buttons, 125 in all.
std::vector<Draw> ReferenceFrame() {
  Scene& s = TheScene();
  std::vector<Draw> d;
  d.push_back({&s.background, 0, 0, 255, false});
  d.push_back({&s.figures[0], 25, 0, 255, true});
  d.push_back({&s.figures[1], 225, 0, 128, true});
  d.push_back({&s.figures[2], 425, 0, 255, true});
  d.push_back({&s.window, 0, 420, 200, true});
  // 25 glyphs per row, 28 pixels apart, in four rows 32 pixels apart; the last, i = 99, lands at
  // 712, 536.
  for (int i = 0; i < 100; ++i) d.push_back({&s.glyph, 40 + (i % 25) * 28, 440 + (i / 25) * 32, 255, true});
  // Five buttons per row at 150-pixel steps, in four rows 60 pixels apart; the last is at 620,
  // 220.
  for (int i = 0; i < 20; ++i) d.push_back({&s.button, 20 + (i % 5) * 150, 40 + (i / 5) * 60, 255, true});
  return d;
}

RenderState DrawState(const PixelBuffer& tex, bool blend) {
  RenderState rs;
  // Colour comes from the texture alone, and alpha is texture alpha times the vertex diffuse
  // alpha, which is how Corners carries the draw's opacity.
  rs.stages[0] = {kOpSelectArg1, kArgTexture, kArgCurrent, kOpModulate, kArgTexture, kArgDiffuse};
  rs.stages[1] = {};
  // Point sampling with clamped addressing, so an unscaled quad copies texels one for one.
  rs.samplers[0] = {kFilterPoint, kFilterPoint, kAddressClamp, kAddressClamp};
  rs.textures[0] = tex;
  rs.alpha_blend = blend;
  // Source-alpha blending, applied only when blend is set.
  rs.src_blend = kBlendSrcAlpha;
  rs.dest_blend = kBlendInvSrcAlpha;
  return rs;
}

// Fills the four corners in triangle-strip order (top-left, top-right, bottom-left, bottom-right)
// with texture coordinates at the picture's corners in both coordinate sets; opacity must fit in 0
// to 255 because it is shifted into the alpha byte of the white diffuse and specular colours.
void Corners(Vertex* q, const float* xs, const float* ys, uint32_t opacity) {
  const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    q[i] = Vertex();
    q[i].x = xs[i];
    q[i].y = ys[i];
    // An rhw of 1 marks the positions as already in screen space.
    q[i].z = q[i].rhw = 1;
    q[i].diffuse = opacity << 24 | 0xFFFFFF;
    q[i].specular = opacity << 24 | 0xFFFFFF;
    for (int s = 0; s < 2; ++s) q[i].uv[s][0] = us[i], q[i].uv[s][1] = vs[i];
  }
}

void FrameWithRasteriser(const std::vector<Draw>& draws) {
  Scene& s = TheScene();
  for (const Draw& d : draws) {
    const PixelBuffer& t = d.texture->view;
    // Shifting by half a pixel puts texel centres on pixel centres under Direct3D 9's sampling
    // rule; the background spans -0.5 to 799.5 and so covers pixels 0 to 799 exactly.
    float x0 = d.x - 0.5f, y0 = d.y - 0.5f, x1 = x0 + t.width, y1 = y0 + t.height;
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    Vertex q[4];
    Corners(q, xs, ys, d.opacity);
    DrawTriangleStrip(s.target.view, DrawState(t, d.blend), q, 4);
  }
}

void FrameWithPixman(const std::vector<Draw>& draws) {
  Scene& s = TheScene();
  for (const Draw& d : draws) {
    const PixelBuffer& t = d.texture->view;
    pixman_image_t* mask = nullptr;
    // pixman has no per-draw opacity, so any opacity below 255 becomes a solid mask whose 16-bit
    // alpha is opacity × 257: 128 gives 32896 and 200 gives 51400.
    if (d.opacity != 255) {
      pixman_color_t c = {0, 0, 0, static_cast<uint16_t>(d.opacity * 257)};
      mask = pixman_image_create_solid_fill(&c);
    }
    // OVER for blended draws and SRC for plain copies; the source origin is 0, 0 and the size is
    // the whole texture.
    pixman_image_composite32(d.blend ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, d.texture->image, mask, s.target.image, 0, 0, 0,
                             0, d.x, d.y, t.width, t.height);
    // The mask is made and freed inside the timed loop, so its cost is counted with pixman's.
    if (mask) pixman_image_unref(mask);
  }
}

void BM_ReferenceFrame_Rasteriser(benchmark::State& state) {
  auto draws = ReferenceFrame();
  // range(0) switches the rasteriser's fast paths and range(1) picks the SIMD level; both are
  // process-wide settings.
  SetFastPathsEnabled(state.range(0) != 0);
  SetSimdLevel(static_cast<SimdLevel>(state.range(1)));
  for (auto _ : state) FrameWithRasteriser(draws);
  // Puts back fast paths and AVX2 after the loop, so the benchmarks that run later are not left on
  // a slower setting.
  SetFastPathsEnabled(true);
  SetSimdLevel(SimdLevel::kAvx2);
}
// The full names these produce, such as BM_ReferenceFrame_Rasteriser/fast:1/simd:2, are the keys
// main looks up when it prints ratios.
BENCHMARK(BM_ReferenceFrame_Rasteriser)
    ->ArgNames({"fast", "simd"})
    ->Args({1, 2})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 2})
    ->Unit(benchmark::kMicrosecond);

void BM_ReferenceFrame_Pixman(benchmark::State& state) {
  auto draws = ReferenceFrame();
  for (auto _ : state) FrameWithPixman(draws);
}
BENCHMARK(BM_ReferenceFrame_Pixman)->Unit(benchmark::kMicrosecond);

// The 400 × 400 picture turned by 30 degrees about its centre, placed at the centre of the frame.
constexpr double kAngle = 30.0 * 3.14159265358979 / 180.0;

struct RotatedDraw {
  RenderState state;
  Vertex quad[4];
};

// The picture's square occupies 200 to 600 by 100 to 500, centred on the frame; each corner is
// turned by minus kAngle about 400, 300 and then shifted by half a pixel as in
// FrameWithRasteriser. The top-left corner, 200, 100, ends at about 126.3, 226.3.
RotatedDraw MakeRotatedDraw() {
  Scene& s = TheScene();
  RotatedDraw d;
  RenderState& rs = d.state;
  rs = DrawState(s.picture.view, true);
  // Linear filtering for both magnification and minification, the case that pixman's bilinear
  // filter is compared against.
  rs.samplers[0].mag_filter = rs.samplers[0].min_filter = kFilterLinear;
  const float cx = 400, cy = 300;
  const float px[4] = {200, 600, 200, 600}, py[4] = {100, 100, 500, 500};
  float xs[4], ys[4];
  const float sn = static_cast<float>(std::sin(-kAngle)), cs = static_cast<float>(std::cos(-kAngle));
  for (int i = 0; i < 4; ++i) {
    xs[i] = (px[i] - cx) * cs - (py[i] - cy) * sn + cx - 0.5f;
    ys[i] = (px[i] - cx) * sn + (py[i] - cy) * cs + cy - 0.5f;
  }
  Corners(d.quad, xs, ys, 255);
  // Turned corners can change the winding of the triangles, so turning culling off keeps both
  // halves drawn.
  rs.cull = kCullNone;
  return d;
}

void BM_Rotated_Rasteriser(benchmark::State& state) {
  RotatedDraw d = MakeRotatedDraw();
  for (auto _ : state) DrawTriangleStrip(TheScene().target.view, d.state, d.quad, 4);
}
BENCHMARK(BM_Rotated_Rasteriser)->Unit(benchmark::kMicrosecond);

// Sets up the picture's transform for pixman and returns the destination box half size.
int SetUpRotatedPixman() {
  Scene& s = TheScene();
  // Destination to source: move the frame centre to the origin, turn back, move to the picture's centre.
  pixman_f_transform f, r, t;
  pixman_f_transform_init_translate(&f, -400, -300);
  pixman_f_transform_init_rotate(&r, std::cos(kAngle), std::sin(kAngle));
  // pixman_f_transform_multiply(d, l, r) stores l × r, so each step here applies after the ones
  // before it.
  pixman_f_transform_multiply(&f, &r, &f);
  pixman_f_transform_init_translate(&t, 200, 200);
  pixman_f_transform_multiply(&f, &t, &f);
  pixman_transform_t fixed;
  pixman_transform_from_pixman_f_transform(&fixed, &f);
  pixman_image_set_transform(s.picture.image, &fixed);
  pixman_image_set_filter(s.picture.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // The turned square's bounding box: half-diagonal 200·(cos + sin).
  return static_cast<int>(std::ceil(200 * (std::cos(kAngle) + std::sin(kAngle))));
}

// The source offset equals the destination offset, so pixman hands the transform destination
// coordinates, as SetUpRotatedPixman expects. With half = 274 the box runs from 126, 26 to 674,
// 574; pixels that map outside the picture read as transparent, and OVER leaves the target
// unchanged there.
void RotatedWithPixman(int half) {
  Scene& s = TheScene();
  pixman_image_composite32(PIXMAN_OP_OVER, s.picture.image, nullptr, s.target.image, 400 - half, 300 - half, 0, 0,
                           400 - half, 300 - half, 2 * half, 2 * half);
}

void BM_Rotated_Pixman(benchmark::State& state) {
  int half = SetUpRotatedPixman();
  for (auto _ : state) RotatedWithPixman(half);
}
BENCHMARK(BM_Rotated_Pixman)->Unit(benchmark::kMicrosecond);

// Both ways in turn within each iteration, so that both meet the same machine load, timed by this
// process's processor time (a loaded machine stretches the wall clock unevenly); the ratio printed
// at the end comes from these.
template <class Ours, class Theirs>
void Interleave(benchmark::State& state, Ours ours, Theirs theirs) {
  // Each call yields the two sides' times in milliseconds, which are stored as microseconds; the
  // ratio stays 0 rather than dividing by a zero pixman time.
  const bench::PairTimes t = bench::Interleave(state, ours, theirs);
  state.counters["rasteriser_us"] = t.first_ms * 1000;
  state.counters["pixman_us"] = t.second_ms * 1000;
  state.counters["ratio"] = t.second_ms > 0 ? t.first_ms / t.second_ms : 0;
}

void BM_ReferenceFrame_Both(benchmark::State& state) {
  auto draws = ReferenceFrame();
  Interleave(
      state, [&] { FrameWithRasteriser(draws); }, [&] { FrameWithPixman(draws); });
}
BENCHMARK(BM_ReferenceFrame_Both)->Unit(benchmark::kMicrosecond);

void BM_Rotated_Both(benchmark::State& state) {
  RotatedDraw d = MakeRotatedDraw();
  int half = SetUpRotatedPixman();
  Interleave(
      state, [&] { DrawTriangleStrip(TheScene().target.view, d.state, d.quad, 4); }, [&] { RotatedWithPixman(half); });
}
BENCHMARK(BM_Rotated_Both)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keyed by the full benchmark name, arguments included; a name run more than once keeps its last
  // result.
  std::map<std::string, double> times;
  std::map<std::string, benchmark::UserCounters> counters;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // The adjusted real time is per iteration and in the benchmark's own unit, microseconds for
      // every benchmark here.
      times[r.benchmark_name()] = r.GetAdjustedRealTime();
      counters[r.benchmark_name()] = r.counters;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// The same frame through the engine's own classes: a device made by CD3D9 and CDD9Texture::Draw
// for every picture, against pixman working on the device's own pixel memory.
struct DeviceScene {
  // ok turns true only once every texture and both kinds of pixman view exist; the destructor
  // frees whatever was made before an early return.
  CD3D9 d3d;
  bool ok = false;
  std::map<const Buffer*, CDD9Texture*> textures;
  std::map<const Buffer*, pixman_image_t*> images;  // over the textures' memory
  pixman_image_t* target = nullptr;                 // over the back buffer

  DeviceScene() {
    d3d.SetDisplayMode(800, 600, plat::kFmtX8R8G8B8);
    if (d3d.EnumAdapters() < 1 || !d3d.CreateDevice(0, true, 1)) return;
    Scene& s = TheScene();
    const Buffer* all[] = {&s.background, &s.figures[0], &s.figures[1], &s.figures[2], &s.window, &s.glyph, &s.button};
    // The graphics lock is held while the textures are created and filled.
    plat::GraphicsLock lock(plat::GraphicsMutex());
    for (const Buffer* b : all) {
      const PixelBuffer& v = b->view;
      std::vector<uint32_t> argb(static_cast<size_t>(v.width) * v.height);
      // Each picture is first read back to plain ARGB whatever its stored format, which is what
      // _TextureLoad is given.
      for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) argb[y * v.width + x] = LoadPixel(v.format, v.bits + y * v.pitch, x);
      auto* tex = new CDD9Texture;
      const plat::Format format = v.format == kFormatA4R4G4B4 ? plat::kFmtA4R4G4B4 : plat::kFmtA8R8G8B8;
      if (!tex->Create(&d3d, v.width, v.height, false, false, format)) return;
      const TextureTile& tile = tex->GetTiles()[0];
      _TextureLoad(&d3d, tile.colour, nullptr, PictureRegion{v.width, v.height, argb.data(), 0, 0, v.width, v.height});
      // The pixman image points at level 0 of the texture's first tile, so pixman reads the same
      // pixels the device samples.
      const plat::PixelView pv = tile.colour->Level(0)->Pixels();
      images[b] = pixman_image_create_bits(format == plat::kFmtA4R4G4B4 ? PIXMAN_a4r4g4b4 : PIXMAN_a8r8g8b8, v.width,
                                           v.height, reinterpret_cast<uint32_t*>(pv.bits), pv.pitch);
      textures[b] = tex;
    }
    plat::Surface* rt = nullptr;
    // The render target is wrapped the same way, so both sides write into the back buffer.
    d3d.GetDevice()->GetRenderTarget(0, &rt);
    const plat::PixelView pv = rt->Pixels();
    target =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, pv.width, pv.height, reinterpret_cast<uint32_t*>(pv.bits), pv.pitch);
    rt->Release();
    ok = true;
  }
  ~DeviceScene() {
    for (auto& [b, image] : images) pixman_image_unref(image);
    if (target != nullptr) pixman_image_unref(target);
    for (auto& [b, tex] : textures) delete tex;
  }
};

// One scene per frame; each draw sets the texture's alpha from the opacity and draws it unscaled
// at x, y.
void FrameWithDevice(DeviceScene& ds, const std::vector<Draw>& draws) {
  ds.d3d.BeginScene();
  for (const Draw& d : draws) {
    // operator[] finds every texture here, as the draws use only the seven pictures that
    // DeviceScene uploaded.
    CDD9Texture* tex = ds.textures[d.texture];
    tex->SetAlpha(static_cast<int32_t>(d.opacity));
    plat::GfxRect dest{d.x, d.y, d.x + d.texture->view.width, d.y + d.texture->view.height};
    tex->Draw(&dest, nullptr, d.blend);
  }
  ds.d3d.EndScene();
}

void FrameWithPixmanOnDevice(DeviceScene& ds, const std::vector<Draw>& draws) {
  // The lock covers the whole frame because pixman writes memory that the device also uses.
  plat::GraphicsLock lock(plat::GraphicsMutex());
  for (const Draw& d : draws) {
    pixman_image_t* mask = nullptr;
    if (d.opacity != 255) {
      pixman_color_t c = {0, 0, 0, static_cast<uint16_t>(d.opacity * 257)};
      mask = pixman_image_create_solid_fill(&c);
    }
    pixman_image_composite32(d.blend ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, ds.images[d.texture], mask, ds.target, 0, 0, 0,
                             0, d.x, d.y, d.texture->view.width, d.texture->view.height);
    if (mask) pixman_image_unref(mask);
  }
}

// The device is made for each run, and the benchmark is skipped when it cannot be.
void BM_ReferenceFrame_Device_Both(benchmark::State& state) {
  DeviceScene ds;
  if (!ds.ok) {
    state.SkipWithError("no device");
    return;
  }
  auto draws = ReferenceFrame();
  Interleave(
      state, [&] { FrameWithDevice(ds, draws); }, [&] { FrameWithPixmanOnDevice(ds, draws); });
}
BENCHMARK(BM_ReferenceFrame_Device_Both)->Unit(benchmark::kMicrosecond);

}  // namespace

// A custom reporter replaces BENCHMARK_MAIN so that the results stay available after the run for
// the ratio lines.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"BM_ReferenceFrame_Both", "BM_ReferenceFrame_Device_Both", "BM_Rotated_Both"}) {
    auto c = reporter.counters.find(name);
    // A benchmark filtered out of the run has no entry and prints nothing.
    if (c == reporter.counters.end()) continue;
    std::printf("ratio %s rasteriser / pixman = %.3f (%.1f us vs %.1f us, interleaved, processor time)\n", name,
                static_cast<double>(c->second["ratio"]), static_cast<double>(c->second["rasteriser_us"]),
                static_cast<double>(c->second["pixman_us"]));
  }
  auto ratio = [&](const char* ours, const char* theirs) {
    auto a = reporter.times.find(ours), b = reporter.times.find(theirs);
    // Missing results or a non-positive pixman time print nothing; these ratios use each
    // benchmark's own real time, not interleaved processor time.
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) return;
    std::printf("ratio %s / %s = %.3f (%.1f us vs %.1f us)\n", ours, theirs, a->second / b->second, a->second,
                b->second);
  };
  // simd: 2 AVX2, 1 SSE2, 0 portable; fast: 0 forces the general path.
  ratio("BM_ReferenceFrame_Rasteriser/fast:1/simd:2", "BM_ReferenceFrame_Pixman");
  ratio("BM_ReferenceFrame_Rasteriser/fast:1/simd:1", "BM_ReferenceFrame_Pixman");
  ratio("BM_ReferenceFrame_Rasteriser/fast:1/simd:0", "BM_ReferenceFrame_Pixman");
  ratio("BM_ReferenceFrame_Rasteriser/fast:0/simd:2", "BM_ReferenceFrame_Pixman");

  benchmark::Shutdown();
  return 0;
}
