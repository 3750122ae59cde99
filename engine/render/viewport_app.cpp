#include "engine/app/morvane.h"
#include "engine/render/render_texts.h"

namespace {
constexpr int32_t kViewportFlag = 30;
}

void CMorvane::ApplyViewportFromFlags() {
  const int32_t first = SPTGetFlagValue(kViewportFlag);
  if (first < 0 || first > 996) {
    ErrorBox(render_texts::kViewportFlagInvalid);
    return;
  }
  if (first < 100) {
    ResetViewport();
    return;
  }
  SetViewport(SPTGetFlagValue(first), SPTGetFlagValue(first + 1), SPTGetFlagValue(first + 2),
              SPTGetFlagValue(first + 3));
}
