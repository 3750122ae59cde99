// The overlays that run over the scene beside the screen effects: star sparkles in a band around a
// standing-character position and petals falling in two depth layers, each a set of sprite
// particles with its picture in texture slot 22; and the music caption, whose two sprites are
// reserved but never show anything.
#include "base/random.h"
#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"

namespace {

constexpr int32_t kOverlayTexture = 22;
constexpr char kStarPicture[] = "star.kg";
constexpr char kPetalPicture[] = "hanachip.kg";
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;

// --- Stars.
constexpr int32_t kStarCount = 60;
constexpr int32_t kStarSize = 38;
constexpr int32_t kStarHalf = 19;
constexpr uint32_t kStarShine = 40;    // frames of fading in
constexpr uint32_t kStarLife = 60;     // frames from showing up to gone
constexpr int32_t kStarMaxPause = 60;  // a star waits 0..59 frames before showing up again
constexpr SpriteRect kStarSource = {0, 0, kStarSize, kStarSize};

enum StarPhase : int32_t { kStarWaiting = 0, kStarFadingIn = 1, kStarFadingOut = 2 };

struct StarParticle {
  bool active = false;
  int32_t phase = kStarWaiting;
  int32_t sprite = -1;
  int32_t x = 0, y = 0;
  uint32_t next_frame = 0;
  uint32_t fade_in_end = 0;
  uint32_t fade_out_end = 0;
};

struct StarArea {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// Horizontal bands by area type (the standing-character positions); other types show no stars.
struct StarBand {
  int32_t type, left, right;
};
constexpr StarBand kStarBands[] = {{0, 50, 350}, {1, 250, 550}, {2, 450, 750}, {5, 150, 450}, {6, 350, 650}};

// --- Petals.
constexpr int32_t kPetalsPerGroup = 5;
constexpr int32_t kPetalShapes = 3;
constexpr int32_t kPetalPoses = 5;
constexpr int32_t kPetalCycle = 25;  // frames per drift step
constexpr int32_t kPoseFrames = 5;
constexpr int32_t kSpawnChance = 20;  // per cent, and one: Random mod 100 <= 20

struct Offset {
  int32_t dx, dy;
};

// By bank (0 far, 1 near), shape and pose; pose 0 is also the drift per cycle.
constexpr Offset kPetalOffsets[2][kPetalShapes][kPetalPoses] = {
    {{{0, 23}, {-8, 5}, {-22, 5}, {-6, 16}, {10, 16}},
     {{-23, 53}, {-6, 12}, {-9, 26}, {-13, 38}, {-20, 45}},
     {{55, 44}, {13, 9}, {24, 19}, {29, 30}, {36, 43}}},
    {{{0, 46}, {-25, 14}, {-62, 15}, {-16, 30}, {24, 30}},
     {{-73, 139}, {-11, 33}, {-19, 66}, {-35, 90}, {-56, 114}},
     {{87, 107}, {27, 18}, {48, 39}, {58, 61}, {72, 87}}},
};

// Source rectangles in "hanachip.kg": pose f of a shape is a strip cell f * width to the right.
struct PetalStrip {
  int32_t width, top, bottom;
};
constexpr PetalStrip kPetalStrips[2][kPetalShapes] = {
    {{20, 56, 68}, {12, 68, 86}, {15, 124, 143}},
    {{40, 0, 21}, {27, 21, 56}, {30, 86, 124}},
};

SpriteRect PetalSource(int32_t bank, int32_t shape, int32_t pose) {
  const PetalStrip& s = kPetalStrips[bank][shape];
  return {s.width * pose, s.top, s.width * (pose + 1), s.bottom};
}

struct Petal {
  bool active = false;
  int32_t bank = 0;
  int32_t start_x = 0, start_y = 0;
  int32_t shape = 0;
  uint32_t start_frame = 0;
  int32_t sprite = -1;
  int32_t texture = kOverlayTexture;
  int32_t drift_x = 0, drift_y = 0;
};

// --- The music caption.
constexpr int32_t kCaptionSprites = 2;

struct OverlayState {
  bool stars_running = false;
  StarArea star_area;
  StarParticle stars[kStarCount];

  bool petals_running = false;
  bool petals_reset = false;
  Petal petals[2][kPetalsPerGroup];  // by bank: 0 far, 1 near

  SpriteHandleTable caption{&GetMorvane()->Scene().sprite_banks, kCaptionSprites};
  int32_t caption_state = 0;
};

OverlayState& Overlays() {
  return RunRecord<OverlayState>();
}

}  // namespace

// ---- Stars.

// Stars and petals: particles as sprites with their picture in texture slot 22. Flags 48 (1 stars,
// 3 petals, 0 none) and 49 (the parameter) record the running overlay, so a loaded scene or a
// returning screen starts it again.
void CMorvane::StartStars(int32_t area_type) {
  // The two overlays share the picture slot and flag 48: the one started last takes over.
  if (IsPetalsRunning()) StopPetals();
  ResetStarParticles(area_type);
  LoadTexture(kStarPicture, kOverlayTexture, nullptr);
  Overlays().stars_running = true;
  SPTSetFlagValue(FLAG_OVERLAY_KIND, OVERLAY_STARS);
  SPTSetFlagValue(FLAG_OVERLAY_PARAMETER, area_type);
}

void CMorvane::StopStars() {
  OverlayState& o = Overlays();
  o.stars_running = false;
  for (StarParticle& p : o.stars) {
    if (p.active) FreeSprite(p.sprite, 1);
    p = StarParticle{};
  }
  SPTSetFlagValue(FLAG_OVERLAY_KIND, OVERLAY_NONE);
  WaitRenderIdle();
  graphics_.textures[kOverlayTexture].Release();
}

// The band of area type 0..2, 5 or 6 (any other: no stars); every particle waits anew.
void CMorvane::ResetStarParticles(int32_t area_type) {
  OverlayState& o = Overlays();
  o.star_area = StarArea{};
  for (const StarBand& band : kStarBands) {
    if (band.type == area_type) o.star_area = StarArea{band.left, 0, band.right, kScreenHeight};
  }
  const uint32_t now = GetFrameCount();
  for (StarParticle& p : o.stars) {
    // A start over running stars gives their sprites back rather than losing them.
    if (p.active) FreeSprite(p.sprite, 1);
    p = StarParticle{};
    p.next_frame = now + static_cast<uint32_t>(Random() % kStarMaxPause);
  }
}

void CMorvane::UpdateStars() {
  OverlayState& o = Overlays();
  const StarArea& area = o.star_area;
  if (area.Empty()) return;
  const uint32_t now = GetFrameCount();
  for (StarParticle& p : o.stars) {
    switch (p.phase) {
      case kStarWaiting: {
        if (p.next_frame > now) break;
        const int32_t index = AllocSprite(1, 0);
        if (index == -1) break;  // every slot taken: tried again next frame
        p.active = true;
        p.sprite = index;
        p.x = area.left + Random() % (area.right - area.left) - kStarHalf;
        p.y = area.top + Random() % (area.bottom - area.top) - kStarHalf;
        p.fade_in_end = now + kStarShine;
        p.fade_out_end = now + kStarLife;
        p.phase = kStarFadingIn;
        SetSpriteImage(1, index, kOverlayTexture, p.x, p.y, &kStarSource);
        SpriteSlot* s = GetSprite(1, index);
        s->blend_mode = 1;
        SetSpriteFade(s, now, p.fade_in_end, 0, 255);
        break;
      }
      case kStarFadingIn:
        if (now > p.fade_in_end) {
          SetSpriteFade(GetSprite(1, p.sprite), p.fade_in_end, p.fade_out_end, 255, 0);
          p.phase = kStarFadingOut;
        }
        break;
      case kStarFadingOut:
        if (now > p.fade_out_end) {
          p.active = false;
          p.next_frame = now + static_cast<uint32_t>(Random() % kStarMaxPause);
          p.phase = kStarWaiting;
          FreeSprite(p.sprite, 1);
          p.sprite = -1;
        }
        break;
      default:
        break;
    }
  }
}

bool CMorvane::IsStarsRunning() const {
  return Overlays().stars_running;
}

// ---- Petals.

namespace {

// Takes a sprite of the petal's bank and starts it falling from a random point of the top edge.
void SpawnPetal(CMorvane& app, Petal* petal, int32_t bank) {
  if (petal->active) return;
  const int32_t shape = Random() % kPetalShapes;
  const int32_t x = Random() % kScreenWidth;
  const int32_t index = app.AllocSprite(bank, 0);
  if (index == -1) return;
  petal->active = true;
  petal->start_frame = app.GetFrameCount();
  petal->bank = bank;
  petal->start_x = x;
  petal->start_y = 0;
  petal->shape = shape;
  petal->sprite = index;
  petal->drift_x = kPetalOffsets[bank][shape][0].dx;
  petal->drift_y = kPetalOffsets[bank][shape][0].dy;
  const SpriteRect source = PetalSource(bank, shape, 0);
  app.SetSpriteImage(bank, index, petal->texture, x, 0, &source);
}

// One drift step every cycle, swaying through the poses within it; off the screen the petal ends.
void MovePetal(CMorvane& app, Petal* petal, uint32_t now) {
  if (!petal->active || now < petal->start_frame) return;
  const uint32_t e = now - petal->start_frame;
  const int64_t n = e / kPetalCycle;
  const int32_t pose = static_cast<int32_t>(e % kPetalCycle) / kPoseFrames;
  int64_t x = petal->start_x + n * petal->drift_x;
  int64_t y = petal->start_y + n * petal->drift_y;
  if (pose != 0) {
    x += kPetalOffsets[petal->bank][petal->shape][pose].dx;
    y += kPetalOffsets[petal->bank][petal->shape][pose].dy;
  }
  if (x < 0 || x > kScreenWidth || y < 0 || y > kScreenHeight) {
    petal->active = false;
    app.FreeSprite(petal->sprite, petal->bank);
    petal->sprite = -1;
    return;
  }
  if (petal->sprite == -1) return;
  const SpriteRect source = PetalSource(petal->bank, petal->shape, pose);
  app.SetSpriteImage(petal->bank, petal->sprite, petal->texture, static_cast<int32_t>(x), static_cast<int32_t>(y),
                     &source);
}

void ResetPetals(OverlayState& o) {
  for (int32_t bank = 0; bank < 2; ++bank) {
    for (Petal& p : o.petals[bank]) {
      p = Petal{};
      p.bank = bank;
    }
  }
  o.petals_reset = true;
}

void FreePetalSprites(CMorvane& app, OverlayState& o) {
  for (auto& group : o.petals) {
    for (Petal& p : group) {
      app.FreeSprite(p.sprite, p.bank);
      p.sprite = -1;
    }
  }
}

}  // namespace

void CMorvane::StartPetals(int32_t parameter) {
  OverlayState& o = Overlays();
  if (IsStarsRunning()) StopStars();
  if (!o.petals_reset) ResetPetals(o);
  FreePetalSprites(*this, o);
  SPTSetFlagValue(FLAG_OVERLAY_KIND, OVERLAY_PETALS);
  SPTSetFlagValue(FLAG_OVERLAY_PARAMETER, parameter);
  LoadTexture(kPetalPicture, kOverlayTexture, nullptr);
  o.petals_running = true;
}

void CMorvane::StopPetals() {
  OverlayState& o = Overlays();
  WaitRenderIdle();
  FreePetalSprites(*this, o);
  graphics_.textures[kOverlayTexture].Release();
  SPTSetFlagValue(FLAG_OVERLAY_KIND, OVERLAY_NONE);
  o.petals_running = false;
}

void CMorvane::UpdatePetals() {
  OverlayState& o = Overlays();
  const uint32_t now = GetFrameCount();
  // The far group first, so the near group's new sprites come after it in the frame.
  for (int32_t bank = 0; bank < 2; ++bank) {
    for (Petal& p : o.petals[bank]) {
      if (p.active) {
        MovePetal(*this, &p, now);
      } else if (Random() % 100 <= kSpawnChance) {
        SpawnPetal(*this, &p, bank);
      }
    }
  }
}

bool CMorvane::IsPetalsRunning() const {
  return Overlays().petals_running;
}

// ---- Both.

// Stops stars and petals where they run; the screen effects' stop begins with it.
void CMorvane::StopOverlays() {
  if (IsStarsRunning()) StopStars();
  if (IsPetalsRunning()) StopPetals();
}

// Starts the overlay of kind `kind` (as in flag 48) with its parameter; other kinds start nothing.
void CMorvane::RestartOverlay(int32_t kind, int32_t parameter) {
  switch (kind) {
    case OVERLAY_STARS:
      StartStars(parameter);
      break;
    case OVERLAY_WAVE:
      StartWaveOverlay();
      break;
    case OVERLAY_PETALS:
      StartPetals(parameter);
      break;
    default:
      break;
  }
}

// The overlay of a loaded scene. Its petals fall anew, as in a game loaded at start-up: those of
// the scene it replaces, stopped by the load's screen or question, would otherwise go on unseen
// until they left the screen, seconds later for the slowest.
void CMorvane::StartLoadedOverlay(int32_t kind, int32_t parameter) {
  Overlays().petals_reset = false;
  RestartOverlay(kind, parameter);
}

// The frame step's overlay step: stars, then petals, each while it runs.
void CMorvane::UpdateOverlays() {
  if (IsStarsRunning()) UpdateStars();
  if (IsPetalsRunning()) UpdatePetals();
}

// ---- The music caption.

// The music caption: two bank-1 sprites reserved for the whole run, never showing anything.
void CMorvane::InitCaption() {
  OverlayState& o = Overlays();
  o.caption.Reset();
  o.caption_state = 0;
  for (int32_t i = 0; i < kCaptionSprites; ++i) o.caption.Alloc(i, 1);
}

void CMorvane::ShowCaption(int32_t) {}

void CMorvane::HideCaption() {
  OverlayState& o = Overlays();
  for (int32_t i = 0; i < kCaptionSprites; ++i) {
    if (SpriteSlot* s = o.caption.Get(i)) {
      s->motion_flags = 0;
      s->texture = -1;
    }
  }
  o.caption_state = 0;
}

void CMorvane::UpdateCaption() {
  // Only state 0 is ever reached, in which nothing moves.
}
