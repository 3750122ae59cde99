// Music mode (stage 18): a player over the game's fifteen songs with a list, play, pause, stop,
// previous and next, continuous play, the elapsed time, the song's thumbnail and title, a volume
// slider, the ways to the two galleries and, once unlocked, an extra picture.
#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"
#include "engine/ui/button_tables.h"
#include "platform/system/clock.h"
#include "screens/screen_kit.h"

namespace {

namespace bt = button_tables;

enum SongSubState : int32_t {
  kSetUp = 0,
  kShow = 50,
  kRunning = 100,
  kSelected = 200,
  kNextSong = 220,
  kDragging = 300,
  kStopped = 400,
  kOverlay = 500,
  kLeave = 900,
};

constexpr int32_t kSongs = 15;
constexpr int32_t kFirstMusicEntry = 2;
constexpr int32_t kChipTexture = 8, kThumbnailTexture = 13, kOverlayTexture = 14;
constexpr char kBasePicture[] = "song.bmp";
constexpr char kChipPicture[] = "songchip.kg";
constexpr char kOverlayFile[] = "songchip2.kg";
constexpr int32_t kSystemVoiceSituation = 13;
constexpr int32_t kMusicUnlockedFlag = 18;
constexpr int32_t kUpper = 1, kLower = 0;

enum Handle : int32_t {
  kLitEntry = 0,
  kTrackTens = 1,
  kTrackUnits = 2,
  kTitlePlate = 3,
  kThumbnail = 4,
  kMinuteTens = 5,
  kSecondUnits = 8,
  kVolumeBar = 9,
  kVolumeKnob = 10,
  kHint = 11,
  kLitPlayPause = 12,
  kOverlayPicture = 13,
  kHandleCount = 16,
};

// Button ids of "SONG".
enum SongButton : int32_t {
  kBack = 1,
  kPlay = 2,
  kStop = 3,
  kPrevious = 4,
  kNext = 5,
  kPause = 6,
  kLoop = 7,
  kToRecollection = 8,
  kToCGGallery = 9,
  kExtra = 10,
  kExtraSpare = 11,
  kFirstSong = 12,
};

constexpr SpriteRect kBlank = {0, 0, 1, 1};
constexpr ButtonDef kLoopOff = bt::Button(kLoop, bt::At(276, 554, {742, 249, 777, 285}), 8, 8, 8, {742, 249, 777, 285},
                                          {777, 249, 812, 285}, {812, 249, 847, 285});
constexpr ButtonDef kLoopOn = bt::Button(kLoop, bt::At(276, 554, {847, 249, 882, 285}), 8, 8, 8, {847, 249, 882, 285},
                                         {777, 249, 812, 285}, {812, 249, 847, 285});
constexpr ButtonDef kExtraButton = bt::Placed(kExtra, 462, 41, 8, {742, 417, 956, 464}, 0, 47);

// The player keys' definitions in the context's table, by id.
const ButtonDef* FindSongButton(int32_t id) {
  for (const ButtonDef& def : bt::kSongButtons) {
    if (def.id == id) return &def;
  }
  return nullptr;
}

// Hint of the hovered button: play 2, stop 4, previous 1, next 5, pause 3, continuous play 6.
int32_t HintOf(int32_t id) {
  switch (id) {
    case kPlay:
      return 2;
    case kStop:
      return 4;
    case kPrevious:
      return 1;
    case kNext:
      return 5;
    case kPause:
      return 3;
    case kLoop:
      return 6;
    default:
      return 0;
  }
}
constexpr int32_t kHintX[7] = {0, 5, 54, 101, 152, 200, 248};
constexpr int32_t kHintY = 523;

// The two gallery buttons, the fifteen list entries, then the back button.
constexpr std::array<screen_kit::ScreenPoint, 18> FocusPoints() {
  std::array<screen_kit::ScreenPoint, 18> points = {};
  points[0] = {708, 60};
  points[1] = {769, 60};
  for (int32_t k = 0; k < kSongs; ++k) points[static_cast<size_t>(2 + k)] = {450, 127 + 28 * k};
  points[17] = {700, 560};
  return points;
}
constexpr std::array<screen_kit::ScreenPoint, 18> kFocusPoints = FocusPoints();
static_assert(kFocusPoints[16].y == 519 && kFocusPoints[17].x == 700);

// The volume slider: the knob's track and the bar's width.
constexpr int32_t kSliderLeft = 381, kSliderWidth = 201, kSliderTop = 556, kSliderBottom = 592;

struct SongState {
  int32_t selected = 0;
  bool playing = false, paused = false, loop = false;
  uint32_t start_time = 0, accumulated = 0;
  int32_t hint = 0;
  int32_t thumbnail = -1;
  screen_kit::KeyboardCursor focus;
  int32_t volume = 0, saved_volume = 0;
  bool dragging = false;
  int32_t exit_target = 0;
  SpriteHandleTable handles{&GetMorvane()->GetSpriteBanks(), kHandleCount};
};

SongState& Song() {
  static SongState state;
  return state;
}

SpriteRect Digit(int32_t d) {
  return {882, 177 + 20 * d, 904, 197 + 20 * d};
}

void Show(CMorvane& app, SongState& s, int32_t handle, int32_t bank, int32_t texture, int32_t x, int32_t y,
          const SpriteRect& source) {
  const int32_t index = s.handles.Alloc(handle, bank);
  if (index != -1) app.SetSpriteImage(bank, index, texture, x, y, &source);
}

void LoadSongThumbnail(CMorvane& app, SongState& s) {
  const int32_t number = s.selected < 12 ? 1 : 2;
  if (number == s.thumbnail) return;
  char name[32];
  std::snprintf(name, sizeof name, "SONGTHM%1d.KG", number);
  app.LoadTexture(name, kThumbnailTexture, nullptr);
  s.thumbnail = number;
}

void ShowSelectedSong(CMorvane& app, SongState& s) {
  const int32_t k = s.selected;
  Show(app, s, kLitEntry, kUpper, kChipTexture, 421, 111 + 28 * k, {371, 345 + 23 * k, 742, 368 + 23 * k});
  const int32_t track = k + 1;
  Show(app, s, kTrackTens, kUpper, kChipTexture, 219, 125, track / 10 == 0 ? kBlank : Digit(track / 10));
  Show(app, s, kTrackUnits, kUpper, kChipTexture, 241, 125, Digit(track % 10));
  LoadSongThumbnail(app, s);
  const int32_t tile = k < 12 ? k : k - 12;
  Show(app, s, kThumbnail, kLower, kThumbnailTexture, 49, 186,
       {tile % 3 * 316, tile / 3 * 236, tile % 3 * 316 + 316, tile / 3 * 236 + 236});
  const SpriteRect plate = k <= 12 ? SpriteRect{0, 690 + 24 * k, 374, 714 + 24 * k}
                                   : SpriteRect{374, 690 + 24 * (k - 13), 748, 714 + 24 * (k - 13)};
  Show(app, s, kTitlePlate, kUpper, kChipTexture, 20, 461, plate);
}

void RebuildSongButtons(CMorvane& app, const SongState& s) {
  CButtonManager& buttons = app.GetButtonManager();
  for (int32_t id = kFirstSong; id < kFirstSong + kSongs; ++id) buttons.DeleteButton(id);
  for (int32_t k = 0; k < kSongs; ++k) {
    if (k == s.selected) continue;
    if (const ButtonDef* def = FindSongButton(kFirstSong + k)) app.AddButtonDef(*def);
  }
}

// 0 playing, 1 paused, 2 stopped.
void SetSongPlayButtons(CMorvane& app, SongState& s, int32_t state) {
  CButtonManager& buttons = app.GetButtonManager();
  buttons.DeleteButton(kPlay);
  buttons.DeleteButton(kPause);
  s.handles.Free(kLitPlayPause);
  if (state == 0) {
    Show(app, s, kLitPlayPause, kUpper, kChipTexture, 83, 554, {847, 177, 882, 213});
  } else if (const ButtonDef* play = FindSongButton(kPlay)) {
    app.AddButtonDef(*play);
  }
  if (state == 1) {
    Show(app, s, kLitPlayPause, kUpper, kChipTexture, 128, 554, {847, 213, 882, 249});
  } else if (const ButtonDef* pause = FindSongButton(kPause)) {
    app.AddButtonDef(*pause);
  }
}

void SetSongLoopButton(CMorvane& app, const SongState& s) {
  app.GetButtonManager().DeleteButton(kLoop);
  app.AddButtonDef(s.loop ? kLoopOn : kLoopOff);
}

void SetSongExtraButton(CMorvane& app) {
  app.GetButtonManager().DeleteButton(kExtra);
  app.GetButtonManager().DeleteButton(kExtraSpare);
  if (app.SPTGetFlagValue(kMusicUnlockedFlag) == 1) app.AddButtonDef(kExtraButton);
}

void ShowSongTime(CMorvane& app, SongState& s, int32_t seconds) {
  seconds = std::max(seconds, 0);
  const int32_t minutes = std::min(seconds / 60, 99);
  const int32_t rest = seconds % 60;
  const int32_t digits[4] = {minutes / 10, minutes % 10, rest / 10, rest % 10};
  constexpr int32_t kX[4] = {302, 324, 365, 387};
  for (int32_t i = 0; i < 4; ++i) Show(app, s, kMinuteTens + i, kUpper, kChipTexture, kX[i], 503, Digit(digits[i]));
}

void ShowSongVolume(CMorvane& app, SongState& s, bool held) {
  const int32_t w = s.volume * kSliderWidth / 100;
  Show(app, s, kVolumeBar, kLower, kChipTexture, 378, 563, {742, 393, 742 + w, 417});
  Show(app, s, kVolumeKnob, kUpper, kChipTexture, w + 374, 556,
       held ? SpriteRect{861, 285, 875, 321} : SpriteRect{847, 285, 861, 321});
}

void ShowSongButtonHint(CMorvane& app, SongState& s, int32_t n) {
  s.hint = n;
  if (n < 1 || n > 6) {
    Show(app, s, kHint, kUpper, kChipTexture, 0, 0, kBlank);
    return;
  }
  Show(app, s, kHint, kUpper, kChipTexture, kHintX[n], kHintY, {919, 38 * (n - 1), 1010, 38 * n});
}

void ShowSongOverlay(CMorvane& app, SongState& s) {
  const int32_t index = s.handles.Alloc(kOverlayPicture, kUpper);
  if (index != -1) app.SetSpriteImage(kUpper, index, kOverlayTexture, 0, 0, nullptr);
  app.GetButtonManager().SetDrawLayer(1);
}

void HideSongOverlay(CMorvane& app, SongState& s) {
  for (int32_t h : {13, 14, 15}) s.handles.Free(h);
  app.GetButtonManager().SetDrawLayer(0);
}

// Stop and rewind the music, the song no longer paused.
void StopAndRewind(CMorvane& app, SongState& s) {
  app.StopBGM();
  app.RewindBGM();
  s.paused = false;
}

int32_t ElapsedSeconds(const SongState& s, uint32_t now) {
  if (!s.playing) return 0;
  if (s.paused) return static_cast<int32_t>(s.accumulated / 1000);
  return static_cast<int32_t>((now - s.start_time + s.accumulated) / 1000);
}

}  // namespace

void CMorvane::StageSong() {
  SongState& s = Song();
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_SONG];
  const uint32_t now = plat::GetTickCount();
  switch (sub_state) {
    case kSetUp: {
      WaitRenderIdle();
      const int32_t volume = settings_.music_volume;
      s = SongState{};
      s.volume = s.saved_volume = volume;
      SetRenderSuspended(true);
      StopBGM();
      s.handles.Reset();
      PushSongContext();
      button_manager_.SetEnable(true);
      RebuildSongButtons(*this, s);
      SetSongLoopButton(*this, s);
      SetSongExtraButton(*this);
      LoadSurface(kBasePicture, 0, nullptr);
      LoadTexture(kChipPicture, kChipTexture, nullptr);
      LoadTexture(kOverlayFile, kOverlayTexture, nullptr);
      PlaySystemVoice(kSystemVoiceSituation, -1);
      sub_state = kShow;
      break;
    }
    case kShow:
      ShowSelectedSong(*this, s);
      SetSongPlayButtons(*this, s, 2);
      ShowSongButtonHint(*this, s, s.hint);
      ShowSongVolume(*this, s, false);
      SetRenderSuspended(false);
      sub_state = kRunning;
      break;
    case kRunning: {
      int32_t action = UpdateButtons();
      const int32_t hint = HintOf(button_manager_.GetHoverId());
      if (hint != s.hint) ShowSongButtonHint(*this, s, hint);
      if (IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_CANCEL)) action = kBack;
      s.focus.Update(*this, kFocusPoints);
      if (IsPressed(INPUT_MESHIDE) || IsReleased(INPUT_MOUSE2)) action = !s.playing || s.paused ? kPlay : kPause;
      if (IsPressed(INPUT_LEFT) || IsPressed(INPUT_WHEEL_UP)) action = kPrevious;
      if (IsPressed(INPUT_RIGHT) || IsPressed(INPUT_WHEEL_DOWN)) action = kNext;
      switch (action) {
        case kBack:
          s.exit_target = 0;
          sub_state = kLeave;
          break;
        case kPlay:
          StopSE();
          if (s.paused) {
            music_channel_.Play();
          } else {
            PlayBGMOnce(s.selected + kFirstMusicEntry);
            s.accumulated = 0;
          }
          s.playing = true;
          s.paused = false;
          s.start_time = now;
          SetSongPlayButtons(*this, s, 0);
          ShowSelectedSong(*this, s);
          break;
        case kStop:
          StopSE();
          StopBGM();
          RewindBGM();
          s.playing = s.paused = false;
          s.accumulated = 0;
          SetSongPlayButtons(*this, s, 2);
          sub_state = kStopped;
          break;
        case kPrevious:
        case kNext:
          StopAndRewind(*this, s);
          s.selected = (s.selected + (action == kPrevious ? kSongs - 1 : 1)) % kSongs;
          s.playing = false;
          SetSongPlayButtons(*this, s, 2);
          sub_state = kSelected;
          break;
        case kPause:
          if (!s.playing || s.paused) break;
          StopSE();
          StopBGM();
          s.paused = true;
          SetSongPlayButtons(*this, s, 1);
          s.accumulated += now - s.start_time;
          break;
        case kLoop:
          s.loop = !s.loop;
          SetSongLoopButton(*this, s);
          break;
        case kToRecollection:
        case kToCGGallery:
          s.exit_target = action == kToRecollection ? GAMESTAGE_REMINISCENCE : GAMESTAGE_CGMODE;
          sub_state = kLeave;
          break;
        case kExtra:
          ShowSongOverlay(*this, s);
          sub_state = kOverlay;
          break;
        default:
          if (action >= kFirstSong && action < kFirstSong + kSongs) {
            s.selected = action - kFirstSong;
            StopAndRewind(*this, s);
            StopSE();
            s.playing = false;
            SetSongPlayButtons(*this, s, 2);
            sub_state = kSelected;
            break;
          }
          if (s.playing && !s.paused && !music_channel_.IsPlaying()) {
            ShowSelectedSong(*this, s);
            if (s.loop) {
              StopAndRewind(*this, s);
              sub_state = kNextSong;
            } else {
              s.playing = s.paused = false;
              SetSongPlayButtons(*this, s, 2);
              sub_state = kStopped;
            }
          }
          if (sub_state == kRunning && IsHeld(INPUT_MOUSE0)) {
            const plat::GfxPoint p = d3d_.ClientToGame(mouse_.GetCursorPoint().x, mouse_.GetCursorPoint().y);
            if (p.x >= kSliderLeft && p.x < kSliderLeft + kSliderWidth && p.y >= kSliderTop && p.y < kSliderBottom) {
              s.dragging = true;
              ShowSongVolume(*this, s, true);
              screen_kit::HoldPointer(*this, true);
              sub_state = kDragging;
            }
          }
          break;
      }
      ShowSongTime(*this, s, ElapsedSeconds(s, now));
      break;
    }
    case kSelected:
      ShowSelectedSong(*this, s);
      RebuildSongButtons(*this, s);
      sub_state = kRunning;
      break;
    case kNextSong:
      s.selected = (s.selected + 1) % kSongs;
      PlayBGMOnce(s.selected + kFirstMusicEntry);
      s.accumulated = 0;
      s.start_time = now;
      s.paused = false;
      ShowSelectedSong(*this, s);
      RebuildSongButtons(*this, s);
      sub_state = kRunning;
      break;
    case kDragging: {
      if (!IsHeld(INPUT_MOUSE0)) {
        s.dragging = false;
        ShowSongVolume(*this, s, false);
        screen_kit::HoldPointer(*this, false);
        sub_state = kRunning;
        break;
      }
      const plat::GfxPoint p = d3d_.ClientToGame(mouse_.GetCursorPoint().x, mouse_.GetCursorPoint().y);
      const int32_t v = std::clamp(p.x - kSliderLeft, 0, kSliderWidth);
      s.volume = v * 100 / kSliderWidth;
      SetBGMVolume(s.volume);
      settings_.music_volume = s.volume;
      ShowSongVolume(*this, s, true);
      break;
    }
    case kStopped:
      sub_state = kRunning;
      break;
    case kOverlay:
      if (IsReleased(INPUT_MOUSE0) || IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_MESPG) || IsPressed(INPUT_CANCEL)) {
        HideSongOverlay(*this, s);
        sub_state = kRunning;
      }
      break;
    case kLeave:
      WaitRenderIdle();
      SetRenderSuspended(true);
      s.handles.FreeAll();
      ReleasePatternTextures();
      StopBGM();
      StopSE();
      settings_.music_volume = s.saved_volume;
      SetBGMVolume(s.saved_volume);
      for (int32_t slot : {kChipTexture, kThumbnailTexture, kOverlayTexture}) textures_[slot].Release();
      button_manager_.Pop();
      sub_state = kSetUp;
      if (s.exit_target == 0) {
        PopStage();
      } else {
        SetStage(s.exit_target);
      }
      break;
    default:
      break;
  }
}
