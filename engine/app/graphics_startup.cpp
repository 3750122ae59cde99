// Graphics start-up: the adapter and back-buffer format search, the choice between a window and
// full screen, the device and the drawing objects that live as long as it.
#include <cstring>

#include "engine/app/graphics_texts.h"
#include "engine/app/morvane.h"

namespace {

// Back-buffer formats in the order they are tried; hicolor starts at the 16-bit ones (index 2)
// and still falls back to the 32-bit ones after them.
constexpr plat::Format kBackBufferFormats[] = {plat::kFmtX8R8G8B8, plat::kFmtR8G8B8,   plat::kFmtX1R5G5B5,
                                               plat::kFmtR5G6B5,   plat::kFmtX8R8G8B8, plat::kFmtR8G8B8};
constexpr int32_t kFormatCount = static_cast<int32_t>(sizeof kBackBufferFormats / sizeof kBackBufferFormats[0]);
constexpr int32_t kHicolorStart = 2;

constexpr int32_t kCaptureTextures[] = {23, 24};
constexpr int32_t kBacklogMax = 100;

bool SameAdapter(const Guid& wanted, const plat::Guid& id) {
  return wanted.data1 == id.data1 && wanted.data2 == id.data2 && wanted.data3 == id.data3 &&
         std::memcmp(wanted.data4, id.data4, sizeof wanted.data4) == 0;
}

bool Usable(const AdapterInfo& info, bool windowed) {
  return windowed ? info.usable_windowed != 0 : info.usable_full_screen != 0;
}

}  // namespace

// First adapter and format index (from `start`) that can run windowed, or full screen; false when
// none can.
bool CMorvane::SearchScreenMode(bool windowed, int32_t start, int32_t* adapter, int32_t* format_index) {
  const IniConfig& ini = scenario_.ini_config;
  for (int32_t f = start; f < kFormatCount; ++f) {
    graphics_.d3d.SetDisplayMode(ini.screen_width, ini.screen_height, kBackBufferFormats[f]);
    graphics_.d3d.EnumAdapters();
    const int count = graphics_.d3d.GetAdapterCount();
    AdapterInfo info;
    if (ini.adapter_given) {
      // The adapter named in the settings wins; one that cannot run this mode ends the scan and
      // leaves the choice to the first capable adapter.
      int32_t noted = -1;
      for (int a = 0; a < count; ++a) {
        if (!graphics_.d3d.GetAdapterInfo(a, &info) ||
            !SameAdapter(ini.adapter_identifier, info.identifier.device_identifier))
          continue;
        if (!Usable(info, windowed)) break;
        noted = a;
      }
      if (noted >= 0) {
        *adapter = noted;
        *format_index = f;
        return true;
      }
    }
    for (int a = 0; a < count; ++a) {
      if (graphics_.d3d.GetAdapterInfo(a, &info) && Usable(info, windowed)) {
        *adapter = a;
        *format_index = f;
        return true;
      }
    }
  }
  return false;
}

// Chooses adapter, back-buffer format and screen mode, creates the device and surface 6, and ends
// with the drawing objects. False after its box (the caller shows the start-up failure).
bool CMorvane::InitGraphics() {
  IniConfig& ini = scenario_.ini_config;
  graphics_.d3d.SetWindow(plat::GetNativeWindowHandle(main_wnd_.GetSafeHwnd()));
  graphics_.d3d.SetSingleTexture(ini.singletex);
  graphics_.d3d.SetSingleLayer(ini.singlelayer);
  graphics_.d3d.SetHardwareDevice(ini.hardware_device);
  graphics_.d3d.SetManagedPool(ini.pool);

  ini.windowed_mode_available = false;
  ini.fullscreen_mode_available = false;
  ini.windowed_adapter = ini.windowed_format_index = -1;
  ini.fullscreen_adapter = ini.fullscreen_format_index = -1;
  const int32_t start = ini.hicolor ? kHicolorStart : 0;
  ini.windowed_mode_available = SearchScreenMode(true, start, &ini.windowed_adapter, &ini.windowed_format_index);
  ini.fullscreen_mode_available = SearchScreenMode(false, start, &ini.fullscreen_adapter, &ini.fullscreen_format_index);

  if (!ini.windowed_mode_available && !ini.fullscreen_mode_available) {
    main_wnd_.MessageBox(graphics_texts::kNoScreenMode, graphics_texts::kFatalCaption, plat::MessageBoxType::kOk);
    return false;
  }
  bool windowed = ini.window;
  if (windowed && !ini.windowed_mode_available) {
    if (main_wnd_.MessageBox(graphics_texts::kWindowModeUnavailable, graphics_texts::kModeErrorCaption,
                             plat::MessageBoxType::kOkCancel) != plat::kAnswerOk)
      return false;
    windowed = false;
  } else if (!windowed && !ini.fullscreen_mode_available) {
    if (main_wnd_.MessageBox(graphics_texts::kFullScreenUnavailable, graphics_texts::kModeErrorCaption,
                             plat::MessageBoxType::kOkCancel) != plat::kAnswerOk)
      return false;
    windowed = true;
  }

  const int32_t adapter = windowed ? ini.windowed_adapter : ini.fullscreen_adapter;
  const int32_t format_index = windowed ? ini.windowed_format_index : ini.fullscreen_format_index;
  graphics_.d3d.SetDisplayMode(ini.screen_width, ini.screen_height, kBackBufferFormats[format_index]);
  graphics_.d3d.EnumAdapters();
  const bool stretch = scenario_.settings.stretched_window != 0;
  if (windowed) {
    graphics_.d3d.SetWindowOptions(stretch ? kWindowOptionMonitorSized : 0);
    if (!graphics_.d3d.CreateDevice(adapter, true, 1)) return false;
  } else {
    if (!graphics_.d3d.CreateDevice(adapter, false, 1)) return false;
    graphics_.d3d.SetDialogBoxMode(true);
  }

  graphics_.surfaces[6].Create(&graphics_.d3d, ini.screen_width, ini.screen_height, graphics_.d3d.GetBackBufferFormat(),
                               false);

  ini.window = graphics_.d3d.IsWindowed();
  scenario_.settings.screen_mode = !ini.window ? 1 : stretch ? 2 : 0;

  graphics_.kg_manager.SetDevice(&graphics_.d3d);
  // The movie player's check is only traced; the player is given the device and the window.
  CVMRVideo::VerifyVMR();
  graphics_.videos[0].SetD3D(&graphics_.d3d);
  graphics_.videos[0].SetWindow(main_wnd_.GetSafeHwnd());
  return InitDrawObjects();
}

bool CMorvane::InitDrawObjects() {
  if (!InitMessageWindow()) {
    ErrorBox(graphics_texts::kMessageWindowInitFailed);
    return false;
  }

  for (CharacterSlot& slot : scene_.character_slots) {
    std::memset(static_cast<void*>(&slot), 0, sizeof slot);
    slot.target_position = -1;
  }
  scene_.cg_shown = 0;

  SetFontName(scenario_.settings.font_face, false);

  const bool clamped = scenario_.ini_config.economy || scenario_.ini_config.singletex;
  for (int32_t n : kCaptureTextures) {
    CDD9Texture& texture = graphics_.textures[n];
    if (clamped) {
      texture.CreateClamped(&graphics_.d3d, scenario_.ini_config.screen_width, scenario_.ini_config.screen_height,
                            false, false, plat::kFmtUnknown);
    } else {
      texture.Create(&graphics_.d3d, scenario_.ini_config.screen_width, scenario_.ini_config.screen_height, false,
                     false, plat::kFmtUnknown);
    }
  }

  scene_.effect = EffectState{};
  InitCalendar();

  scenario_.backlog.SetMax(kBacklogMax);
  scenario_.backlog.Clear();

  ClearDrawLists(kBothDrawLists);

  scene_.sprite_banks.FreeAll();

  ui_.button_manager.ClearAllContext();
  InitCaption();

  ResetOptionNotice();
  ShowMessageWindow(false);
  MessageWindowHook(true);
  return true;
}
