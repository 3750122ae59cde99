// The character cut-in: one or two diagonal bands carrying character portraits slide in with
// trailing after-images and out again over 150 frames, as bank-1 sprites moved by key-frame
// tracks that the interpreter evaluates every frame while it waits.
#include <cstdio>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/render/key_frame_track.h"
#include "engine/render/sprite_handles.h"

namespace {

// Both the band picture and every portrait picture are loaded from this one archive.
constexpr char kCutInArchive[] = "cutin.fpk";
constexpr char kBandPicture[] = "cutinbase.kg";
// Filled in by StartCutIn with the portrait number, so portrait 7 gives CUTIN0007.KG; the result
// fits the 32-character name buffer.
constexpr char kPortraitPicture[] = "CUTIN%04d.KG";
// Texture slots for the band picture (13) and for portraits A and B (14, 15). StopCutIn releases
// all three.
constexpr int32_t kBandTexture = 13;
constexpr int32_t kPortraitTextures[2] = {14, 15};
// Portrait numbers 0..49 are accepted; StartCutIn rejects anything else before it touches any
// state.
constexpr int32_t kPortraitCount = 50;
// UpdateCutIn reports the end once this many frames have passed since the start. The tables' keys
// all begin by frame 126.
constexpr int32_t kCutInFrames = 150;

// Sprites and tracks by number: the two bands, the two portraits, then four after-images of each.
enum CutInSprite : int32_t {
  // Band A sits on the single row or the upper row; band B is used only for a pair.
  kBandA = 0,
  kBandB = 1,
  kPortraitA = 2,
  kPortraitB = 3,
  // After-images take four consecutive numbers from here: 4..7 follow portrait A and 8..11 follow
  // portrait B.
  kAfterImagesA = 4,
  kAfterImagesB = 8,
  // Sizes both the track array and the handle table, so every sprite number below it has a track.
  kCutInSprites = 12,
};
// Entry i is passed to BuildKeyFrameTrack for after-image i. All four after-images share one table
// and differ only by this value.
constexpr int32_t kAfterImageDelays[4] = {0, 6, 10, 12};

// Each band draws its own strip of the one band picture in texture 13.
constexpr SpriteRect kBandSources[2] = {{0, 0, 1000, 150}, {0, 150, 1000, 300}};
// The two pivots add up to 1000, the strips' width, so the bands turn about mirrored points.
constexpr int32_t kBandPivotX[2] = {452, 548};
constexpr int32_t kBandPivotY = 75;
constexpr int32_t kSingleY = 226;
constexpr int32_t kPairY[2] = {135, 317};

// Band A and portrait A enter from the right at 1200. Band B and portrait B enter from the left at
// -400.
constexpr int32_t kOffRight = 1200;
constexpr int32_t kOffLeft = -400;

// Each table starts with its sprite off screen and invisible, and ends with a key whose start is -1.
// clang-format off
// One portrait.
constexpr KeyFrame kSingleBand[] = {
    {0, 0, KEY_X, kOffRight, kOffRight}, {0, 0, KEY_ALPHA, 0, 0},
    {10, 14, KEY_X, 1200, 598}, {10, 30, KEY_ALPHA, 0, 255},
    {14, 18, KEY_X, 598, 507},
    {18, 22, KEY_X, 507, 465},
    {22, 72, KEY_X, 465, 400},
    {90, 106, KEY_X, 400, 213}, {92, 104, KEY_ALPHA, 255, 0},
    {-1, 0, 0, 0, 0},
};
// The portrait slides in from frame 20 in ever smaller steps toward x 400 and lingers there. It
// then leaves to the left, ending at -700, while it fades out over frames 80..104.
constexpr KeyFrame kSinglePortrait[] = {
    {0, 0, KEY_X, kOffRight, kOffRight}, {0, 0, KEY_ALPHA, 0, 0},
    {20, 24, KEY_X, 1200, 772}, {20, 60, KEY_ALPHA, 0, 255},
    {24, 28, KEY_X, 772, 629},
    {28, 36, KEY_X, 629, 490},
    {36, 40, KEY_X, 490, 455},
    {40, 48, KEY_X, 455, 416},
    {48, 52, KEY_X, 416, 408},
    {52, 60, KEY_X, 408, 401},
    {60, 64, KEY_X, 401, 400},
    {64, 68, KEY_X, 400, 395},
    {68, 76, KEY_X, 395, 354},
    {76, 88, KEY_X, 354, 170}, {80, 104, KEY_ALPHA, 255, 0},
    {88, 100, KEY_X, 170, -700},
    {-1, 0, 0, 0, 0},
};
// After-images never go above alpha 178. They come in behind the portrait and are faded out by
// frame 48 of their table.
constexpr KeyFrame kSingleAfterImage[] = {
    {0, 0, KEY_X, kOffRight, kOffRight}, {0, 0, KEY_ALPHA, 0, 0},
    {28, 32, KEY_X, 1200, 842}, {28, 42, KEY_ALPHA, 0, 178},
    {32, 36, KEY_X, 842, 712},
    {36, 44, KEY_X, 712, 562}, {42, 48, KEY_ALPHA, 178, 0},
    {44, 48, KEY_X, 562, 515},
    {48, 56, KEY_X, 515, 450},
    {-1, 0, 0, 0, 0},
};

// Two portraits.
constexpr KeyFrame kPairBandA[] = {
    {0, 0, KEY_X, kOffRight, kOffRight}, {0, 0, KEY_ALPHA, 0, 0},
    {12, 18, KEY_X, 1200, 596}, {12, 38, KEY_ALPHA, 0, 255},
    {18, 22, KEY_X, 596, 505},
    {22, 28, KEY_X, 505, 463},
    {28, 38, KEY_X, 463, 425},
    {38, 60, KEY_X, 425, 403},
    {60, 90, KEY_X, 403, 400},
    {126, 144, KEY_X, 400, 197}, {128, 142, KEY_ALPHA, 255, 0},
    {-1, 0, 0, 0, 0},
};
// Band B mirrors band A from the left, starting only at frame 42. Over frames 126..144 the two
// bands part in opposite directions (A to 197, B to 603).
constexpr KeyFrame kPairBandB[] = {
    {0, 0, KEY_X, kOffLeft, kOffLeft}, {0, 0, KEY_ALPHA, 0, 0},
    {42, 48, KEY_X, -400, -282}, {42, 68, KEY_ALPHA, 0, 255},
    {48, 52, KEY_X, -282, 6},
    {52, 58, KEY_X, 6, 93},
    {58, 66, KEY_X, 93, 212},
    {66, 86, KEY_X, 212, 341},
    {86, 120, KEY_X, 341, 400},
    {126, 144, KEY_X, 400, 603}, {128, 142, KEY_ALPHA, 255, 0},
    {-1, 0, 0, 0, 0},
};
// Portrait A enters at frame 50, once both bands are moving. It leaves to the left along the same
// path shape as portrait B takes to the right.
constexpr KeyFrame kPairPortraitA[] = {
    {0, 0, KEY_X, kOffRight, kOffRight}, {0, 0, KEY_ALPHA, 0, 0},
    {50, 60, KEY_X, 1200, 484}, {50, 70, KEY_ALPHA, 0, 255},
    {60, 70, KEY_X, 484, 424},
    {70, 72, KEY_X, 424, 419},
    {72, 78, KEY_X, 419, 407},
    {78, 102, KEY_X, 407, 400}, {100, 122, KEY_ALPHA, 255, 0},
    {102, 108, KEY_X, 400, 383},
    {108, 118, KEY_X, 383, 265},
    {118, 126, KEY_X, 265, 54},
    {126, 136, KEY_X, 54, -700},
    {-1, 0, 0, 0, 0},
};
// Portrait B starts 12 frames after portrait A. Its exit keys (102..136) use the same frames as
// A's, with x mirrored about 400.
constexpr KeyFrame kPairPortraitB[] = {
    {0, 0, KEY_X, kOffLeft, kOffLeft}, {0, 0, KEY_ALPHA, 0, 0},
    {62, 70, KEY_X, -400, 315}, {62, 88, KEY_ALPHA, 0, 255},
    {70, 78, KEY_X, 315, 375},
    {78, 84, KEY_X, 375, 392},
    {84, 102, KEY_X, 392, 400}, {100, 122, KEY_ALPHA, 255, 0},
    {102, 108, KEY_X, 400, 417},
    {108, 118, KEY_X, 417, 535},
    {118, 126, KEY_X, 535, 746},
    {126, 136, KEY_X, 746, 1200},
    {-1, 0, 0, 0, 0},
};
// Same x path as the single after-image but 30 frames later, and with no final key at 48..56.
constexpr KeyFrame kPairAfterImageA[] = {
    {0, 0, KEY_X, kOffRight, kOffRight}, {0, 0, KEY_ALPHA, 0, 0},
    {58, 62, KEY_X, 1200, 842}, {58, 72, KEY_ALPHA, 0, 178},
    {62, 66, KEY_X, 842, 712},
    {66, 74, KEY_X, 712, 562}, {72, 78, KEY_ALPHA, 178, 0},
    {74, 78, KEY_X, 562, 515},
    {-1, 0, 0, 0, 0},
};
// Mirror of after-image A for the band B side, entering from -400.
constexpr KeyFrame kPairAfterImageB[] = {
    {0, 0, KEY_X, kOffLeft, kOffLeft}, {0, 0, KEY_ALPHA, 0, 0},
    {70, 74, KEY_X, -400, -42}, {70, 82, KEY_ALPHA, 0, 178},
    {74, 78, KEY_X, -42, 98},
    {78, 86, KEY_X, 98, 248}, {82, 88, KEY_ALPHA, 178, 0},
    {86, 90, KEY_X, 248, 295},
    {-1, 0, 0, 0, 0},
};
// clang-format on

struct CutInState {
  // Indexed by CutInSprite. StartCutIn clears all twelve and rebuilds them on every start.
  KeyFrameTrack tracks[kCutInSprites];
  // One handle per sprite number, resolved to slots in the scene's sprite banks.
  SpriteHandleTable handles{&GetMorvane()->Scene().sprite_banks, kCutInSprites};
  // The handle table is reset only by the first start; later starts rely on FreeAll instead.
  bool initialised = false;
  // Set only once every sprite is set up. While it is false, UpdateCutIn reports the end at once
  // and StopCutIn does nothing.
  bool running = false;
  // Frame count at the start. UpdateCutIn subtracts it in unsigned arithmetic, so a wrapped frame
  // counter still yields the true elapsed count.
  uint32_t start_frame = 0;
  // Slot 1 holds -1 for a single cut-in.
  int32_t portraits[2] = {-1, -1};
  bool single = true;
  // Read from the loaded textures. Half of each value becomes the portrait's pivot.
  int32_t portrait_width[2] = {};
  int32_t portrait_height[2] = {};
};

// The cut-in state shared by StartCutIn, UpdateCutIn and StopCutIn, held in the run record.
CutInState& CutIn() {
  return RunRecord<CutInState>();
}

// Sprite `sprite` at its track's first place (off screen, invisible) with texture and pivot.
void SetUpSprite(CMorvane& app, CutInState& c, int32_t sprite, int32_t texture, const SpriteRect* source, int32_t y,
                 int32_t pivot_x, int32_t pivot_y, int32_t start_x) {
  // On -1 the sprite stays unset, and UpdateCutIn skips it because only sprites whose handle
  // yields a slot are evaluated.
  const int32_t index = c.handles.Alloc(sprite, 1);
  if (index == -1) return;
  app.SetSpriteImage(1, index, texture, start_x, y, source);
  SpriteSlot* s = c.handles.Get(sprite);
  s->pivot_x = pivot_x;
  s->pivot_y = pivot_y;
  // Hidden from the start, which matches the alpha-0 first key of every table until the track
  // raises it.
  s->alpha = 0;
}

// The sprites of one portrait (0 = A, 1 = B) and its after-images, on the row at `y`.
void SetUpPortrait(CMorvane& app, CutInState& c, int32_t which, int32_t y, int32_t start_x) {
  const int32_t w = c.portrait_width[which], h = c.portrait_height[which];
  const int32_t texture = kPortraitTextures[which];
  // The portrait and its after-images share texture, row, pivot and start x; only their tracks
  // tell them apart.
  SetUpSprite(app, c, kPortraitA + which, texture, nullptr, y, w / 2, h / 2, start_x);
  const int32_t first = which == 0 ? kAfterImagesA : kAfterImagesB;
  for (int32_t i = 0; i < 4; ++i) SetUpSprite(app, c, first + i, texture, nullptr, y, w / 2, h / 2, start_x);
}

}  // namespace

// The character cut-in with portrait a (0..49) and b (-1 none, else 0..49); false starts nothing.
bool CMorvane::StartCutIn(int32_t portrait_a, int32_t portrait_b) {
  // Portrait a must be a real portrait, while b may also be -1 to select the single layout.
  if (portrait_a < 0 || portrait_a >= kPortraitCount || portrait_b < -1 || portrait_b >= kPortraitCount) return false;
  CutInState& c = CutIn();
  // Waits for the render side to be idle before the textures and sprites it may be drawing are
  // replaced.
  WaitRenderIdle();
  if (!c.initialised) {
    c.handles.Reset();
    c.running = false;
    c.initialised = true;
  }
  c.start_frame = GetFrameCount();
  c.single = portrait_b == -1;
  c.portraits[0] = portrait_a;
  c.portraits[1] = portrait_b;
  LoadTexture(kBandPicture, kBandTexture, kCutInArchive);
  // Runs once for a single cut-in and twice for a pair, so texture 15 is loaded only for a pair.
  for (int32_t which = 0; which < (c.single ? 1 : 2); ++which) {
    char name[32];
    std::snprintf(name, sizeof name, kPortraitPicture, c.portraits[which]);
    const int32_t slot = kPortraitTextures[which];
    LoadTexture(name, slot, kCutInArchive);
    c.portrait_width[which] = graphics_.textures[slot].GetWidth();
    c.portrait_height[which] = graphics_.textures[slot].GetHeight();
  }

  // Clearing all tracks first leaves the sprites unused by a single cut-in (band B, portrait B,
  // 8..11) with empty tracks.
  for (KeyFrameTrack& track : c.tracks) track.clear();
  if (c.single) {
    BuildKeyFrameTrack(kSingleBand, &c.tracks[kBandA], 0);
    BuildKeyFrameTrack(kSinglePortrait, &c.tracks[kPortraitA], 0);
    for (int32_t i = 0; i < 4; ++i) {
      BuildKeyFrameTrack(kSingleAfterImage, &c.tracks[kAfterImagesA + i], kAfterImageDelays[i]);
    }
  } else {
    BuildKeyFrameTrack(kPairBandA, &c.tracks[kBandA], 0);
    BuildKeyFrameTrack(kPairBandB, &c.tracks[kBandB], 0);
    BuildKeyFrameTrack(kPairPortraitA, &c.tracks[kPortraitA], 0);
    BuildKeyFrameTrack(kPairPortraitB, &c.tracks[kPortraitB], 0);
    for (int32_t i = 0; i < 4; ++i) {
      BuildKeyFrameTrack(kPairAfterImageA, &c.tracks[kAfterImagesA + i], kAfterImageDelays[i]);
      BuildKeyFrameTrack(kPairAfterImageB, &c.tracks[kAfterImagesB + i], kAfterImageDelays[i]);
    }
  }

  // Frees whatever a cut-in that is still running holds, so a restart does not leak bank slots.
  c.handles.FreeAll();
  const int32_t row_a = c.single ? kSingleY : kPairY[0];
  SetUpSprite(*this, c, kBandA, kBandTexture, &kBandSources[0], row_a, kBandPivotX[0], kBandPivotY, kOffRight);
  SetUpPortrait(*this, c, 0, row_a, kOffRight);
  if (!c.single) {
    // Band B gets the lower row and the right-hand pivot, and starts off screen to the left like
    // its tables.
    SetUpSprite(*this, c, kBandB, kBandTexture, &kBandSources[1], kPairY[1], kBandPivotX[1], kBandPivotY, kOffLeft);
    SetUpPortrait(*this, c, 1, kPairY[1], kOffLeft);
  }
  c.running = true;
  return true;
}

// One step; true once it is over (150 frames) or when none runs.
bool CMorvane::UpdateCutIn() {
  CutInState& c = CutIn();
  if (!c.running) return true;
  // For example, a start at frame 1000 and a current frame of 1075 give e = 75.
  const int32_t e = static_cast<int32_t>(GetFrameCount() - c.start_frame);
  for (int32_t k = 0; k < kCutInSprites; ++k) {
    if (SpriteSlot* s = c.handles.Get(k)) EvaluateKeyFrameTrack(e, &c.tracks[k], s);
  }
  // Reaching the end does not clear `running`. StopCutIn must still be called to free the sprites
  // and textures.
  return e >= kCutInFrames;
}

void CMorvane::StopCutIn() {
  CutInState& c = CutIn();
  // Waits even when nothing is running, before anything is freed.
  WaitRenderIdle();
  if (!c.running) return;
  c.handles.FreeAll();
  c.running = false;
  // All three slots are released even after a single cut-in, which never loaded slot 15.
  for (int32_t slot : {kBandTexture, kPortraitTextures[0], kPortraitTextures[1]}) graphics_.textures[slot].Release();
  for (KeyFrameTrack& track : c.tracks) track.clear();
}
