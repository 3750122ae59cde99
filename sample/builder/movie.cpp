/*
 * Renders the ending movie and has plat::MakeMovie encode it. The starry sky and the whole credits
 * column are each drawn once, up front. For each frame, the draw_frame callback copies the sky,
 * scatters petals for that moment, and lays the credits over it at a height and opacity that
 * depend on the frame number. The result is then converted into the encoder's BGR buffer.
 */
#include "sample/builder/movie.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/video/movie_encoder.h"
#include "sample/builder/canvas.h"
#include "sample/builder/sound.h"

namespace sample {
namespace {

constexpr int kWidth = 800, kHeight = 600, kFps = 24;
constexpr uint32_t kInk = 0xFFFFF4F8;

// Petals drifting down and across, each on its own path, at frame `n`.
void Petals(Canvas* c, int n, int count) {
  for (int i = 0; i < count; ++i) {
    const double t = n / static_cast<double>(kFps);
    // Wrapping over kWidth + 40 and then subtracting 20 lets a petal leave one edge fully before
    // it reappears at the other; y wraps the same way.
    const double x = std::fmod(97.0 * i + 40 * t + 30 * std::sin(t * 1.7 + i), kWidth + 40) - 20;
    const double y = std::fmod(53.0 * i + (60 + 9 * (i % 5)) * t, kHeight + 40) - 20;
    const int rx = 4 + static_cast<int>(3 * std::fabs(std::sin(t * 2 + i)));
    c->Ellipse(static_cast<int>(x), static_cast<int>(y), rx, 5, i % 3 ? 0xFFF8C8D8 : 0xFFFFE4EC);
  }
}

// Writes each pixel as blue, green, red bytes taken from 0xAARRGGBB and drops alpha; rows advance
// by `pitch`, which may exceed 3 * kWidth.
void ToBgr(const Canvas& c, uint8_t* bgr, int32_t pitch) {
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = bgr + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = c.pixels()[static_cast<size_t>(y) * kWidth + x];
      row[3 * x] = static_cast<uint8_t>(p), row[3 * x + 1] = static_cast<uint8_t>(p >> 8),
              row[3 * x + 2] = static_cast<uint8_t>(p >> 16);
    }
  }
}

}  // namespace

std::string EndingMovie(std::string* error) {
  const int seconds = 6, frames = seconds * kFps;
  Canvas sky(kWidth, kHeight);
  sky.VerticalGradient({0, 0, kWidth, kHeight}, 0xFF101838, 0xFF704868);
  uint32_t seed = 7;
  for (int i = 0; i < 60; ++i) {
    // A fixed-seed linear congruential step places the same stars on every build; y is kept below
    // 380.
    seed = seed * 1664525u + 1013904223u;
    sky.Disc(static_cast<int>(seed >> 8) % kWidth, static_cast<int>(seed >> 20) % 380, 1 + i % 2, 0xFFFFFFE0);
  }
  // The credits roll up from below the picture and out over the top.
  const char* lines[] = {"トビルナ　〜 春の約束 〜",
                         "",
                         "シナリオ",
                         "見本の書き手",
                         "",
                         "絵",
                         "図形の生成器",
                         "",
                         "音楽・効果音",
                         "音の合成器",
                         "",
                         "声",
                         "音声合成",
                         "",
                         "ムービー",
                         "このエンジン自身",
                         "",
                         "",
                         "遊んでくれて、ありがとう"};
  // One 60-pixel row per line on a transparent ground, so only the text shows when blended.
  Canvas credits(kWidth, 60 * static_cast<int>(std::size(lines)), 0);
  for (size_t i = 0; i < std::size(lines); ++i) {
    const bool heading = i == 0 || i + 1 == std::size(lines);
    credits.TextCentred({0, 60 * static_cast<int>(i), kWidth, 60 * static_cast<int>(i) + 60}, heading ? 36 : 26,
                        lines[i], kInk);
  }
  plat::MovieSpec spec;
  spec.container = "mpeg";
  spec.video_codec = "mpeg1video";
  spec.audio_codec = "mp2";
  spec.width = kWidth;
  spec.height = kHeight;
  spec.fps = kFps;
  spec.frames = frames;
  spec.quality = 4;
  spec.sound = MakeMovieSound(17, seconds);
  spec.draw_frame = [&](int64_t number, uint8_t* bgr, int32_t pitch) {
    const int n = static_cast<int>(number);
    Canvas picture = sky;
    Petals(&picture, n, 24);
    // Scrolls from just below the picture at frame 0 to fully above it at `frames`; the credits
    // are 1140 tall, so at n = 72, top = 600 - 1740 * 72 / 144 = -270.
    const int top = kHeight - (kHeight + credits.height()) * n / frames;
    // Fades in over the first second and out over the last; at n = 12 the alpha is 127.
    const int fade = std::min({255, n * 255 / kFps, (frames - n) * 255 / kFps});
    picture.BlitOver(credits, 0, top, std::max(fade, 0));
    ToBgr(picture, bgr, pitch);
  };
  std::string file;
  if (!plat::MakeMovie(spec, &file, error)) return {};
  return file;
}

}  // namespace sample
