// The ending list (stage 23): a button for each ending reached; a chosen one is replayed by the
// interpreter and the list comes back when it ends.
#include <array>

#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"
#include "engine/ui/button_contexts.h"
#include "screens/screen_kit.h"

namespace {

enum EndListSubState : int32_t { kSetUp = 0, kRunning = 100, kBackFromReplay = 300, kLeave = 900 };

constexpr char kBasePicture[] = "EDBase.BMP";
constexpr char kChipPicture[] = "EDChip.KG";
constexpr int32_t kChipTexture = 8;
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

struct EndListState {
  screen_kit::KeyboardCursor cursor;
  SpriteHandleTable handles{&GetMorvane()->GetSpriteBanks(), kHandleCount};
};

EndListState& EndList() {
  static EndListState state;
  return state;
}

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

}  // namespace

bool CMorvane::IsEndingSeen(int32_t n) {
  if (n < 0 || n >= PersistentCells::kEndingCount) return false;
  return persistent_cells_.cells[PersistentCells::kEndingBase + n] == CMaskedInt(1);
}

void CMorvane::StageEndList() {
  EndListState& e = EndList();
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_ENDLIST];
  switch (sub_state) {
    case kSetUp:
      WaitRenderIdle();
      LoadPictures(*this);
      ShowMessageWindow(false);
      e.handles.Reset();
      PushEndListContext();
      button_manager_.SetEnable(true);
      SetRenderSuspended(false);
      e.cursor.Reset();
      sub_state = kRunning;
      break;
    case kRunning: {
      int32_t id = UpdateButtons();
      if (IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_CANCEL)) id = kBackId;
      e.cursor.Update(*this, kCursorPoints);
      if (id == kBackId) {
        sub_state = kLeave;
        break;
      }
      const int32_t n = EndingOf(id);
      if (n < 0 || !IsEndingSeen(n)) break;
      e.handles.FreeAll();
      InitNewGame();
      const bool jumped = n < kExtraEndingFirst ? script_.Jump(kReplayAct, 0, 10 * n)
                                                : script_.Jump(kReplayAct, 10, 10 * (n - kExtraEndingFirst));
      if (!jumped) break;
      script_state_.replay = true;
      WaitRenderIdle();
      RestoreScene();
      button_manager_.Pop();
      button_manager_.Push("DUMMY");
      e.handles.FreeAll();
      SetRenderSuspended(true);
      sub_state = kBackFromReplay;
      break;
    }
    case kBackFromReplay:
      script_state_.replay = false;
      ShowMessageWindow(false);
      SetDrawCharacters(false);
      SetDrawCutIn(false);
      LoadPictures(*this);
      StopVoice();
      StopBGM();
      StopSE();
      button_manager_.Pop();
      PushEndListContext();
      button_manager_.SetEnable(true);
      SetRenderSuspended(false);
      sub_state = kRunning;
      break;
    case kLeave:
      WaitRenderIdle();
      e.handles.FreeAll();
      textures_[kChipTexture].Release();
      textures_[13].Release();
      SetRenderSuspended(true);
      button_manager_.Pop();
      sub_state = kSetUp;
      PopStage();
      break;
    default:
      break;
  }
}
