// The scene transitions: the screen as last shown is captured and laid over the new background in
// sprites that uncover it by their own motion (cross-fade, mask fade, strips, wipe), the old
// background slides away in a sprite of its own, or an iris closes over the scene around a point.
#include <algorithm>
#include <cstdio>

#include "engine/app/morvane.h"
#include "engine/render/effect_texts.h"

namespace {

constexpr int32_t kEffectTexture = 22;
constexpr int32_t kCaptureTexture = 23;
constexpr int32_t kEffectSurface = 2;
constexpr int32_t kBackgroundSurface = 0;
constexpr int32_t W = 800;
constexpr int32_t H = 600;
constexpr int32_t kUpperBank = 1;
constexpr int32_t kLowerBank = 0;
constexpr uint32_t kIrisFrames = 60;
constexpr uint32_t kIrisHold = 1000;

// Lengths in frames when the script set no effect time.
constexpr uint32_t kTransitionDefaultFrames = 18;
constexpr uint32_t kMaskDefaultFrames = 60;
constexpr uint32_t kStripDefaultFrames = 180;
constexpr uint32_t kSlideDefaultFrames = 120;
constexpr uint32_t kWipeDefaultFrames = 18;
constexpr uint32_t kIrisDefaultFrames = 1060;
// Strips: the shortest length that still gives each strip a step of its own, and each strip's
// travel in steps.
constexpr uint32_t kVerticalStripsMinimum = 57;
constexpr uint32_t kHorizontalStripsMinimum = 50;
constexpr uint32_t kStripTravelSteps = 32;

void SetMotion(SpriteSlot* s, uint32_t flags, uint32_t start, uint32_t end) {
  s->motion_flags = flags;
  s->motion_start = start;
  s->motion_end = end;
}

// A screen rectangle as a rectangle of the capture (a x b).
SpriteRect ToCapture(SpriteRect r, int32_t a, int32_t b) {
  if (a == W && b == H) return r;
  return SpriteRect{r.left * a / W, r.top * b / H, r.right * a / W, r.bottom * b / H};
}

// The sprite's start (or end) place and size from a rectangle.
void PlaceAt(SpriteSlot* s, const SpriteRect& r, bool end) {
  (end ? s->x_end : s->x) = r.left;
  (end ? s->y_end : s->y) = r.top;
  (end ? s->width_end : s->width) = r.right - r.left;
  (end ? s->height_end : s->height) = r.bottom - r.top;
}

}  // namespace

// Every transition below takes its `background` as the pending background.

// --- Cross-fade.

void CMorvane::StartTransition(int32_t background) {
  StopEffect();
  const uint32_t frames = GetEffectDuration(kTransitionDefaultFrames);
  CaptureScreen(kCaptureTexture);
  StartEffect(EFFECT_CROSS_FADE, frames);
  if (SpriteSlot* s = AddEffectSprite(0, kUpperBank, kCaptureTexture, 0, 0, nullptr)) {
    s->width = W;
    s->height = H;
  }
  scenario_.script_state.pending_background = background;
}

void CMorvane::UpdateTransition() {
  SpriteSlot* s = GetEffectSprite(0);
  if (s == nullptr) return;
  const uint32_t e = GetFrameCount() - scene_.effect.start_frame;
  const uint32_t d = scene_.effect.end_frame - scene_.effect.start_frame;
  s->alpha = d == 0 ? 0 : 256 - static_cast<int32_t>(static_cast<uint64_t>(e) * 256 / d);
}

// --- Mask fade.

void CMorvane::StartMaskTransition(int32_t mask, int32_t background) {
  StopEffect();
  const uint32_t frames = GetEffectDuration(kMaskDefaultFrames);
  CaptureScreen(kCaptureTexture);
  StartEffect(EFFECT_MASK_FADE, frames);
  char name[32];
  std::snprintf(name, sizeof name, effect_texts::kMaskPicture, mask);
  LoadTexture(name, kEffectTexture, nullptr);
  if (SpriteSlot* s = AddEffectSprite(0, kUpperBank, kCaptureTexture, 0, 0, nullptr)) {
    s->alpha = 255;
    s->alpha_end = 0;
    s->texture_end = kEffectTexture;
    SetMotion(s, kMotionAlpha | kMotionCrossFadeAlt, scene_.effect.start_frame, scene_.effect.end_frame);
  }
  scenario_.script_state.pending_background = background;
}

// --- Strips.

void CMorvane::StartStripTransition(int32_t type, int32_t background) {
  StopEffect();
  const uint32_t minimum = type == 1 ? kVerticalStripsMinimum : type == 2 ? kHorizontalStripsMinimum : 0;
  const uint32_t length = std::max(minimum, GetEffectDuration(kStripDefaultFrames));
  CaptureScreen(kCaptureTexture);
  StartEffect(EFFECT_STRIPS, length);
  int32_t a = 0, b = 0;
  GetCaptureSize(kCaptureTexture, &a, &b);
  const uint32_t t0 = scene_.effect.start_frame;
  if (type == 1 || type == 2) {
    const bool vertical = type == 1;
    const uint32_t step = std::max<uint32_t>(1, length / minimum);
    const int32_t count = vertical ? 25 : 20;
    const int32_t size = vertical ? 32 : 30;
    for (int32_t i = 0; i < count; ++i) {
      const SpriteRect strip =
          vertical ? SpriteRect{size * i, 0, size * i + size, H} : SpriteRect{0, size * i, W, size * i + size};
      const SpriteRect source = ToCapture(strip, a, b);
      SpriteSlot* s = AddEffectSprite(i, kUpperBank, kCaptureTexture, strip.left, strip.top, &source);
      if (s == nullptr) continue;
      PlaceAt(s, strip, false);
      const SpriteRect gone =
          vertical ? SpriteRect{strip.right, 0, strip.right, H} : SpriteRect{0, strip.bottom, W, strip.bottom};
      PlaceAt(s, gone, true);
      const uint32_t start = t0 + static_cast<uint32_t>(i) * step;
      SetMotion(s, vertical ? kMotionX | kMotionWidth : kMotionY | kMotionHeight, start,
                start + kStripTravelSteps * step);
    }
  }
  scenario_.script_state.pending_background = background;
}

// --- Slide.

void CMorvane::StartSlideTransition(int32_t direction, int32_t background) {
  StopEffect();
  const uint32_t frames = GetEffectDuration(kSlideDefaultFrames);
  WaitRenderIdle();
  CDD9Surface& copy = graphics_.surfaces[kEffectSurface];
  copy.Release();
  if (copy.Create(&graphics_.d3d, W, H, graphics_.d3d.GetBackBufferFormat(), false) ||
      copy.Create(&graphics_.d3d, W, H, graphics_.d3d.GetBackBufferFormat(), true)) {
    copy.BltFast(0, 0, &graphics_.surfaces[kBackgroundSurface], nullptr);
  }
  StartEffect(EFFECT_SLIDE, frames);
  scene_.effect.parameters[0] = direction;
  const SpriteRect whole{0, 0, W, H};
  if (SpriteSlot* s = AddEffectSprite(0, kLowerBank, kEffectSurface, 0, 0, &whole)) s->kind = SPRITE_SURFACE;
  scenario_.script_state.pending_background = background;
}

void CMorvane::UpdateSlideTransition() {
  SpriteSlot* s = GetEffectSprite(0);
  if (s == nullptr) return;
  const int64_t e = GetFrameCount() - scene_.effect.start_frame;
  const int64_t d = std::max<int64_t>(1, scene_.effect.end_frame - scene_.effect.start_frame);
  const int32_t dy = static_cast<int32_t>(e * H / d), dx = static_cast<int32_t>(e * W / d);
  int32_t* scroll = stages_.stage_record.effect_words;
  s->x = s->y = 0;
  switch (scene_.effect.parameters[0]) {
    case 0:  // the old picture leaves downwards, the new one comes down from above
      s->y = dy;
      scroll[1] = dy - H;
      break;
    case 1:
      s->y = -dy;
      scroll[1] = H - dy;
      break;
    case 2:
      s->x = dx;
      scroll[0] = dx - W;
      break;
    case 3:
      s->x = -dx;
      scroll[0] = W - dx;
      break;
    default:
      break;
  }
}

// --- Wipe.

void CMorvane::StartWipeTransition(int32_t direction, int32_t background) {
  StopEffect();
  CaptureScreen(kCaptureTexture);
  const uint32_t frames = GetEffectDuration(kWipeDefaultFrames);
  StartEffect(EFFECT_WIPE, frames);
  scene_.effect.bank = kUpperBank;
  int32_t a = 0, b = 0;
  GetCaptureSize(kCaptureTexture, &a, &b);
  const uint32_t t0 = scene_.effect.start_frame, t1 = scene_.effect.end_frame;
  const bool across = direction == 0 || direction == 1;  // the edge moves along x
  if (direction >= 0 && direction <= 3) {
    // Edge bands, the most opaque one next to the moving edge.
    for (int32_t i = 0; i < 7; ++i) {
      int32_t from = 0, travel = 0;
      switch (direction) {
        case 0:
          from = 7 * i - 49, travel = W;
          break;
        case 1:
          from = W + 42 - 7 * i, travel = -W;
          break;
        case 2:
          from = 7 * i - 49, travel = H;
          break;
        default:
          from = H + 42 - 7 * i, travel = -H;
          break;
      }
      const SpriteRect start = across ? SpriteRect{from, 0, from + 7, H} : SpriteRect{0, from, W, from + 7};
      const SpriteRect end = across ? SpriteRect{from + travel, 0, from + travel + 7, H}
                                    : SpriteRect{0, from + travel, W, from + travel + 7};
      const SpriteRect source = ToCapture(start, a, b);
      SpriteSlot* s = AddEffectSprite(i, kUpperBank, kCaptureTexture, start.left, start.top, &source);
      if (s == nullptr) continue;
      PlaceAt(s, start, false);
      PlaceAt(s, end, true);
      s->source_end = ToCapture(end, a, b);
      s->alpha = s->alpha_end = 32 * (i + 1);
      SetMotion(s, (across ? kMotionX : kMotionY) | kMotionSource, t0, t1);
    }
    // The old picture, shrinking towards the far edge.
    const SpriteRect whole{0, 0, a, b};
    if (SpriteSlot* s = AddEffectSprite(7, kUpperBank, kCaptureTexture, 0, 0, &whole)) {
      s->width = s->width_end = W;
      s->height = s->height_end = H;
      s->source_end = whole;
      uint32_t flags = kMotionSource;
      switch (direction) {
        case 0:
          s->x_end = W, s->width_end = 0, s->source_end.left = a;
          flags |= kMotionX | kMotionWidth;
          break;
        case 1:
          s->width_end = 0, s->source_end.right = 0;
          flags |= kMotionWidth;
          break;
        case 2:
          s->y_end = H, s->height_end = 0, s->source_end.top = b;
          flags |= kMotionY | kMotionHeight;
          break;
        default:
          s->height_end = 0, s->source_end.bottom = 0;
          flags |= kMotionHeight;
          break;
      }
      SetMotion(s, flags, t0, t1);
    }
  }
  scenario_.script_state.pending_background = background;
}

// --- Iris.

void CMorvane::StartIris(int32_t mode, int32_t shape, int32_t x, int32_t y) {
  StopEffect();
  StartEffect(EFFECT_IRIS, GetEffectDuration(kIrisDefaultFrames));
  LoadTexture(effect_texts::kIrisPicture, kEffectTexture, nullptr);
  scene_.effect.bank = kLowerBank;
  const SpriteRect circle_source = shape == 1 ? SpriteRect{256, 0, 512, 256} : SpriteRect{0, 0, 256, 256};
  const int32_t factor = shape == 0 ? 90 : shape == 1 ? 39 : 128;
  const SpriteRect edge_source{256, 256, 264, 264};
  const int32_t far_x = x < 400 ? W - x : x, far_y = y < 300 ? H - y : y;
  const int32_t r = static_cast<int32_t>(static_cast<int64_t>(std::max(far_x, far_y)) * 256 / factor);

  // Rectangles of the circle and the left, right, top and bottom edges: [sprite][0 start, 1 end].
  SpriteRect rects[5][2];
  const SpriteRect big[5] = {{x - r, y - r, x + r, y + r},
                             {x - r, y - r, x - r, y + r},
                             {x + r, y - r, x + r, y + r},
                             {x - r, y - r, x + r, y - r},
                             {x - r, y + r, x + r, y + r}};
  const SpriteRect spot[5] = {{x - 129, y - 129, x + 129, y + 129},
                              {x - r, y - r, x - 128, y + r},
                              {x + 128, y - r, x + r, y + r},
                              {x - r, y - r, x + r, y - 128},
                              {x - r, y + 128, x + r, y + r}};
  const SpriteRect open[5] = {{x - 129, y - 129, x + 129, y + 129},
                              {0, 0, x - 128, H},
                              {x + 128, 0, W, H},
                              {0, 0, W, y - 128},
                              {0, y + 128, W, H}};
  const SpriteRect shut[5] = {{x, y, x, y}, {0, 0, x + 1, H}, {x - 1, 0, W, H}, {0, 0, W, y + 1}, {0, y - 1, W, H}};
  for (int32_t i = 0; i < 5; ++i) {
    switch (mode) {
      case 0:
        rects[i][0] = big[i], rects[i][1] = spot[i];
        break;
      case 1:
        rects[i][0] = open[i], rects[i][1] = shut[i];
        break;
      case 2:
        rects[i][0] = shut[i], rects[i][1] = open[i];
        break;
      case 3:
        rects[i][0] = spot[i], rects[i][1] = big[i];
        break;
      default:
        return;  // no such iris: the effect runs without sprites
    }
  }
  const uint32_t now = GetFrameCount();
  for (int32_t i = 0; i < 5; ++i) {
    const SpriteRect* source = i == 0 ? &circle_source : &edge_source;
    SpriteSlot* s = AddEffectSprite(i, kLowerBank, kEffectTexture, rects[i][0].left, rects[i][0].top, source);
    if (s == nullptr) continue;
    PlaceAt(s, rects[i][0], false);
    PlaceAt(s, rects[i][1], true);
    SetMotion(s, kMotionX | kMotionY | kMotionWidth | kMotionHeight, now, now + kIrisFrames);
  }
}

void CMorvane::UpdateIris() {
  // Held open or closed until skipped or stopped.
  scene_.effect.end_frame = GetFrameCount() + kIrisHold;
}
