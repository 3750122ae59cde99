// The boss-key screen (stage 19): the game hides behind a 7 x 7 five-in-a-row board on which two
// players take turns with the mouse, silent and under another window title, until the boss key
// brings everything back as it was.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"
#include "screens/boss_texts.h"

namespace {

enum BossSubState : int32_t {
  kSetUp = 0,
  kNewGame = 100,
  kShowBoard = 150,
  kMove = 200,
  kResult = 300,
  kResultShown = 310,
  kLeave = 900,
};

constexpr char kButtonContext[] = "BOSS";
constexpr char kBackgroundPicture[] = "bossbg.bmp";
constexpr char kChipPicture[] = "bosschip.kg";
constexpr int32_t kBackgroundSurface = 5;
constexpr int32_t kChipTexture = 25;
constexpr int32_t kBank = 1;
constexpr int32_t kWinSound = 72;
constexpr int32_t kRightClickBoss = 7;

constexpr int32_t kSize = 7;
constexpr int32_t kCells = kSize * kSize;
constexpr int32_t kEmpty = -1;
constexpr int32_t kDrawn = -1;
constexpr int32_t kBoardLeft = 205, kBoardTop = 99, kCellSize = 57;
constexpr int32_t kLine = 5;

enum Handle : int32_t { kBackground = 0, kFirstStone = 1, kResultPlate = 50, kFirstMarker = 51, kHandleCount = 53 };

constexpr SpriteRect kStones[2] = {{0, 0, 62, 55}, {62, 0, 124, 55}};
// By side: to move, waiting.
constexpr SpriteRect kMarkers[2][2] = {{{0, 55, 139, 134}, {0, 134, 139, 213}},
                                       {{0, 213, 139, 292}, {0, 292, 139, 371}}};
constexpr int32_t kMarkerX[2] = {7, 654};
constexpr int32_t kMarkerY = 72;
// Side 0 won, side 1 won, drawn.
constexpr SpriteRect kResults[3] = {{139, 0, 492, 84}, {139, 84, 492, 168}, {139, 168, 492, 252}};
constexpr int32_t kResultX = 231, kResultFromY = 600, kResultY = 251;
constexpr uint32_t kResultFrames = 30;

int32_t BossCellFromPoint(int32_t x, int32_t y) {
  if (x < kBoardLeft || x >= kBoardLeft + kSize * kCellSize || y < kBoardTop || y >= kBoardTop + kSize * kCellSize) {
    return -1;
  }
  return (x - kBoardLeft) / kCellSize + (y - kBoardTop) / kCellSize * kSize;
}

bool OnBoard(int32_t column, int32_t row) {
  return column >= 0 && column < kSize && row >= 0 && row < kSize;
}

int32_t OtherBossPlayer(int32_t side) {
  if (side == kDrawn) return kDrawn;
  return side == 0 ? 1 : 0;
}

bool BossOnStack(const StageRecord& r) {
  return std::find(r.stage_stack.begin(), r.stage_stack.end(), GAMESTAGE_BOSS) != r.stage_stack.end();
}

}  // namespace

// The boss-key screen; it ends a music change under way at once through the sound record.
class BossScreenState {
 public:
  static BossScreenState& Get() { return RunRecord<BossScreenState>(); }

  void Step(CMorvane& app) {
    // A board already hides the game further down (its sub-state word is this one's): a second
    // board would put the first aside as "the game" and lose what the first one keeps.
    if (BossOnStack(app.Stages().stage_record)) {
      app.PopStage();
      return;
    }
    int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_BOSS];
    switch (sub_state) {
      case kSetUp:
        sub_state = SetUp(app);
        break;
      case kNewGame:
        ResetBossBoard();
        sub_state = kShowBoard;
        break;
      case kShowBoard:
        DrawBossBoard(app);
        app.SetRenderSuspended(false);
        sub_state = kMove;
        break;
      case kMove:
        sub_state = Move(app);
        break;
      case kResult:
        sub_state = ShowResult(app);
        break;
      case kResultShown:
        sub_state = ResultShown(app);
        break;
      case kLeave:
        sub_state = Leave(app);
        break;
      default:
        break;
    }
  }

 private:
  int32_t SetUp(CMorvane& app) {
    app.WaitRenderIdle();
    app.SaveDisplayState();
    app.Ui().button_manager.Push(kButtonContext);
    HideGame(app);
    app.LoadSurface(kBackgroundPicture, kBackgroundSurface, nullptr);
    app.LoadTexture(kChipPicture, kChipTexture, nullptr);
    handles_.Reset(kBank);
    static constexpr SpriteRect kWholeScreen = {0, 0, 800, 600};
    if (app.SetSpriteImage(kBank, handles_.Alloc(kBackground, kBank), kBackgroundSurface, 0, 0, &kWholeScreen) >= 0) {
      handles_.Get(kBackground)->kind = SPRITE_SURFACE;
    }
    Silence(app);
    app.SetRenderSuspended(true);
    return kNewGame;
  }

  // The game's layers off, its sprites of the bank put aside and the window under another title.
  void HideGame(CMorvane& app) {
    app.SetDrawBackground(false);
    app.SetDrawCharacters(false);
    app.SetDrawCutIn(false);
    app.SetDrawMessageWindow(false);
    app.ShowCalendar(false);
    upper_sprites_ = app.Handoff().Switches().upper_sprites;
    app.SetDrawUpperSprites(true);
    SpriteBanks& banks = app.Scene().sprite_banks;
    for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) {
      SpriteSlot* s = banks.GetSprite(kBank, i);
      saved_sprites_[static_cast<size_t>(i)] = *s;
      s->in_use = 0;
    }
    CMainWnd& window = app.GetMainWnd();
    std::vector<char> title(static_cast<size_t>(window.GetWindowTextLength()) + 1);
    window.GetWindowText(title.data(), static_cast<int>(title.size()));
    saved_title_ = title.data();
    window.SetWindowText("%s", boss_texts::kWindowTitle);
  }

  // Every sound stops; the music comes back on the way out.
  void Silence(CMorvane& app) {
    app.StopVoice();
    app.Sound().se_channel.Stop();
    app.Sound().se2_channel.Stop();
    // A music change under way would start its next piece on the board: it ends here instead, so
    // the piece it leads to is the one that comes back.
    if (app.Sound().bgm_fade.fading != 0) {
      app.Sound().bgm_fade.end_frame = app.GetFrameCount();
      app.UpdateBGMFade();
    }
    music_was_playing_ = app.Sound().music_channel.IsPlaying();
    app.Sound().music_channel.Stop();
  }

  int32_t Move(CMorvane& app) {
    if (app.IsPressed(INPUT_BOSS) ||
        (app.IsReleased(INPUT_MOUSE1) && app.Scenario().settings.right_click_function == kRightClickBoss)) {
      return kLeave;
    }
    if (!app.IsReleased(INPUT_MOUSE0)) return kMove;
    const plat::Point client = app.Input().mouse.GetCursorPoint();
    const plat::GfxPoint game = app.Graphics().d3d.ClientToGame(client.x, client.y);
    const int32_t cell = BossCellFromPoint(game.x, game.y);
    if (cell == -1 || board_[cell] != kEmpty) {
      DrawBossBoard(app);
      return kMove;
    }
    const int32_t column = cell % kSize, row = cell / kSize;
    PlaceBossStone(column, row, side_);
    DrawBossBoard(app);
    if (IsBossLineComplete(column, row, side_)) {
      app.PlaySE(kWinSound);
      return kResult;
    }
    if (stones_[0] + stones_[1] < kCells) {
      side_ = OtherBossPlayer(side_);
      DrawBossBoard(app);
      return kMove;
    }
    side_ = kDrawn;
    return kResult;
  }

  int32_t ShowResult(CMorvane& app) {
    const SpriteRect& plate = kResults[side_ == kDrawn ? 2 : side_];
    Place(app, kResultPlate, plate, kResultX, kResultFromY);
    if (SpriteSlot* s = handles_.Get(kResultPlate)) {
      const uint32_t now = app.GetFrameCount();
      SetSpriteFade(s, now, now + kResultFrames, 0, 255);
      s->motion_flags |= kMotionY;
      s->y_end = kResultY;
    }
    return kResultShown;
  }

  int32_t ResultShown(CMorvane& app) {
    if (app.IsPressed(INPUT_BOSS)) return kLeave;
    if (!app.IsReleased(INPUT_MOUSE0)) return kResultShown;
    handles_.Free(kResultPlate);
    return kNewGame;
  }

  // Everything back as it was; drawing goes on, as it did under the board.
  int32_t Leave(CMorvane& app) {
    app.WaitRenderIdle();
    handles_.FreeAll();
    app.GetSurface(kBackgroundSurface)->Release();
    app.GetTexture(kChipTexture)->Release();
    SpriteBanks& banks = app.Scene().sprite_banks;
    for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i)
      *banks.GetSprite(kBank, i) = saved_sprites_[static_cast<size_t>(i)];
    app.GetMainWnd().SetWindowText("%s", saved_title_.c_str());
    if (music_was_playing_) app.Sound().music_channel.PlayLoop();
    app.SetDrawUpperSprites(upper_sprites_);
    app.RestoreDisplayState();
    app.Ui().button_manager.Pop();
    app.PopStage();
    return kSetUp;
  }

  void ResetBossBoard() {
    std::fill(std::begin(board_), std::end(board_), kEmpty);
    side_ = 0;
    stones_[0] = stones_[1] = 0;
  }

  void PlaceBossStone(int32_t column, int32_t row, int32_t side) {
    if (!OnBoard(column, row) || (side != 0 && side != 1)) return;
    board_[row * kSize + column] = side;
    ++stones_[side];
  }

  // The stone just placed wins when four more of its side lie beyond it in one direction: it must
  // end its line of five.
  bool IsBossLineComplete(int32_t column, int32_t row, int32_t side) const {
    static constexpr int32_t kDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (const auto& d : kDirections) {
      bool line = true;
      for (int32_t step = 1; step < kLine && line; ++step) {
        const int32_t c = column + d[0] * step, r = row + d[1] * step;
        line = OnBoard(c, r) && board_[r * kSize + c] == side;
      }
      if (line) return true;
    }
    return false;
  }

  void Place(CMorvane& app, int32_t handle, const SpriteRect& source, int32_t x, int32_t y) {
    app.SetSpriteImage(kBank, handles_.Alloc(handle, kBank), kChipTexture, x, y, &source);
  }

  void DrawBossBoard(CMorvane& app) {
    for (int32_t cell = 0; cell < kCells; ++cell) {
      handles_.Free(kFirstStone + cell);
      const int32_t side = board_[cell];
      if (side != 0 && side != 1) continue;
      Place(app, kFirstStone + cell, kStones[side], kBoardLeft + cell % kSize * kCellSize,
            kBoardTop + cell / kSize * kCellSize);
    }
    for (int32_t side = 0; side < 2; ++side) {
      Place(app, kFirstMarker + side, kMarkers[side][side == side_ ? 0 : 1], kMarkerX[side], kMarkerY);
    }
  }

  int32_t board_[kCells];
  int32_t side_ = 0;
  int32_t stones_[2] = {};
  SpriteHandleTable handles_{&GetMorvane()->Scene().sprite_banks, kHandleCount};
  // Bank 1 as the game left it, put aside while the board uses the bank.
  std::vector<SpriteSlot> saved_sprites_ = std::vector<SpriteSlot>(SpriteBanks::kSlotsPerBank);
  std::string saved_title_;
  bool music_was_playing_ = false;
  bool upper_sprites_ = true;
};

// The screen ends a music change under way itself.
void CMorvane::StageBoss() {
  BossScreenState::Get().Step(*this);
}
