// Music mode (stage 18): a player over the game's fifteen songs with a list, play, pause, stop,
// previous and next, continuous play, the elapsed time, the song's thumbnail and title, a volume
// slider, the ways to the two galleries and, once unlocked, an extra picture.
#include <algorithm>
#include <array>
#include <cstdio>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"
#include "engine/ui/button_tables.h"
#include "platform/system/clock.h"
#include "screens/screen_kit.h"

namespace {

namespace bt = button_tables;

// Sub-states of the song stage. Each method returns the next one, and kStopped only waits one
// frame before going back to running.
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
// Song k plays music entry k + 2.
constexpr int32_t kFirstMusicEntry = 2;
constexpr int32_t kChipTexture = 8, kThumbnailTexture = 13, kOverlayTexture = 14;
constexpr char kBasePicture[] = "song.bmp";
constexpr char kChipPicture[] = "songchip.kg";
constexpr char kOverlayFile[] = "songchip2.kg";
constexpr int32_t kSystemVoiceSituation = 13;
constexpr int32_t kMusicUnlockedFlag = 18;
// Bank numbers: the thumbnail and the volume bar go in bank 0, and all other sprites in bank 1.
constexpr int32_t kUpper = 1, kLower = 0;

// Handles in the screen's table. The four time digits use 5..8, and 13..15 are freed together when
// the overlay closes.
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
  // Song k's list entry has id 12 + k, so the list uses ids 12..26.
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

// A one-pixel source that empties a sprite while keeping its handle.
constexpr SpriteRect kBlank = {0, 0, 1, 1};

// The player keys' definitions in the context's table, by id.
const ButtonDef* FindSongButton(int32_t id) {
  // Linear search of the table. It returns nullptr when no entry has the id, and the callers then
  // add nothing.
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
// Indexed by hint 1..6. Entry 0 is not read, because hint 0 blanks the sprite instead.
constexpr int32_t kHintX[7] = {0, 5, 54, 101, 152, 200, 248};
constexpr int32_t kHintY = 523;

// The two gallery buttons, the fifteen list entries, then the back button.
constexpr std::array<screen_kit::ScreenPoint, 18> FocusPoints() {
  std::array<screen_kit::ScreenPoint, 18> points = {};
  points[0] = {708, 60};
  points[1] = {769, 60};
  // List entry k is at y 127 + 28k, so entry 14 is at y 519.
  for (int32_t k = 0; k < kSongs; ++k) points[static_cast<size_t>(2 + k)] = {450, 127 + 28 * k};
  points[17] = {700, 560};
  return points;
}
constexpr std::array<screen_kit::ScreenPoint, 18> kFocusPoints = FocusPoints();
// Checks the last list entry's y and the back button's x.
static_assert(kFocusPoints[16].y == 519 && kFocusPoints[17].x == 700);

// The volume slider: the knob's track and the bar's width.
constexpr int32_t kSliderLeft = 381, kSliderWidth = 201, kSliderTop = 556, kSliderBottom = 592;

// Where the player's pictures stand, and their pictures on "songchip.kg" (k: the song 0..14).
using Point = screen_kit::ScreenPoint;
constexpr Point kLitEntryAt = {421, 111};  // the list entry of song k lies 28 lower per k
constexpr int32_t kEntryStep = 28;
// The lit entries are 23-pixel rows on the chip, while the list on screen steps 28 pixels per
// song.
constexpr SpriteRect LitEntrySource(int32_t k) {
  return {371, 345 + 23 * k, 742, 368 + 23 * k};
}
constexpr Point kTrackTensAt = {219, 125}, kTrackUnitsAt = {241, 125};
// Digit d's 20-pixel cell: 4 gives y 257..277.
constexpr SpriteRect Digit(int32_t d) {
  return {882, 177 + 20 * d, 904, 197 + 20 * d};
}
// Thumbnails: songs 0..11 on the first sheet, 12..14 on the second, three to a row.
constexpr int32_t kSongsOnFirstSheet = 12;
constexpr Point kThumbnailAt = {49, 186};
constexpr int32_t kThumbnailW = 316, kThumbnailH = 236, kThumbnailColumns = 3;
// Title plates: songs 0..12 in the left column, 13..14 in the right.
constexpr Point kTitlePlateAt = {20, 461};
constexpr int32_t kPlatesInLeftColumn = 13;
// Song 13 is the first plate of the right column, at y 690.
constexpr SpriteRect TitlePlateSource(int32_t k) {
  return k < kPlatesInLeftColumn
             ? SpriteRect{0, 690 + 24 * k, 374, 714 + 24 * k}
             : SpriteRect{374, 690 + 24 * (k - kPlatesInLeftColumn), 748, 714 + 24 * (k - kPlatesInLeftColumn)};
}
constexpr Point kLitPlayAt = {83, 554}, kLitPauseAt = {128, 554};
constexpr SpriteRect kLitPlaySource = {847, 177, 882, 213}, kLitPauseSource = {847, 213, 882, 249};
// Minutes and seconds, two digits each.
constexpr int32_t kTimeDigitX[4] = {302, 324, 365, 387};
constexpr int32_t kTimeY = 503;
constexpr Point kVolumeBarAt = {378, 563};
constexpr int32_t kVolumeBarSourceLeft = 742, kVolumeBarSourceTop = 393, kVolumeBarSourceBottom = 417;
constexpr int32_t kKnobTop = 556, kKnobOffset = -4;  // the knob's left from the bar's end
constexpr SpriteRect kKnobSource = {847, 285, 861, 321}, kHeldKnobSource = {861, 285, 875, 321};

struct SongState {
  int32_t selected = 0;
  bool playing = false, paused = false, loop = false;
  // start_time is the tick at which play last began or resumed. accumulated holds the milliseconds
  // played before the last pause.
  uint32_t start_time = 0, accumulated = 0;
  int32_t hint = 0;
  // Number of the sheet loaded in the thumbnail texture, -1 for none yet, so the first song always
  // loads one.
  int32_t thumbnail = -1;
  screen_kit::KeyboardCursor focus;
  // saved_volume is the volume on entry, put back on leaving. A drag changes volume and the
  // settings only while the screen is open.
  int32_t volume = 0, saved_volume = 0;
  bool dragging = false;
  // Where Leave goes: back to the caller, or to one of the two gallery stages.
  int32_t exit_target = screen_kit::kBackToCaller;
  SpriteHandleTable handles{&GetMorvane()->Scene().sprite_banks, kHandleCount};
};

// The play and pause keys by the player's state.
enum PlayerKeys : int32_t { kKeysPlaying = 0, kKeysPaused = 1, kKeysStopped = 2 };

// Music mode: one method per sub-state, each returning the next.
class SongScreen {
 public:
  static SongScreen& Get() { return RunRecord<SongScreen>(); }

  // One frame of the stage. The tick is read once, so Running and NextSong see the same time
  // within a frame.
  void Step(CMorvane& app) {
    int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_SONG];
    const uint32_t now = plat::GetTickCount();
    switch (sub_state) {
      case kSetUp:
        sub_state = SetUp(app);
        break;
      case kShow:
        sub_state = ShowPlayer(app);
        break;
      case kRunning:
        sub_state = Running(app, now);
        break;
      case kSelected:
        sub_state = Selected(app);
        break;
      case kNextSong:
        sub_state = NextSong(app, now);
        break;
      case kDragging:
        sub_state = Dragging(app);
        break;
      case kStopped:
        sub_state = kRunning;
        break;
      case kOverlay:
        sub_state = Overlay(app);
        break;
      case kLeave:
        Leave(app, sub_state);
        break;
      default:
        break;
    }
  }

 private:
  // Starts each entry from a fresh state, keeping only the music volume from the settings. Drawing
  // stays suspended until ShowPlayer has placed the player.
  int32_t SetUp(CMorvane& app) {
    app.WaitRenderIdle();
    const int32_t volume = app.Scenario().settings.music_volume;
    s_ = SongState{};
    s_.volume = s_.saved_volume = volume;
    app.SetRenderSuspended(true);
    app.StopBGM();
    s_.handles.Reset();
    app.PushSongContext();
    app.Ui().button_manager.SetEnable(true);
    RebuildSongButtons(app);
    SetSongLoopButton(app);
    SetSongExtraButton(app);
    app.LoadSurface(kBasePicture, 0, nullptr);
    app.LoadTexture(kChipPicture, kChipTexture, nullptr);
    app.LoadTexture(kOverlayFile, kOverlayTexture, nullptr);
    app.PlaySystemVoice(kSystemVoiceSituation, -1);
    return kShow;
  }

  int32_t ShowPlayer(CMorvane& app) {
    ShowSelectedSong(app);
    SetSongPlayButtons(app, kKeysStopped);
    ShowSongButtonHint(app, s_.hint);
    ShowSongVolume(app, false);
    app.SetRenderSuspended(false);
    return kRunning;
  }

  // The action runs before the time is drawn, so a stop or pause on this frame shows its time at
  // once.
  int32_t Running(CMorvane& app, uint32_t now) {
    const int32_t next = RunAction(app, ReadAction(app), now);
    ShowSongTime(app, ElapsedSeconds(now));
    return next;
  }

  // This frame's action: the clicked button, or the keys and mouse buttons standing for one.
  int32_t ReadAction(CMorvane& app) {
    int32_t action = app.UpdateButtons();
    const int32_t hint = HintOf(app.Ui().button_manager.GetHoverId());
    if (hint != s_.hint) ShowSongButtonHint(app, hint);
    // Each later check overrides the earlier ones: cancel beats a click, the play toggle beats
    // cancel, left beats those, and right beats all.
    if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL)) action = kBack;
    s_.focus.Update(app, kFocusPoints);
    if (app.IsPressed(INPUT_MESHIDE) || app.IsReleased(INPUT_MOUSE2))
      action = !s_.playing || s_.paused ? kPlay : kPause;
    if (app.IsPressed(INPUT_LEFT) || app.IsPressed(INPUT_WHEEL_UP)) action = kPrevious;
    if (app.IsPressed(INPUT_RIGHT) || app.IsPressed(INPUT_WHEEL_DOWN)) action = kNext;
    return action;
  }

  int32_t RunAction(CMorvane& app, int32_t action, uint32_t now) {
    switch (action) {
      case kBack:
        s_.exit_target = screen_kit::kBackToCaller;
        return kLeave;
      case kPlay:
        Play(app, now);
        return kRunning;
      case kStop:
        StopSongSE(app);
        app.StopBGM();
        app.RewindBGM();
        s_.playing = s_.paused = false;
        s_.accumulated = 0;
        SetSongPlayButtons(app, kKeysStopped);
        // Stop also clears the banked time, so the display shows 0 and the next play starts the
        // song from the beginning.
        return kStopped;
      case kPrevious:
      case kNext:
        StopAndRewind(app);
        // Adding 14 instead of subtracting 1 keeps the index in 0..14: previous from song 0 gives
        // 14.
        s_.selected = (s_.selected + (action == kPrevious ? kSongs - 1 : 1)) % kSongs;
        s_.playing = false;
        SetSongPlayButtons(app, kKeysStopped);
        return kSelected;
      case kPause:
        Pause(app, now);
        return kRunning;
      case kLoop:
        s_.loop = !s_.loop;
        SetSongLoopButton(app);
        return kRunning;
      case kToRecollection:
      case kToCGGallery:
        s_.exit_target = action == kToRecollection ? GAMESTAGE_REMINISCENCE : GAMESTAGE_CGMODE;
        return kLeave;
      case kExtra:
        ShowSongOverlay(app);
        return kOverlay;
      default:
        // Any id outside the list, including no click, goes on to check for the song's end and the
        // slider.
        if (action < kFirstSong || action >= kFirstSong + kSongs) return WatchPlayer(app);
        // Choosing a song stops the music without starting the new one; Play starts it.
        s_.selected = action - kFirstSong;
        StopAndRewind(app);
        StopSongSE(app);
        s_.playing = false;
        SetSongPlayButtons(app, kKeysStopped);
        return kSelected;
    }
  }

  // A paused song resumes. Otherwise the selected song starts from its beginning and the banked
  // time is cleared. Either way, the timer restarts from now.
  void Play(CMorvane& app, uint32_t now) {
    StopSongSE(app);
    if (s_.paused) {
      app.Sound().music_channel.Play();
    } else {
      app.PlayBGMOnce(s_.selected + kFirstMusicEntry);
      s_.accumulated = 0;
    }
    s_.playing = true;
    s_.paused = false;
    s_.start_time = now;
    SetSongPlayButtons(app, kKeysPlaying);
    ShowSelectedSong(app);
  }

  void Pause(CMorvane& app, uint32_t now) {
    if (!s_.playing || s_.paused) return;
    StopSongSE(app);
    app.StopBGM();
    s_.paused = true;
    SetSongPlayButtons(app, kKeysPaused);
    // For example, a start at tick 10000 and a pause at 52000 bank 42000 ms, shown as 42 s until
    // play resumes.
    s_.accumulated += now - s_.start_time;
  }

  // With no action: the end of the song (the next one when playing continuously), or a press on
  // the volume slider.
  int32_t WatchPlayer(CMorvane& app) {
    // The song is over when the channel has stopped while the state still says it is playing and
    // not paused.
    if (s_.playing && !s_.paused && !app.Sound().music_channel.IsPlaying()) {
      ShowSelectedSong(app);
      // Continuous play rewinds here and leaves the next song to NextSong on the next frame.
      if (s_.loop) {
        StopAndRewind(app);
        return kNextSong;
      }
      s_.playing = s_.paused = false;
      SetSongPlayButtons(app, kKeysStopped);
      return kStopped;
    }
    // A press inside the slider's box starts a drag: the knob is drawn held and the window
    // captures the pointer.
    if (!app.IsHeld(INPUT_MOUSE0)) return kRunning;
    const plat::GfxPoint p = PointerInGame(app);
    if (p.x < kSliderLeft || p.x >= kSliderLeft + kSliderWidth || p.y < kSliderTop || p.y >= kSliderBottom) {
      return kRunning;
    }
    s_.dragging = true;
    ShowSongVolume(app, true);
    screen_kit::HoldPointer(app, true);
    return kDragging;
  }

  int32_t Selected(CMorvane& app) {
    ShowSelectedSong(app);
    RebuildSongButtons(app);
    return kRunning;
  }

  // Wraps from song 14 back to 0. Unlike a choice from the list, it starts the new song at once.
  int32_t NextSong(CMorvane& app, uint32_t now) {
    s_.selected = (s_.selected + 1) % kSongs;
    app.PlayBGMOnce(s_.selected + kFirstMusicEntry);
    s_.accumulated = 0;
    s_.start_time = now;
    s_.paused = false;
    ShowSelectedSong(app);
    RebuildSongButtons(app);
    return kRunning;
  }

  int32_t Dragging(CMorvane& app) {
    if (!app.IsHeld(INPUT_MOUSE0)) {
      s_.dragging = false;
      ShowSongVolume(app, false);
      screen_kit::HoldPointer(app, false);
      return kRunning;
    }
    // The pointer's x across the 201-pixel track gives 0..100: x 481 gives 100 * 100 / 201 = 49.
    const int32_t v = std::clamp(PointerInGame(app).x - kSliderLeft, 0, kSliderWidth);
    s_.volume = v * 100 / kSliderWidth;
    app.SetBGMVolume(s_.volume);
    // Written to the settings too. Leave puts saved_volume back in both the settings and the
    // player.
    app.Scenario().settings.music_volume = s_.volume;
    ShowSongVolume(app, true);
    return kDragging;
  }

  // Any click, INPUT_MESPG or cancel closes the overlay. Until then, no buttons are read.
  int32_t Overlay(CMorvane& app) {
    if (app.IsReleased(INPUT_MOUSE0) || app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_MESPG) ||
        app.IsPressed(INPUT_CANCEL)) {
      HideSongOverlay(app);
      return kRunning;
    }
    return kOverlay;
  }

  // Restores the entry volume before LeaveScreen releases the three textures and goes on to
  // exit_target.
  void Leave(CMorvane& app, int32_t& sub_state) {
    app.WaitRenderIdle();
    app.ReleasePatternTextures();
    app.StopBGM();
    StopSongSE(app);
    app.Scenario().settings.music_volume = s_.saved_volume;
    app.SetBGMVolume(s_.saved_volume);
    screen_kit::LeaveScreen(app, s_.handles, {kChipTexture, kThumbnailTexture, kOverlayTexture}, sub_state,
                            s_.exit_target);
  }

  static plat::GfxPoint PointerInGame(CMorvane& app) {
    const plat::Point client = app.Input().mouse.GetCursorPoint();
    return app.Graphics().d3d.ClientToGame(client.x, client.y);
  }

  void Place(CMorvane& app, int32_t handle, int32_t bank, int32_t texture, int32_t x, int32_t y,
             const SpriteRect& source) {
    // A failed Alloc leaves that sprite undrawn.
    const int32_t index = s_.handles.Alloc(handle, bank);
    if (index != -1) app.SetSpriteImage(bank, index, texture, x, y, &source);
  }

  // Reloads only when the song moves between sheets: sheet 1 holds songs 0..11 and sheet 2 holds
  // songs 12..14.
  void LoadSongThumbnail(CMorvane& app) {
    const int32_t number = s_.selected < kSongsOnFirstSheet ? 1 : 2;
    if (number == s_.thumbnail) return;
    char name[32];
    std::snprintf(name, sizeof name, "SONGTHM%1d.KG", number);
    app.LoadTexture(name, kThumbnailTexture, nullptr);
    s_.thumbnail = number;
  }

  void ShowSelectedSong(CMorvane& app) {
    const int32_t k = s_.selected;
    Place(app, kLitEntry, kUpper, kChipTexture, kLitEntryAt.x, kLitEntryAt.y + kEntryStep * k, LitEntrySource(k));
    // Track numbers start at 1, with a blank tens digit below 10: song 9 shows 10, and song 3
    // shows 4.
    const int32_t track = k + 1;
    Place(app, kTrackTens, kUpper, kChipTexture, kTrackTensAt.x, kTrackTensAt.y,
          track / 10 == 0 ? kBlank : Digit(track / 10));
    Place(app, kTrackUnits, kUpper, kChipTexture, kTrackUnitsAt.x, kTrackUnitsAt.y, Digit(track % 10));
    LoadSongThumbnail(app);
    // Tile t starts at column t % 3, row t / 3. Song 13 is tile 1 of sheet 2, at x 316, y 0.
    const int32_t tile = k < kSongsOnFirstSheet ? k : k - kSongsOnFirstSheet;
    const int32_t left = tile % kThumbnailColumns * kThumbnailW, top = tile / kThumbnailColumns * kThumbnailH;
    Place(app, kThumbnail, kLower, kThumbnailTexture, kThumbnailAt.x, kThumbnailAt.y,
          {left, top, left + kThumbnailW, top + kThumbnailH});
    Place(app, kTitlePlate, kUpper, kChipTexture, kTitlePlateAt.x, kTitlePlateAt.y, TitlePlateSource(k));
  }

  // Deletes all fifteen list buttons, then adds back all but the selected song's, so the lit entry
  // has no button.
  void RebuildSongButtons(CMorvane& app) const {
    CButtonManager& buttons = app.Ui().button_manager;
    for (int32_t id = kFirstSong; id < kFirstSong + kSongs; ++id) buttons.DeleteButton(id);
    for (int32_t k = 0; k < kSongs; ++k) {
      if (k == s_.selected) continue;
      if (const ButtonDef* def = FindSongButton(kFirstSong + k)) app.AddButtonDef(*def);
    }
  }

  // Playing shows the lit play picture and keeps only the pause button. Paused shows the lit pause
  // picture and keeps only the play button. Stopped keeps both buttons and shows no lit picture.
  void SetSongPlayButtons(CMorvane& app, PlayerKeys keys) {
    CButtonManager& buttons = app.Ui().button_manager;
    buttons.DeleteButton(kPlay);
    buttons.DeleteButton(kPause);
    s_.handles.Free(kLitPlayPause);
    if (keys == kKeysPlaying) {
      Place(app, kLitPlayPause, kUpper, kChipTexture, kLitPlayAt.x, kLitPlayAt.y, kLitPlaySource);
    } else if (const ButtonDef* play = FindSongButton(kPlay)) {
      app.AddButtonDef(*play);
    }
    if (keys == kKeysPaused) {
      Place(app, kLitPlayPause, kUpper, kChipTexture, kLitPauseAt.x, kLitPauseAt.y, kLitPauseSource);
    } else if (const ButtonDef* pause = FindSongButton(kPause)) {
      app.AddButtonDef(*pause);
    }
  }

  void SetSongLoopButton(CMorvane& app) const {
    app.Ui().button_manager.DeleteButton(kLoop);
    // Entry 1 of the loop table when continuous play is on, entry 0 when it is off.
    app.AddButtonDef(bt::kSongLoopButtons[s_.loop ? 1 : 0]);
  }

  static void SetSongExtraButton(CMorvane& app) {
    app.Ui().button_manager.DeleteButton(kExtra);
    app.Ui().button_manager.DeleteButton(kExtraSpare);
    // The extra button is added only when the unlock flag equals 1.
    if (app.SPTGetFlagValue(kMusicUnlockedFlag) == 1) app.AddButtonDef(bt::kSongExtraButton);
  }

  // Minutes stop at 99 while the seconds keep counting: 125 s shows 02:05.
  void ShowSongTime(CMorvane& app, int32_t seconds) {
    seconds = std::max(seconds, 0);
    const int32_t minutes = std::min(seconds / 60, 99);
    const int32_t rest = seconds % 60;
    const int32_t digits[4] = {minutes / 10, minutes % 10, rest / 10, rest % 10};
    for (int32_t i = 0; i < 4; ++i) {
      Place(app, kMinuteTens + i, kUpper, kChipTexture, kTimeDigitX[i], kTimeY, Digit(digits[i]));
    }
  }

  void ShowSongVolume(CMorvane& app, bool held) {
    // Volume 0..100 scales to 0..201 pixels: 50 gives 100.
    const int32_t w = s_.volume * kSliderWidth / 100;
    Place(app, kVolumeBar, kLower, kChipTexture, kVolumeBarAt.x, kVolumeBarAt.y,
          {kVolumeBarSourceLeft, kVolumeBarSourceTop, kVolumeBarSourceLeft + w, kVolumeBarSourceBottom});
    Place(app, kVolumeKnob, kUpper, kChipTexture, w + kVolumeBarAt.x + kKnobOffset, kKnobTop,
          held ? kHeldKnobSource : kKnobSource);
  }

  void ShowSongButtonHint(CMorvane& app, int32_t n) {
    s_.hint = n;
    if (n < 1 || n > 6) {
      Place(app, kHint, kUpper, kChipTexture, 0, 0, kBlank);
      return;
    }
    // Hint n's picture is row n - 1 of the 38-pixel rows.
    Place(app, kHint, kUpper, kChipTexture, kHintX[n], kHintY, {919, 38 * (n - 1), 1010, 38 * n});
  }

  void ShowSongOverlay(CMorvane& app) {
    const int32_t index = s_.handles.Alloc(kOverlayPicture, kUpper);
    if (index != -1) app.SetSpriteImage(kUpper, index, kOverlayTexture, 0, 0, nullptr);
    // The button manager draws on layer 1 while the overlay shows; HideSongOverlay sets it back to
    // 0.
    app.Ui().button_manager.SetDrawLayer(1);
  }

  void HideSongOverlay(CMorvane& app) {
    // Frees the overlay handle, 13, and the two handles after it.
    for (int32_t h : {13, 14, 15}) s_.handles.Free(h);
    app.Ui().button_manager.SetDrawLayer(0);
  }

  static void StopSongSE(CMorvane& app) { app.StopSE(); }

  // Stop and rewind the music, the song no longer paused.
  void StopAndRewind(CMorvane& app) {
    app.StopBGM();
    app.RewindBGM();
    s_.paused = false;
  }

  // Stopped gives 0 and paused gives the banked time. Playing gives the banked time plus the
  // current run: 3000 ms banked plus 7500 ms since resuming gives 10 s.
  int32_t ElapsedSeconds(uint32_t now) const {
    if (!s_.playing) return 0;
    if (s_.paused) return static_cast<int32_t>(s_.accumulated / 1000);
    return static_cast<int32_t>((now - s_.start_time + s_.accumulated) / 1000);
  }

  SongState s_;
};

}  // namespace

void CMorvane::StageSong() {
  SongScreen::Get().Step(*this);
}
