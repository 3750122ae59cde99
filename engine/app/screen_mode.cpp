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
  for (CDD9Surface& surface : surfaces_) surface.Release();
  for (CDD9Texture& texture : textures_) texture.Release();
  ReleaseFonts();
  for (CVMRVideo& video : videos_) video.OnLostDevice();
  kg_manager_.OnLostDevice();
  d3d_.Release();
}

void CMorvane::RestoreDeviceObjects(bool windowed) {
  ini_config_.window = windowed;
  if (!windowed) d3d_.SetDialogBoxMode(true);
  for (CDD9Surface& surface : surfaces_) surface.Restore(&d3d_);
  for (CDD9Texture& texture : textures_) texture.Restore(&d3d_);
  RecreateFonts();
  kg_manager_.OnResetDevice(&d3d_);
  main_wnd_.SetActiveWindow();
  main_wnd_.SetForegroundWindow();

  // The cursors come from the install folder now, the current folder since start-up.
  const plat::CursorHandle old_cursors[3] = {cursors_[0], cursors_[1], cursors_[2]};
  cursor_kind_ = 0;
  LoadCursors();
  plat::SetCursor(GetCursorHandle());
  for (plat::CursorHandle cursor : old_cursors) {
    if (cursor != 0) plat::DestroyCursor(cursor);
  }
  for (CVMRVideo& video : videos_) video.OnResetDevice(&d3d_);
}

bool CMorvane::ChangeScreenMode(bool windowed, bool stretch, int32_t adapter, bool force) {
  if (!windowed && !ini_config_.fullscreen_mode_available) return false;
  if (windowed && !ini_config_.windowed_mode_available) return false;
  const bool had_device = d3d_.IsCreated();
  const int32_t adapter_in_use = d3d_.GetAdapter();
  if (adapter == -1) adapter = adapter_in_use;
  // After a change that could make no mode at all there is no adapter in use: take the one the
  // start-up search found for the asked mode.
  if (adapter == -1) adapter = windowed ? ini_config_.windowed_adapter : ini_config_.fullscreen_adapter;
  if (!force && had_device && windowed == d3d_.IsWindowed() && adapter == adapter_in_use && d3d_.IsLetterboxed() &&
      stretch)
    return false;

  WaitRenderIdle();
  const ModeCandidate previous{adapter_in_use, d3d_.IsWindowed(), d3d_.GetWindowOptions()};
  ReleaseDeviceObjects();

  const ModeCandidate asked{adapter, windowed, windowed && stretch ? kWindowOptionMonitorSized : 0u};
  d3d_.SetWindowOptions(asked.options);
  if (d3d_.CreateDevice(asked.adapter, asked.windowed, 1)) {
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
    if (kind && ini_config_.windowed_mode_available) fallbacks.push_back({ini_config_.windowed_adapter, true, 0});
    if (!kind && ini_config_.fullscreen_mode_available) fallbacks.push_back({ini_config_.fullscreen_adapter, false, 0});
  }
  for (size_t i = 0; i < fallbacks.size(); ++i) {
    const ModeCandidate& c = fallbacks[i];
    if (c.adapter < 0 || (c.adapter == asked.adapter && c.windowed == asked.windowed && c.options == asked.options))
      continue;
    d3d_.SetWindowOptions(c.options);
    if (!d3d_.CreateDevice(c.adapter, c.windowed, 1)) continue;
    RestoreDeviceObjects(c.windowed);
    const bool stretched = c.windowed && (c.options & kWindowOptionMonitorSized) != 0;
    settings_.screen_mode = !c.windowed ? 1 : stretched ? 2 : 0;
    ErrorBox(had_device && i == 0 ? graphics_texts::kModeChangeFailed : graphics_texts::kModeChangeFailedOther);
    return false;
  }
  ErrorBox(graphics_texts::kModeChangeLost);
  return false;
}

void CMorvane::ToggleScreenMode() {
  const int32_t stage = GetStage();
  if (stage == GAMESTAGE_CONFIG || stage == GAMESTAGE_CONFIRM || stage == GAMESTAGE_MOVIE) return;
  // The setting changes only with the mode: after a failed change the previous mode is back in
  // place and the next press must try the same change again.
  if (settings_.screen_mode == 0) {
    if (ChangeScreenMode(false, false, -1, false)) settings_.screen_mode = 1;
  } else if (settings_.screen_mode == 1 || settings_.screen_mode == 2) {
    if (ChangeScreenMode(true, false, -1, false)) {
      settings_.screen_mode = 0;
      settings_.stretched_window = 0;
    }
  }
}
