/*
 * Passes the app's viewport calls to the scene's viewport, stamping Move with the current frame
 * count, and lets flag 30 choose between no viewport and a rectangle read from four consecutive
 * flags.
 */
#include "engine/app/morvane.h"
#include "engine/render/viewport_texts.h"

namespace {
constexpr int32_t kViewportFlag = 30;
}

void CMorvane::SetViewport(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  scene_.viewport.Set(left, top, right, bottom);
}

void CMorvane::MoveViewport(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t frames) {
  scene_.viewport.Move(left, top, right, bottom, frames, GetFrameCount());
}

// Flag 30: below 100 no viewport, 100..996 the first of four flags holding the rectangle.
void CMorvane::ApplyViewportFromFlags() {
  const int32_t first = SPTGetFlagValue(kViewportFlag);
  // Values below 0 or above 996 show an error box; e.g. 120 takes left, top, right and bottom from
  // flags 120 to 123.
  if (first < 0 || first > 996) {
    ErrorBox(viewport_texts::kFlagAbnormal);
    return;
  }
  if (first < 100) {
    ResetViewport();
    return;
  }
  SetViewport(SPTGetFlagValue(first), SPTGetFlagValue(first + 1), SPTGetFlagValue(first + 2),
              SPTGetFlagValue(first + 3));
}
