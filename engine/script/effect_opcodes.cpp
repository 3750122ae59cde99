// The effect and transition commands of the scenario. A command that the reader should watch to its
// end sets the batch's wait-for-effect flag, so the interpreter waits in its effect state.
#include "engine/script/effect_opcodes.h"

#include "engine/app/morvane.h"
#include "engine/render/effect_texts.h"

namespace effect_opcodes {
namespace {

void WaitForEffect(CMorvane& app) {
  app.Scenario().script_state.batch_wait_effect = true;
}

}  // namespace

bool Effect(CMorvane& app, const ScriptCommand& c) {
  bool waits = true;
  switch (c.a7) {
    case 0:
      app.StartQuake(1);
      waits = false;
      break;
    case 1:
      app.StartFlash();
      break;
    case 2:
      app.StartShakeFade();
      break;
    case 3:
      app.StartStripTransition(1, kBackgroundBlack);
      waits = false;
      break;
    case 4:
      app.StartNegativeEffect(0);
      break;
    case 5:
      app.StartQuake(0);
      waits = false;
      break;
    case 10:
      app.StartRadialEffect();
      waits = false;
      break;
    case 11:
      app.StartRayEffect();
      waits = false;
      break;
    case 20:
      app.StartZoomBurst();
      break;
    case 21:
      app.StartZoomFlash();
      break;
    case 22:
      app.StartZoomFlashToWhite();
      break;
    default:
      waits = false;
      break;
  }
  if (waits) WaitForEffect(app);
  return false;
}

bool Transition(CMorvane& app, const ScriptCommand& c) {
  const int32_t kind = c.a7, background = c.a5;
  if (kind == 0) {
    // Nothing runs, but the interpreter still passes through its effect state for a frame.
  } else if (kind == 1) {
    app.StartTransition(background);
  } else if (kind == 2 || kind == 3) {
    app.StartStripTransition(kind == 2 ? 2 : 1, background);
  } else if (kind >= 4 && kind <= 7) {
    app.StartSlideTransition(kind - 4, background);
  } else if (kind >= 10 && kind <= 13) {
    app.StartWipeTransition(kind - 10, background);
  } else if (kind >= 20 && kind <= 29) {
    app.StartMaskTransition(kind - 20, background);
  } else {
    app.ScriptError(effect_texts::kUnexpectedEffect, kind, background);
    return false;
  }
  WaitForEffect(app);
  return false;
}

bool Fade(CMorvane& app, const ScriptCommand& c) {
  switch (c.opcode) {
    case 23:
      app.StartTransition(kBackgroundWhite);
      break;
    case 25:
      app.StartTransition(kBackgroundBlack);
      break;
    default:
      app.StartTransition(c.a7);
      break;
  }
  WaitForEffect(app);
  return false;
}

bool FixedIris(CMorvane& app, const ScriptCommand& c) {
  app.StartIris(c.a7 - 43, 0, 400, 180);
  return false;
}

bool Iris(CMorvane& app, const ScriptCommand& c) {
  // 80..83 and 110..113 are the same round irises; 114..117 the other shape.
  const int32_t op = c.a7;
  const int32_t first = op >= 114 ? 114 : op >= 110 ? 110 : 80;
  app.StartIris(op - first, op >= 114 ? 1 : 0, c.a5, c.a4);
  return false;
}

bool Wave(CMorvane& app, const ScriptCommand&) {
  app.StartWaveOverlay();
  return false;
}

bool CancelEffect(CMorvane& app, const ScriptCommand&) {
  app.CancelEffect();
  return false;
}

}  // namespace effect_opcodes
