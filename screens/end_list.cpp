// The ending list (stage 23): a button for each ending reached; a chosen one is replayed by the
// interpreter and the list comes back when it ends.
#include <array>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"
#include "engine/ui/button_contexts.h"
#include "screens/screen_kit.h"

namespace {

enum EndListSubState : int32_t { kSetUp = 0, kRunning = 100, kBackFromReplay = 300, kLeave = 900 };

constexpr char kBasePicture[] = "EDBase.BMP";
constexpr char kChipPicture[] = "EDChip.KG";
constexpr int32_t kChipTexture = 8;
// Released on the way out as well, whatever left it loaded.
constexpr int32_t kLeftoverTexture = 13;
constexpr int32_t kLinearFilter = 2;
constexpr int32_t kHandleCount = 19;
constexpr int32_t kReplayAct = 22;

constexpr int32_t kBackId = 1;
constexpr int32_t kFirstEndingId = 2, kLastEndingId = 12;
constexpr int32_t kFirstExtraId = 17, kLastExtraId = 22;
constexpr int32_t kExtraEndingFirst = 50;

constexpr std::array<screen_kit::ScreenPoint, 18> kCursorPoints = {{
    {50, 150},
    {50, 220},
    {50, 290},
    {50, 360},
    {50, 430},
    {50, 500},
    {350, 150},
    {350, 186},
    {350, 222},
    {350, 258},
    {350, 294},
    {350, 330},
    {350, 366},
    {350, 402},
    {350, 438},
    {350, 474},
    {350, 510},
    {740, 570},
}};

void LoadPictures(CMorvane& app) {
  app.LoadSurface(kBasePicture, 0, nullptr);
  app.LoadTexture(kChipPicture, kChipTexture, nullptr);
  app.GetTexture(kChipTexture)->SetFilter(kLinearFilter);
}

// The ending of a button id, or -1.
int32_t EndingOf(int32_t id) {
  if (id >= kFirstEndingId && id <= kLastEndingId) return id - kFirstEndingId;
  if (id >= kFirstExtraId && id <= kLastExtraId) return kExtraEndingFirst + id - kFirstExtraId;
  return -1;
}

class EndListScreen {
 public:
  static EndListScreen& Get() { return RunRecord<EndListScreen>(); }

  void Step(CMorvane& app) {
    int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_ENDLIST];
    switch (sub_state) {
      case kSetUp:
        app.WaitRenderIdle();
        LoadPictures(app);
        app.ShowMessageWindow(false);
        handles_.Reset();
        app.PushEndListContext();
        app.Ui().button_manager.SetEnable(true);
        app.SetRenderSuspended(false);
        cursor_.Reset();
        sub_state = kRunning;
        break;
      case kRunning:
        sub_state = Running(app);
        break;
      case kBackFromReplay:
        sub_state = BackFromReplay(app);
        break;
      case kLeave:
        screen_kit::LeaveScreen(app, handles_, {kChipTexture, kLeftoverTexture}, sub_state);
        break;
      default:
        break;
    }
  }

 private:
  int32_t Running(CMorvane& app) {
    int32_t id = app.UpdateButtons();
    if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL)) id = kBackId;
    cursor_.Update(app, kCursorPoints);
    if (id == kBackId) return kLeave;
    const int32_t n = EndingOf(id);
    if (n < 0 || !app.IsEndingSeen(n)) return kRunning;
    return Replay(app, n) ? kBackFromReplay : kRunning;
  }

  // Ending n runs in the interpreter as a replay, the list waiting below it; false when the jump
  // failed (after its box). The jump comes first: the new game's reset blacks out the list's
  // background, which a failed jump must leave as it was.
  bool Replay(CMorvane& app, int32_t n) {
    const bool jumped = n < kExtraEndingFirst
                            ? app.Scenario().script.Jump(kReplayAct, 0, 10 * n)
                            : app.Scenario().script.Jump(kReplayAct, 10, 10 * (n - kExtraEndingFirst));
    if (!jumped) return false;
    handles_.FreeAll();
    app.InitNewGame();
    app.Scenario().script_state.replay = true;
    app.WaitRenderIdle();
    app.RestoreScene();
    app.Ui().button_manager.Pop();
    app.Ui().button_manager.Push("DUMMY");
    handles_.FreeAll();
    app.SetRenderSuspended(true);
    return true;
  }

  int32_t BackFromReplay(CMorvane& app) {
    app.Scenario().script_state.replay = false;
    // What the scene left running (an iris shut, stars, petals) would stay over the list.
    app.StopEffect();
    app.ShowMessageWindow(false);
    app.SetDrawCharacters(false);
    app.SetDrawCutIn(false);
    LoadPictures(app);
    app.StopVoice();
    app.StopBGM();
    app.StopSE();
    app.Ui().button_manager.Pop();
    app.PushEndListContext();
    app.Ui().button_manager.SetEnable(true);
    app.SetRenderSuspended(false);
    return kRunning;
  }

  screen_kit::KeyboardCursor cursor_;
  SpriteHandleTable handles_{&GetMorvane()->Scene().sprite_banks, kHandleCount};
};

}  // namespace

// Ending n is seen when its mark is 1.
bool CMorvane::IsEndingSeen(int32_t n) {
  if (n < 0 || n >= PersistentCells::kEndingCount) return false;
  return scenario_.persistent_cells.cells[PersistentCells::kEndingBase + n] == CMaskedInt(1);
}

void CMorvane::StageEndList() {
  EndListScreen::Get().Step(*this);
}
