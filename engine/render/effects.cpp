// The screen effects: the frame of one running effect (start, per-frame step, stop, skip) and the
// effects laid over the scene (quakes, flash, negative, shaking capture, light wheels, ray, zooms,
// wave). Each effect is sprite slots moving by themselves; a few kinds also move a sprite or the
// background's scroll offset in their step.
#include "base/random.h"
#include "engine/app/morvane.h"
#include "engine/render/effect_texts.h"

namespace {

constexpr int32_t kEffectTexture = 22;
constexpr int32_t kCaptureTexture = 23;
constexpr int32_t kSecondCaptureTexture = 24;
constexpr int32_t kEffectSurface = 2;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr int32_t kUpperBank = 1;
constexpr int32_t kLowerBank = 0;
constexpr COLORREF kWhite = 0xFFFFFFFFu;

constexpr uint32_t kFlashRiseFrames = 10;
constexpr uint32_t kRadialFrames = 180;
constexpr uint32_t kRayFrames = 120;
constexpr uint32_t kWaveFrames = 60000;
constexpr uint32_t kWavePeriod = 20;
constexpr uint32_t kFxFrames = 30;
constexpr uint32_t kBulletFrames = 20;
constexpr int32_t kBulletShots = 4;
// Each shot flies this long, one frame after the one before, so the last lands as the effect ends.
constexpr uint32_t kBulletFlight = kBulletFrames - kBulletShots;
constexpr uint32_t kHoleFrames = 60;

// Lengths in frames when the script set no effect time.
constexpr uint32_t kQuakeDefaultFrames = 60;
constexpr uint32_t kFlashDefaultFrames = 20;
constexpr uint32_t kNegativeDefaultFrames = 30;
constexpr uint32_t kShakeFadeDefaultFrames = 300;
constexpr uint32_t kRadialDefaultFrames = 180;
constexpr uint32_t kRayDefaultFrames = 120;
constexpr uint32_t kZoomDefaultFrames = 30;  // the burst and both flashes

// True once `now` is past `deadline` (frame counters wrap).
bool Passed(uint32_t now, uint32_t deadline) {
  return static_cast<int32_t>(now - deadline) > 0;
}

// 256 at the start falling to 0 at the end of d frames (e elapsed).
uint32_t Fading(uint32_t e, uint32_t d) {
  return d == 0 ? 0 : 256 - static_cast<uint32_t>(static_cast<uint64_t>(e) * 256 / d);
}

void SetMotion(SpriteSlot* s, uint32_t flags, uint32_t start, uint32_t end) {
  s->motion_flags = flags;
  s->motion_start = start;
  s->motion_end = end;
}

}  // namespace

// The length of the next effect: flag 41 in milliseconds when set (and then cleared), at least one
// frame; else `default_frames`.
uint32_t CMorvane::GetEffectDuration(uint32_t default_frames) {
  const int32_t ms = SPTGetFlagValue(FLAG_EFFECT_TIME);
  if (ms == 0) return default_frames;
  SPTSetFlagValue(FLAG_EFFECT_TIME, 0);
  const uint32_t frames = static_cast<uint32_t>(ms) * 60u / 1000u;
  return frames == 0 ? 1 : frames;
}

// Records a new running effect of `kind` lasting `frames` from now; draws nothing by itself.
void CMorvane::StartEffect(int32_t kind, uint32_t frames) {
  scene_.effect = EffectState{};
  scene_.effect.running = 1;
  scene_.effect.kind = kind;
  scene_.effect.start_frame = GetFrameCount();
  scene_.effect.end_frame = scene_.effect.start_frame + frames;
  scene_.effect.start_frame_copy = scene_.effect.start_frame;
  scene_.effect.bank = kLowerBank;
  stages_.stage_record.effect_words[0] = stages_.stage_record.effect_words[1] = 0;
}

// Stops the overlays and the running effect, freeing its sprites and pictures.
void CMorvane::StopEffect() {
  StopOverlays();
  if (scene_.effect.running == 0) return;
  scene_.effect.running = 0;
  // A stopped wave no longer runs; stars or petals started over it keep their own record.
  if (scene_.effect.kind == EFFECT_WAVE && SPTGetFlagValue(FLAG_OVERLAY_KIND) == OVERLAY_WAVE) {
    SPTSetFlagValue(FLAG_OVERLAY_KIND, OVERLAY_NONE);
  }
  WaitRenderIdle();
  graphics_.textures[kEffectTexture].Release();
  for (int32_t& handle : scene_.effect.sprites) {
    if (handle != -1) FreeSprite(handle, scene_.effect.bank);
    handle = -1;
  }
  scene_.effect.bank = kUpperBank;
  stages_.stage_record.effect_words[0] = stages_.stage_record.effect_words[1] = 0;
  scene_.sprite_banks.GetFlashSprite().in_use = 0;
  graphics_.surfaces[kEffectSurface].Release();
}

// The last presented frame into texture slot `slot`; false when the back buffer cannot be had.
bool CMorvane::CaptureScreen(int32_t slot) {
  WaitRenderIdle();
  CDD9Texture* texture = GetTexture(slot);
  if (texture == nullptr) return false;
  CDD9Surface back;
  if (!graphics_.d3d.GetBackBuffer(&back, 0)) return false;
  bool ok = texture->UpdateFromSurface(&back, 0, 0, nullptr);
  if (!ok) {
    // A texture the device cannot stretch into (one kept in the managed pool) is copied by
    // software, which needs a readable picture in its own format: the device converts the
    // screen into one first.
    CDD9Surface staging;
    ok = staging.Create(&graphics_.d3d, back.GetWidth(), back.GetHeight(), texture->GetTextureFormat(), false) &&
         staging.BltFast(0, 0, &back, nullptr) && texture->UpdateFromSurface(&staging, 0, 0, nullptr);
  }
  back.Detach();
  return ok;
}

// The effects-off option, or skipping (mode or key) when effects are cut while skipping.
bool CMorvane::IsSkipRequested() {
  if (scenario_.settings.effects_off != 0) return true;
  return scenario_.settings.effects_cut_while_skipping != 0 && (scenario_.script_state.skip_mode || IsHeld(INPUT_SKIP));
}

// The frame step's part: ends the effect by time or skip, else runs its kind's step.
void CMorvane::UpdateEffect() {
  stages_.stage_record.effect_words[0] = stages_.stage_record.effect_words[1] = 0;
  if (Passed(GetFrameCount(), scene_.effect.end_frame) || IsSkipRequested()) {
    if (scene_.effect.kind == EFFECT_IRIS) EndIris();
    StopEffect();
    return;
  }
  switch (scene_.effect.kind) {
    case EFFECT_CROSS_FADE:
      UpdateTransition();
      break;
    case EFFECT_MASK_FADE:
      UpdateMaskTransition();
      break;
    case EFFECT_WAVE:
      UpdateWaveOverlay();
      break;
    case EFFECT_STRIPS:
      UpdateStripTransition();
      break;
    case EFFECT_WIPE:
      UpdateWipeTransition();
      break;
    case EFFECT_SLIDE:
      UpdateSlideTransition();
      break;
    case EFFECT_QUAKE:
      UpdateQuake();
      break;
    case EFFECT_FLASH:
      UpdateFlash();
      break;
    case EFFECT_IRIS:
      UpdateIris();
      break;
    case EFFECT_SHAKE_FADE:
      UpdateShakeFade();
      break;
    default:
      break;  // the sprites move by themselves
  }
}

// A sprite of the effect in `bank` showing texture `texture` (source null: all of it) at (x, y),
// its handle kept in entry `handle`; null when no slot was free.
SpriteSlot* CMorvane::AddEffectSprite(int32_t handle, int32_t bank, int32_t texture, int32_t x, int32_t y,
                                      const SpriteRect* source) {
  scene_.effect.bank = bank;
  const int32_t index = AllocSprite(bank, 0);
  if (index < 0) return nullptr;
  SetSpriteImage(bank, index, texture, x, y, source);
  scene_.effect.sprites[handle] = index;
  return GetSprite(bank, index);
}

SpriteSlot* CMorvane::GetEffectSprite(int32_t handle) {
  const int32_t index = scene_.effect.sprites[handle];
  return index < 0 ? nullptr : GetSprite(scene_.effect.bank, index);
}

// Texture slot 22 as a white 256 x 256 picture.
void CMorvane::MakeWhiteEffectTexture() {
  WaitRenderIdle();
  CDD9Texture& texture = graphics_.textures[kEffectTexture];
  texture.Release();
  if (!texture.CreateClamped(&graphics_.d3d, 256, 256, false, false, plat::kFmtUnknown)) return;
  CDD9Surface surface;
  if (texture.AttachSurface(&surface) != nullptr) surface.Fill(kWhite, nullptr);
  surface.Detach();
}

// Size of a capture texture (the screen's when it has none).
void CMorvane::GetCaptureSize(int32_t slot, int32_t* width, int32_t* height) {
  const CDD9Texture* texture = GetTexture(slot);
  *width = texture != nullptr ? texture->GetWidth() : 0;
  *height = texture != nullptr ? texture->GetHeight() : 0;
  if (*width <= 0 || *height <= 0) {
    *width = kScreenWidth;
    *height = kScreenHeight;
  }
}

// --- Quake.

// Mode: 0 both axes, 1 vertical, 2 horizontal.
void CMorvane::StartQuake(int32_t mode) {
  StopEffect();
  StartEffect(EFFECT_QUAKE, GetEffectDuration(kQuakeDefaultFrames));
  scene_.effect.parameters[0] = mode;
}

void CMorvane::UpdateQuake() {
  const uint32_t e = GetFrameCount() - scene_.effect.start_frame;
  const uint32_t d = scene_.effect.end_frame - scene_.effect.start_frame;
  int32_t a = static_cast<int32_t>(Fading(e, d)) / 32;
  if (a < 1) a = 1;
  const int32_t h = a / 2;
  const int32_t mode = scene_.effect.parameters[0];
  if (mode == 0 || mode == 2) stages_.stage_record.effect_words[0] = Random() % a - h;
  if (mode == 0 || mode == 1) stages_.stage_record.effect_words[1] = Random() % a - h;
}

// --- Flash and negative.

void CMorvane::StartFlash() {
  StopEffect();
  StartEffect(EFFECT_FLASH, GetEffectDuration(kFlashDefaultFrames));
  scene_.effect.parameters[0] = 0;
  MakeWhiteEffectTexture();
  SpriteSlot& flash = scene_.sprite_banks.GetFlashSprite();
  const SpriteRect whole{0, 0, 256, 256};
  flash.in_use = 1;
  flash.bank = kUpperBank;
  flash.kind = SPRITE_IMAGE;
  flash.blend_mode = 0;
  flash.texture = kEffectTexture;
  flash.source = whole;
  flash.x = flash.y = 0;
  flash.width = kScreenWidth;
  flash.height = kScreenHeight;
  flash.angle = flash.tint_amount = flash.pivot_x = flash.pivot_y = 0;
  flash.alpha = 0;
  flash.alpha_end = 255;
  SetMotion(&flash, kMotionAlpha, scene_.effect.start_frame, scene_.effect.start_frame + kFlashRiseFrames);
}

void CMorvane::UpdateFlash() {
  const uint32_t e = GetFrameCount() - scene_.effect.start_frame;
  if (scene_.effect.parameters[0] != 0 || e < kFlashRiseFrames) return;
  SpriteSlot& flash = scene_.sprite_banks.GetFlashSprite();
  flash.alpha = 255;
  flash.alpha_end = 0;
  SetMotion(&flash, kMotionAlpha, scene_.effect.start_frame + kFlashRiseFrames, scene_.effect.end_frame);
  scene_.effect.parameters[0] = 1;
}

void CMorvane::StartNegativeEffect(int32_t) {
  StopEffect();
  StartEffect(EFFECT_NEGATIVE, GetEffectDuration(kNegativeDefaultFrames));
  MakeWhiteEffectTexture();
  if (SpriteSlot* s = AddEffectSprite(0, kUpperBank, kEffectTexture, 0, 0, nullptr)) {
    s->width = kScreenWidth;
    s->height = kScreenHeight;
    s->blend_mode = 2;  // white minus the screen
  }
}

// --- Shaking capture.

void CMorvane::StartShakeFade() {
  StopEffect();
  CaptureScreen(kCaptureTexture);
  StartEffect(EFFECT_SHAKE_FADE, GetEffectDuration(kShakeFadeDefaultFrames));
  if (SpriteSlot* s = AddEffectSprite(0, kUpperBank, kCaptureTexture, 0, 0, nullptr)) {
    s->width = kScreenWidth;
    s->height = kScreenHeight;
    s->alpha = 0;
    s->blend_mode = 1;
  }
}

void CMorvane::UpdateShakeFade() {
  SpriteSlot* s = GetEffectSprite(0);
  if (s == nullptr) return;
  const uint32_t e = GetFrameCount() - scene_.effect.start_frame;
  const int32_t a = static_cast<int32_t>(Fading(e, scene_.effect.end_frame - scene_.effect.start_frame));
  int32_t k = a / 32;
  if (k < 1) k = 1;
  s->x = Random() % k - 4;
  s->y = Random() % k - 4;
  s->alpha = a;
}

// --- Light wheels and the ray.

void CMorvane::StartRadialEffect() {
  StopEffect();
  CaptureScreen(kCaptureTexture);
  StartEffect(EFFECT_RADIAL, GetEffectDuration(kRadialDefaultFrames));
  LoadTexture(effect_texts::kRadialPicture, kEffectTexture, nullptr);
  const uint32_t now = GetFrameCount();
  struct Wheel {
    int32_t angle, angle_end;
    int32_t colour[3], colour_end[3];
  };
  // The first wheel's colour ends on the second wheel's grey, so both settle on the same tone.
  static constexpr Wheel kWheels[2] = {{0, 256, {128, 0, 255}, {128, 128, 128}},
                                       {256, 0, {0, 255, 0}, {128, 128, 128}}};
  for (int32_t i = 0; i < 2; ++i) {
    SpriteSlot* s = AddEffectSprite(i, kUpperBank, kEffectTexture, 400, 300, nullptr);
    if (s == nullptr) continue;
    const Wheel& w = kWheels[i];
    s->width = s->width_end = 1000;
    s->height = s->height_end = 1000;
    s->pivot_x = s->pivot_x_end = 128;
    s->pivot_y = s->pivot_y_end = 128;
    s->alpha = s->alpha_end = 255;
    s->blend_mode = 1;
    s->tint_amount = s->tint_amount_end = 255;
    s->angle = w.angle;
    s->angle_end = w.angle_end;
    s->tint_red = w.colour[0];
    s->tint_green = w.colour[1];
    s->tint_blue = w.colour[2];
    s->tint_red_end = w.colour_end[0];
    s->tint_green_end = w.colour_end[1];
    s->tint_blue_end = w.colour_end[2];
    SetMotion(s, kMotionRotation | kMotionTint, now, now + kRadialFrames);
  }
}

bool CMorvane::StartRayEffect() {
  StopEffect();
  const uint32_t frames = GetEffectDuration(kRayDefaultFrames);
  if (!LoadTexture(effect_texts::kRayPicture, kEffectTexture, nullptr)) return false;
  StartEffect(EFFECT_RAY, frames);
  const uint32_t now = GetFrameCount();
  const SpriteRect ray_source{0, 0, 256, 256};
  if (SpriteSlot* s = AddEffectSprite(0, kUpperBank, kEffectTexture, 0, 0, &ray_source)) {
    s->width = s->height = 0;
    s->width_end = s->height_end = 800;
    s->alpha = 64;
    s->alpha_end = 256;
    s->blend_mode = 1;
    SetMotion(s, kMotionWidth | kMotionHeight | kMotionAlpha, now, now + kRayFrames);
  }
  const SpriteRect flare_source{0, 256, 256, 512};
  struct Flare {
    int32_t alpha, red, green, blue, size_scale, offset;
  };
  static constexpr Flare kFlares[2] = {{80, 240, 240, 255, 64, 0}, {100, 255, 240, 240, 48, 24}};
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t n = i + 1;
    for (int32_t f = 0; f < 2; ++f) {
      SpriteSlot* s = AddEffectSprite(2 + 2 * i + f, kUpperBank, kEffectTexture, 20 * n, 20 * n, &flare_source);
      if (s == nullptr) continue;
      const Flare& k = kFlares[f];
      const int32_t size = i * k.size_scale / 5 + 12;
      s->width = s->height = 0;
      s->width_end = s->height_end = size;
      s->x_end = 120 * n + k.offset;
      s->y_end = 50 * n + k.offset;
      s->alpha = s->alpha_end = k.alpha;
      s->tint_red = k.red;
      s->tint_green = k.green;
      s->tint_blue = k.blue;
      SetMotion(s, kMotionX | kMotionY | kMotionWidth | kMotionHeight, now, now + kRayFrames);
    }
  }
  return true;
}

// --- Zooming copies of the screen.

void CMorvane::StartZoomBurst() {
  StopEffect();
  CaptureScreen(kCaptureTexture);
  StartEffect(EFFECT_ZOOM_BURST, GetEffectDuration(kZoomDefaultFrames));
  int32_t a = 0, b = 0;
  GetCaptureSize(kCaptureTexture, &a, &b);
  for (int32_t i = 0; i < 3; ++i) {
    SpriteSlot* s = AddEffectSprite(i, kUpperBank, kCaptureTexture, 0, 0, nullptr);
    if (s == nullptr) continue;
    s->width = a;
    s->height = b;
    s->alpha = 255 - 30 * i;
    s->alpha_end = 0;
    s->width_end = (200 - 20 * i) * a / 100;
    s->height_end = (200 - 20 * i) * b / 100;
    s->x_end = (a - s->width_end) / 2;
    s->y_end = (b - s->height_end) / 2;
    SetMotion(s, kMotionX | kMotionY | kMotionWidth | kMotionHeight | kMotionAlpha, scene_.effect.start_frame,
              scene_.effect.end_frame);
  }
}

void CMorvane::StartZoomFlash() {
  StopEffect();
  CaptureScreen(kCaptureTexture);
  StartEffect(EFFECT_ZOOM_FLASH, GetEffectDuration(kZoomDefaultFrames));
  AddZoomFlashSprite();
}

// The zoom flash's copy of capture 23 (handle 1), growing threefold as it fades.
void CMorvane::AddZoomFlashSprite() {
  int32_t a = 0, b = 0;
  GetCaptureSize(kCaptureTexture, &a, &b);
  SpriteSlot* s = AddEffectSprite(1, kUpperBank, kCaptureTexture, 0, 0, nullptr);
  if (s == nullptr) return;
  s->alpha = 255;
  s->alpha_end = 0;
  s->width = a;
  s->height = b;
  s->width_end = 3 * a;
  s->height_end = 3 * b;
  s->x_end = -a;
  s->y_end = -b;
  s->blend_mode = 1;
  SetMotion(s, kMotionX | kMotionY | kMotionWidth | kMotionHeight | kMotionAlpha, scene_.effect.start_frame,
            scene_.effect.end_frame);
}

void CMorvane::StartZoomFlashToWhite() {
  StopEffect();
  CaptureScreen(kCaptureTexture);
  CaptureScreen(kSecondCaptureTexture);
  StartEffect(EFFECT_ZOOM_FLASH, GetEffectDuration(kZoomDefaultFrames));
  // A still copy under the zoom flash fades out over the white background.
  if (SpriteSlot* s = AddEffectSprite(0, kUpperBank, kSecondCaptureTexture, 0, 0, nullptr)) {
    s->alpha = 255;
    s->alpha_end = 0;
    SetMotion(s, kMotionAlpha, scene_.effect.start_frame, scene_.effect.end_frame);
  }
  AddZoomFlashSprite();
  scenario_.script_state.pending_background = kBackgroundWhite;
}

// --- Wave.

bool CMorvane::StartWaveOverlay() {
  StopEffect();
  if (!LoadTexture(effect_texts::kWavePicture, kEffectTexture, nullptr)) return false;
  StartEffect(EFFECT_WAVE, kWaveFrames);
  if (SpriteSlot* s = AddEffectSprite(0, kLowerBank, kEffectTexture, 0, 0, nullptr)) {
    s->width = 2 * kScreenWidth;
    s->height = kScreenHeight;
  }
  // Recorded like the stars and petals, so a closed screen or a loaded scene starts it again.
  SPTSetFlagValue(FLAG_OVERLAY_KIND, OVERLAY_WAVE);
  SPTSetFlagValue(FLAG_OVERLAY_PARAMETER, 0);
  return true;
}

void CMorvane::UpdateWaveOverlay() {
  SpriteSlot* s = GetEffectSprite(0);
  if (s == nullptr) return;
  const uint32_t e = GetFrameCount() - scene_.effect.start_frame;
  s->x = -static_cast<int32_t>(e % kWavePeriod) * kScreenWidth / static_cast<int32_t>(kWavePeriod);
}

// --- Effects no script starts.

// Offered, started by nothing: a turning, growing picture; four shots along entry `path` of the
// bullet paths (StartBulletEffect); a hole picture whose middle part scrolls (StartHoleEffect). The
// first two answer false without their picture (or, for the bullet, a path).
bool CMorvane::StartFxEffect() {
  StopEffect();
  const uint32_t frames = GetEffectDuration(kFxFrames);
  if (!LoadTexture(effect_texts::kFxPicture, kEffectTexture, nullptr)) return false;
  StartEffect(EFFECT_FX, frames);
  const uint32_t now = GetFrameCount();
  SpriteSlot* s = AddEffectSprite(0, kUpperBank, kEffectTexture, kScreenWidth / 2, kScreenHeight / 2, nullptr);
  if (s == nullptr) return true;
  // The position is where the pivot lands: the picture turns four times about its centre while it
  // grows from nothing and fades in.
  s->pivot_x = s->pivot_x_end = (s->source.right - s->source.left) / 2;
  s->pivot_y = s->pivot_y_end = (s->source.bottom - s->source.top) / 2;
  s->width = s->height = 0;
  s->width_end = s->height_end = 800;
  s->alpha = 0;
  s->alpha_end = 255;
  s->angle = 0;
  s->angle_end = 1024;
  SetMotion(s, kMotionWidth | kMotionHeight | kMotionAlpha | kMotionRotation, now, now + kFxFrames);
  return true;
}

bool CMorvane::StartBulletEffect(int32_t path) {
  StopEffect();
  if (path < 0 || path >= kBulletPathCount) return false;
  const BulletPath& p = scene_.bullet_paths[static_cast<size_t>(path)];
  LoadTexture(effect_texts::kBulletPicture, kEffectTexture, nullptr);
  StartEffect(EFFECT_BULLET, kBulletFrames);
  const uint32_t now = GetFrameCount();
  for (int32_t i = 0; i < kBulletShots; ++i) {
    SpriteSlot* s = AddEffectSprite(i, kUpperBank, kEffectTexture, p.x, p.y, nullptr);
    if (s == nullptr) continue;
    s->width = p.width;
    s->height = p.height;
    s->x_end = p.x_end;
    s->y_end = p.y_end;
    s->width_end = p.width_end;
    s->height_end = p.height_end;
    s->blend_mode = 1;
    const uint32_t start = now + static_cast<uint32_t>(i);
    SetMotion(s, kMotionX | kMotionY | kMotionWidth | kMotionHeight, start, start + kBulletFlight);
  }
  return true;
}

void CMorvane::StartHoleEffect() {
  StopEffect();
  StartEffect(EFFECT_NEGATIVE, GetEffectDuration(kHoleFrames));
  LoadTexture(effect_texts::kHolePicture, kEffectTexture, nullptr);
  // Three 350-pixel squares of the sheet over one another in the middle of the screen; the middle
  // one's source slides down onto the third square, so its picture scrolls through.
  static constexpr SpriteRect kParts[3] = {{350, 0, 700, 350}, {0, 0, 350, 350}, {0, 350, 350, 700}};
  constexpr int32_t kSize = 350;
  constexpr int32_t x = (kScreenWidth - kSize) / 2;
  constexpr int32_t y = (kScreenHeight - kSize) / 2;
  for (int32_t i = 0; i < 3; ++i) {
    SpriteSlot* s = AddEffectSprite(i, kLowerBank, kEffectTexture, x, y, &kParts[i]);
    if (s == nullptr || i != 1) continue;
    s->source_end = kParts[2];
    SetMotion(s, kMotionSource, scene_.effect.start_frame, scene_.effect.start_frame + kHoleFrames);
  }
}
