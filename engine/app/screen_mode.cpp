// The screen-mode change: every device-bound object is released, a new device is made and the
// objects rebuild themselves from what they remember (files, sizes). Used by the mode key, the
// main window's maximise and restore, the configuration screen and the recovery of a lost device.
#include <vector>

#include "engine/app/graphics_texts.h"
#include "engine/app/morvane.h"

namespace {

struct ModeCandidate {
  int32_t adapter;
  bool windowed;
  uint32_t options;
};

}  // namespace

void CMorvane::ReleaseDeviceObjects() {
  for (CDD9Surface& surface : graphics_.surfaces) surface.Release();
  for (CDD9Texture& texture : graphics_.textures) texture.Release();
  ReleaseFonts();
  for (CVMRVideo& video : graphics_.videos) video.OnLostDevice();
  graphics_.kg_manager.OnLostDevice();
  graphics_.d3d.Release();
}

void CMorvane::RestoreDeviceObjects(bool windowed) {
  scenario_.ini_config.window = windowed;
  if (!windowed) graphics_.d3d.SetDialogBoxMode(true);
  for (CDD9Surface& surface : graphics_.surfaces) surface.Restore(&graphics_.d3d);
  for (CDD9Texture& texture : graphics_.textures) texture.Restore(&graphics_.d3d);
  RecreateFonts();
  graphics_.kg_manager.OnResetDevice(&graphics_.d3d);
  main_wnd_.SetActiveWindow();
  main_wnd_.SetForegroundWindow();

  // The cursors come from the install folder now, the current folder since start-up.
  const plat::CursorHandle old_cursors[3] = {graphics_.cursors[0], graphics_.cursors[1], graphics_.cursors[2]};
  input_.cursor_kind = 0;
  LoadCursors();
  plat::SetCursor(GetCursorHandle());
  for (plat::CursorHandle cursor : old_cursors) {
    if (cursor != 0) plat::DestroyCursor(cursor);
  }
  for (CVMRVideo& video : graphics_.videos) video.OnResetDevice(&graphics_.d3d);
}

// Throws away every device-bound object, makes a new device (adapter -1: the one in use) and brings
// the objects back. False when nothing was changed, or when the asked mode could not be made: then
// the previous mode (or another usable one) is back in place after an error box, or, when no mode
// can be made at all, the objects stay released.
bool CMorvane::ChangeScreenMode(bool windowed, bool stretch, int32_t adapter, bool force) {
  if (!windowed && !scenario_.ini_config.fullscreen_mode_available) return false;
  if (windowed && !scenario_.ini_config.windowed_mode_available) return false;
  const bool had_device = graphics_.d3d.IsCreated();
  const int32_t adapter_in_use = graphics_.d3d.GetAdapter();
  if (adapter == -1) adapter = adapter_in_use;
  // After a change that could make no mode at all there is no adapter in use: take the one the
  // start-up search found for the asked mode.
  if (adapter == -1)
    adapter = windowed ? scenario_.ini_config.windowed_adapter : scenario_.ini_config.fullscreen_adapter;
  if (!force && had_device && windowed == graphics_.d3d.IsWindowed() && adapter == adapter_in_use &&
      graphics_.d3d.IsLetterboxed() && stretch)
    return false;

  WaitRenderIdle();
  const ModeCandidate previous{adapter_in_use, graphics_.d3d.IsWindowed(), graphics_.d3d.GetWindowOptions()};
  ReleaseDeviceObjects();

  const ModeCandidate asked{adapter, windowed, windowed && stretch ? kWindowOptionMonitorSized : 0u};
  graphics_.d3d.SetWindowOptions(asked.options);
  if (graphics_.d3d.CreateDevice(asked.adapter, asked.windowed, 1)) {
    RestoreDeviceObjects(asked.windowed);
    return true;
  }

  // The asked mode cannot be made. Left like this the game would run on with no device and draw
  // nothing until it is closed: go back to the mode it had, or else to any mode the start-up
  // search found usable, and tell the user.
  std::vector<ModeCandidate> fallbacks;
  if (had_device) fallbacks.push_back(previous);
  const bool first_kind = had_device ? !previous.windowed : !windowed;
  for (bool kind : {first_kind, !first_kind}) {
    if (kind && scenario_.ini_config.windowed_mode_available)
      fallbacks.push_back({scenario_.ini_config.windowed_adapter, true, 0});
    if (!kind && scenario_.ini_config.fullscreen_mode_available)
      fallbacks.push_back({scenario_.ini_config.fullscreen_adapter, false, 0});
  }
  for (size_t i = 0; i < fallbacks.size(); ++i) {
    const ModeCandidate& c = fallbacks[i];
    if (c.adapter < 0 || (c.adapter == asked.adapter && c.windowed == asked.windowed && c.options == asked.options))
      continue;
    graphics_.d3d.SetWindowOptions(c.options);
    if (!graphics_.d3d.CreateDevice(c.adapter, c.windowed, 1)) continue;
    RestoreDeviceObjects(c.windowed);
    const bool stretched = c.windowed && (c.options & kWindowOptionMonitorSized) != 0;
    scenario_.settings.screen_mode = !c.windowed ? 1 : stretched ? 2 : 0;
    ErrorBox(had_device && i == 0 ? graphics_texts::kModeChangeFailed : graphics_texts::kModeChangeFailedOther);
    return false;
  }
  ErrorBox(graphics_texts::kModeChangeLost);
  return false;
}

// The mode key of the frame step: window -> full screen, full screen or stretched -> window.
void CMorvane::ToggleScreenMode() {
  const int32_t stage = Stages().stage_record.stage;
  if (stage == GAMESTAGE_CONFIG || stage == GAMESTAGE_CONFIRM || stage == GAMESTAGE_MOVIE) return;
  // The setting changes only with the mode: after a failed change the previous mode is back in
  // place and the next press must try the same change again.
  if (scenario_.settings.screen_mode == 0) {
    if (ChangeScreenMode(false, false, -1, false)) scenario_.settings.screen_mode = 1;
  } else if (scenario_.settings.screen_mode == 1 || scenario_.settings.screen_mode == 2) {
    if (ChangeScreenMode(true, false, -1, false)) {
      scenario_.settings.screen_mode = 0;
      scenario_.settings.stretched_window = 0;
    }
  }
}
