// The map (stage 6): at a map scene the reader picks one of the scene's destinations on
// "mapbase.bmp"; the script goes on with the chosen scene. The arrow keys walk the pointer from
// destination to destination, the menu key or the right button opens the system menu over the map.
#include <cstdint>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"
#include "screens/screen_kit.h"

namespace {

enum MapSubState : int32_t { kSetUp = 0, kRunning = 100, kBackFromMenu = 300, kLeave = 900 };

constexpr char kBasePicture[] = "mapbase.bmp";
constexpr char kChipPicture[] = "mapchip.kg";
constexpr char kMenuContext[] = "DUMMY";
constexpr int32_t kChipTexture = 8;
constexpr int32_t kMenuId = 1;
constexpr int32_t kFirstDestinationId = 4;
constexpr int32_t kPointCount = 7;

struct MapPoint {
  int32_t x, y;
  // Neighbouring points up, down, left and right; -1 none.
  int32_t next[4];
};
// Points 1..7 (index 0 unused): where the pointer goes, and the arrow keys' way between them.
constexpr MapPoint kPoints[kPointCount + 1] = {
    {0, 0, {-1, -1, -1, -1}},   {335, 170, {-1, 6, 7, 2}}, {506, 155, {-1, 5, 1, 3}}, {637, 288, {2, 5, 2, -1}},
    {155, 499, {7, -1, -1, 6}}, {511, 408, {2, -1, 6, 3}}, {322, 395, {1, -1, 4, 5}}, {146, 198, {-1, 4, -1, 1}},
};
constexpr uint32_t kArrows[4] = {INPUT_UP, INPUT_DOWN, INPUT_LEFT, INPUT_RIGHT};

void LoadMapPictures(CMorvane& app) {
  app.LoadSurface(kBasePicture, 0, nullptr);
  app.LoadTexture(kChipPicture, kChipTexture, nullptr);
}

// The system pointer onto game point (x, y); the buttons see it at the next update.
void PutPointer(CMorvane& app, int32_t x, int32_t y) {
  const plat::GfxPoint client = app.Graphics().d3d.GameToClient(x, y);
  plat::Point screen{client.x, client.y};
  app.GetMainWnd().ClientToScreen(&screen);
  plat::SetCursorPos(screen.x, screen.y);
}

// The first active destination whose jump / 10 belongs to `button`, or null.
const MapDestination* FindDestination(const MapDestinations& d, int32_t button) {
  for (const MapDestination& e : d.entries) {
    if (e.active != 0 && e.jump / 10 == button - kFirstDestinationId + 1) return &e;
  }
  return nullptr;
}

class MapScreen {
 public:
  static MapScreen& Get() { return RunRecord<MapScreen>(); }

  void SetDestinations(const MapDestinations& destinations) { destinations_ = destinations; }

  void Step(CMorvane& app) {
    int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_MAP];
    switch (sub_state) {
      case kSetUp:
        app.WaitRenderIdle();
        handles_.Reset();
        focus_ = 1;
        app.ShowMessageWindow(false);
        LoadMapPictures(app);
        app.PushMap2Context(&destinations_);
        app.Ui().button_manager.SetEnable(true);
        app.SetRenderSuspended(false);
        sub_state = kRunning;
        break;
      case kRunning:
        sub_state = Running(app);
        break;
      case kBackFromMenu:
        app.WaitRenderIdle();
        app.Ui().button_manager.Pop();
        app.Ui().button_manager.SetEnable(true);
        LoadMapPictures(app);
        // The same destinations' context as at the set-up.
        app.PushMap2Context(&destinations_);
        sub_state = kRunning;
        app.SetRenderSuspended(false);
        app.ShowMessageWindow(false);
        break;
      case kLeave:
        // Drawing stays suspended: the script stage resumes it.
        screen_kit::LeaveScreen(app, handles_, {kChipTexture}, sub_state, GAMESTAGE_SCRIPT);
        break;
      default:
        break;
    }
  }

 private:
  int32_t Running(CMorvane& app) {
    int32_t clicked = app.UpdateButtons();
    if (app.IsPressed(INPUT_MENU) || app.IsReleased(INPUT_MOUSE1)) clicked = kMenuId;
    WalkPointer(app);
    if (clicked == kMenuId) {
      app.Ui().button_manager.Pop();
      app.Ui().button_manager.Push(kMenuContext);
      app.PushStage(GAMESTAGE_SYSTEMMENU);
      handles_.FreeAll();
      return kBackFromMenu;
    }
    if (clicked >= kFirstDestinationId && clicked < kFirstDestinationId + kPointCount) {
      // A jump that fails has shown its box; the map stays for another choice.
      const MapDestination* d = FindDestination(destinations_, clicked);
      if (d != nullptr && app.Scenario().script.Jump(d->act, d->scene, d->jump)) return kLeave;
    }
    return kRunning;
  }

  // The arrow keys move the pointer along the map's ways between the destinations.
  void WalkPointer(CMorvane& app) {
    for (int32_t direction = 0; direction < 4; ++direction) {
      if (!app.IsPressed(kArrows[direction])) continue;
      const int32_t next = kPoints[focus_].next[direction];
      if (next == -1) continue;
      focus_ = next;
      PutPointer(app, kPoints[next].x, kPoints[next].y);
    }
  }

  MapDestinations destinations_;
  int32_t focus_ = 1;
  // Kept for the screen's sprites; the map draws none of its own.
  SpriteHandleTable handles_{&GetMorvane()->Scene().sprite_banks, 1};
};

}  // namespace

// The interpreter hands over the map scene's destinations (copied; null changes nothing) before it
// switches to the stage.
void CMorvane::SetMapDestinations(const MapDestinations* destinations) {
  if (destinations != nullptr) MapScreen::Get().SetDestinations(*destinations);
}

void CMorvane::StageMap() {
  MapScreen::Get().Step(*this);
}
