// The boss-key screen (stage 19): the game hides behind a 7 x 7 five-in-a-row board on which two
// players take turns with the mouse, silent and under another window title, until the boss key
// brings everything back as it was.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

struct BossScreenState {
  int32_t board[kCells];
  int32_t side = 0;
  int32_t stones[2] = {};
  SpriteHandleTable handles{&GetMorvane()->GetSpriteBanks(), kHandleCount};
  // Bank 1 as the game left it, put aside while the board uses the bank.
  std::vector<SpriteSlot> saved_sprites = std::vector<SpriteSlot>(SpriteBanks::kSlotsPerBank);
  std::string saved_title;
  bool music_was_playing = false;
  bool upper_sprites = true;
};

BossScreenState& Boss() {
  static BossScreenState state;
  return state;
}

void ResetBossBoard(BossScreenState& b) {
  std::fill(std::begin(b.board), std::end(b.board), kEmpty);
  b.side = 0;
  b.stones[0] = b.stones[1] = 0;
}

int32_t BossCellFromPoint(int32_t x, int32_t y) {
  if (x < kBoardLeft || x >= kBoardLeft + kSize * kCellSize || y < kBoardTop || y >= kBoardTop + kSize * kCellSize) {
    return -1;
  }
  return (x - kBoardLeft) / kCellSize + (y - kBoardTop) / kCellSize * kSize;
}

bool OnBoard(int32_t column, int32_t row) {
  return column >= 0 && column < kSize && row >= 0 && row < kSize;
}

void PlaceBossStone(BossScreenState& b, int32_t column, int32_t row, int32_t side) {
  if (!OnBoard(column, row) || (side != 0 && side != 1)) return;
  b.board[row * kSize + column] = side;
  ++b.stones[side];
}

int32_t OtherBossPlayer(int32_t side) {
  if (side == kDrawn) return kDrawn;
  return side == 0 ? 1 : 0;
}

// The stone just placed wins when four more of its side lie beyond it in one direction: it must
// end its line of five.
bool IsBossLineComplete(const BossScreenState& b, int32_t column, int32_t row, int32_t side) {
  static constexpr int32_t kDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  for (const auto& d : kDirections) {
    bool line = true;
    for (int32_t step = 1; step < kLine && line; ++step) {
      const int32_t c = column + d[0] * step, r = row + d[1] * step;
      line = OnBoard(c, r) && b.board[r * kSize + c] == side;
    }
    if (line) return true;
  }
  return false;
}

void Place(CMorvane& app, BossScreenState& b, int32_t handle, const SpriteRect& source, int32_t x, int32_t y) {
  app.SetSpriteImage(kBank, b.handles.Alloc(handle, kBank), kChipTexture, x, y, &source);
}

void DrawBossBoard(CMorvane& app, BossScreenState& b) {
  for (int32_t cell = 0; cell < kCells; ++cell) {
    b.handles.Free(kFirstStone + cell);
    const int32_t side = b.board[cell];
    if (side != 0 && side != 1) continue;
    Place(app, b, kFirstStone + cell, kStones[side], kBoardLeft + cell % kSize * kCellSize,
          kBoardTop + cell / kSize * kCellSize);
  }
  for (int32_t side = 0; side < 2; ++side) {
    Place(app, b, kFirstMarker + side, kMarkers[side][side == b.side ? 0 : 1], kMarkerX[side], kMarkerY);
  }
}

bool BossOnStack(const StageRecord& r) {
  return std::find(r.stage_stack.begin(), r.stage_stack.end(), GAMESTAGE_BOSS) != r.stage_stack.end();
}

}  // namespace

void CMorvane::StageBoss() {
  BossScreenState& b = Boss();
  // A board already hides the game further down (its sub-state word is this one's): a second
  // board would put the first aside as "the game" and lose what the first one keeps.
  if (BossOnStack(stage_record_)) {
    PopStage();
    return;
  }
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_BOSS];
  switch (sub_state) {
    case kSetUp: {
      WaitRenderIdle();
      SaveDisplayState();
      button_manager_.Push(kButtonContext);
      SetDrawBackground(false);
      SetDrawCharacters(false);
      SetDrawCutIn(false);
      SetDrawMessageWindow(false);
      ShowCalendar(false);
      b.upper_sprites = GetRenderSwitches().upper_sprites;
      SetDrawUpperSprites(true);
      SpriteBanks& banks = GetSpriteBanks();
      for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i) {
        SpriteSlot* s = banks.GetSprite(kBank, i);
        b.saved_sprites[static_cast<size_t>(i)] = *s;
        s->in_use = 0;
      }
      std::vector<char> title(static_cast<size_t>(main_wnd_.GetWindowTextLength()) + 1);
      main_wnd_.GetWindowText(title.data(), static_cast<int>(title.size()));
      b.saved_title = title.data();
      main_wnd_.SetWindowText("%s", boss_texts::kWindowTitle);
      LoadSurface(kBackgroundPicture, kBackgroundSurface, nullptr);
      LoadTexture(kChipPicture, kChipTexture, nullptr);
      b.handles.Reset(kBank);
      static constexpr SpriteRect kWholeScreen = {0, 0, 800, 600};
      if (SetSpriteImage(kBank, b.handles.Alloc(kBackground, kBank), kBackgroundSurface, 0, 0, &kWholeScreen) >= 0) {
        b.handles.Get(kBackground)->kind = SPRITE_SURFACE;
      }
      StopVoice();
      se_channel_.Stop();
      se2_channel_.Stop();
      // A music change under way would start its next piece on the board: it ends here instead, so
      // the piece it leads to is the one that comes back.
      if (bgm_fade_.fading != 0) {
        bgm_fade_.end_frame = GetFrameCount();
        UpdateBGMFade();
      }
      b.music_was_playing = music_channel_.IsPlaying();
      music_channel_.Stop();
      SetRenderSuspended(true);
      sub_state = kNewGame;
      break;
    }
    case kNewGame:
      ResetBossBoard(b);
      sub_state = kShowBoard;
      break;
    case kShowBoard:
      DrawBossBoard(*this, b);
      SetRenderSuspended(false);
      sub_state = kMove;
      break;
    case kMove: {
      if (IsPressed(INPUT_BOSS) || (IsReleased(INPUT_MOUSE1) && settings_.right_click_function == kRightClickBoss)) {
        sub_state = kLeave;
        break;
      }
      if (!IsReleased(INPUT_MOUSE0)) break;
      const plat::Point client = mouse_.GetCursorPoint();
      const plat::GfxPoint game = d3d_.ClientToGame(client.x, client.y);
      const int32_t cell = BossCellFromPoint(game.x, game.y);
      if (cell == -1 || b.board[cell] != kEmpty) {
        DrawBossBoard(*this, b);
        break;
      }
      const int32_t column = cell % kSize, row = cell / kSize;
      PlaceBossStone(b, column, row, b.side);
      DrawBossBoard(*this, b);
      if (IsBossLineComplete(b, column, row, b.side)) {
        PlaySE(kWinSound);
        sub_state = kResult;
      } else if (b.stones[0] + b.stones[1] < kCells) {
        b.side = OtherBossPlayer(b.side);
        DrawBossBoard(*this, b);
      } else {
        b.side = kDrawn;
        sub_state = kResult;
      }
      break;
    }
    case kResult: {
      const SpriteRect& plate = kResults[b.side == kDrawn ? 2 : b.side];
      Place(*this, b, kResultPlate, plate, kResultX, kResultFromY);
      if (SpriteSlot* s = b.handles.Get(kResultPlate)) {
        const uint32_t now = GetFrameCount();
        SetSpriteFade(s, now, now + kResultFrames, 0, 255);
        s->motion_flags |= kMotionY;
        s->y_end = kResultY;
      }
      sub_state = kResultShown;
      break;
    }
    case kResultShown:
      if (IsPressed(INPUT_BOSS)) {
        sub_state = kLeave;
      } else if (IsReleased(INPUT_MOUSE0)) {
        b.handles.Free(kResultPlate);
        sub_state = kNewGame;
      }
      break;
    case kLeave: {
      WaitRenderIdle();
      b.handles.FreeAll();
      surfaces_[kBackgroundSurface].Release();
      textures_[kChipTexture].Release();
      SpriteBanks& banks = GetSpriteBanks();
      for (int32_t i = 0; i < SpriteBanks::kSlotsPerBank; ++i)
        *banks.GetSprite(kBank, i) = b.saved_sprites[static_cast<size_t>(i)];
      main_wnd_.SetWindowText("%s", b.saved_title.c_str());
      if (b.music_was_playing) music_channel_.PlayLoop();
      sub_state = kSetUp;
      SetDrawUpperSprites(b.upper_sprites);
      RestoreDisplayState();
      button_manager_.Pop();
      PopStage();
      break;
    }
    default:
      break;
  }
}
