// The logo (stage 2): a white screen fading into the logo while a character greets the player by
// the date; and the title (stage 3): the main menu with its extras and initialise sub-menus.
#include "screens/logo_title.h"

#include <array>
#include <initializer_list>
#include <span>
#include <utility>

#include "base/random.h"
#include "engine/app/morvane.h"
#include "platform/system/clock.h"
#include "screens/screen_kit.h"

namespace {

using screen_kit::ScreenPoint;

// --- The greeting.

constexpr int32_t kGreeters[] = {2, 4, 6, 7, 5, 8, 13, 12, 9, 11, 10};
struct GreetingDay {
  int month, day;
  int32_t voice;
  // The first `count` greeters say it; a count of 0 names one character.
  int count;
  int32_t character;
};
constexpr GreetingDay kGreetingDays[] = {
    {1, 1, 9030, 9, 0},  {2, 14, 9040, 9, 0}, {12, 24, 9020, 10, 0}, {4, 8, 9050, 0, 12},
    {5, 3, 9010, 0, 11}, {8, 8, 9010, 0, 8},  {10, 18, 9010, 0, 12}, {11, 11, 9010, 0, 5},
};
constexpr int32_t kOrdinaryVoice = 9000;

// --- The logo.

enum LogoSubState : int32_t { LOGO_SETUP = 0, LOGO_RUN = 50, LOGO_LEAVE = 900 };
constexpr uint32_t kLogoFrames = 180;
constexpr uint32_t kLogoFadeAt = 20;
constexpr uint32_t kLogoVoiceAt = 60;
constexpr int32_t kLogoFadeMilliseconds = 666;

struct LogoState {
  GreetingVoice greeting;
  uint32_t start = 0;
  uint32_t end = 0;
  int32_t phase = 0;
};
LogoState g_logo;

bool Reached(uint32_t now, uint32_t frame) {
  return static_cast<int32_t>(now - frame) >= 0;
}

// --- The title.

enum TitleSubState : int32_t {
  TITLE_SETUP = 0,
  TITLE_MENU_SETUP = 100,
  TITLE_MENU = 110,
  TITLE_EXTRAS_SETUP = 200,
  TITLE_EXTRAS = 210,
  TITLE_INIT_SETUP = 300,
  TITLE_INIT = 310,
  TITLE_DELETE_ASKED = 400,
  TITLE_RESET_ASKED = 410,
  TITLE_BACK = 700,
  TITLE_BACK_TO_EXTRAS = 750,
  TITLE_QUIT = 900,
  TITLE_QUIT_ASKED = 910,
  TITLE_GONE = 999,
};

constexpr int32_t kSheetTexture = 8;
constexpr uint32_t kTextureStages = 3;
constexpr int32_t kTitleMusic = 16;
constexpr int32_t kAnyCharacter = -1;
constexpr int32_t kClickSound = 0;
// System voices of the title's items.
constexpr int32_t kVoiceTitleCall = 0, kVoiceStart = 1, kVoiceLoad = 2, kVoiceConfig = 3, kVoiceInit = 4,
                  kVoiceExtras = 5;

enum TitleMenu : int32_t { MENU_TITLE = 0, MENU_EXTRAS = 1, MENU_INIT = 2 };

constexpr std::array<ScreenPoint, 7> kMenuPoints = {
    {{468, 327}, {493, 367}, {518, 407}, {543, 447}, {568, 487}, {593, 527}, {443, 267}}};
constexpr std::array<ScreenPoint, 3> kInitPoints = {{{468, 327}, {493, 367}, {593, 527}}};

struct Caption {
  ScreenPoint at;
  SpriteRect source;
};
// By hovered id; id 0 (nothing hovered) shows a single pixel.
constexpr std::array<Caption, 8> kTitleCaptions = {{
    {{591, 579}, {0, 0, 1, 1}},
    {{591, 579}, {191, 864, 381, 883}},
    {{636, 579}, {381, 864, 526, 883}},
    {{590, 579}, {0, 864, 191, 883}},
    {{569, 579}, {706, 864, 918, 883}},
    {{601, 579}, {526, 864, 706, 883}},
    {{598, 579}, {0, 883, 183, 902}},
    {{646, 579}, {183, 883, 318, 902}},
}};
constexpr std::array<Caption, 8> kExtrasCaptions = {{
    {{589, 579}, {0, 0, 1, 1}},
    {{589, 579}, {613, 883, 805, 902}},
    {{630, 579}, {805, 883, 956, 902}},
    {{587, 579}, {0, 902, 194, 921}},
    {{486, 579}, {318, 883, 613, 902}},
    {{432, 579}, {194, 902, 543, 921}},
    {{552, 579}, {543, 902, 772, 921}},
    {{624, 579}, {772, 902, 929, 921}},
}};
constexpr std::array<Caption, 4> kInitCaptions = {{
    {{586, 579}, {0, 0, 1, 1}},
    {{586, 579}, {0, 921, 195, 940}},
    {{512, 579}, {195, 921, 464, 940}},
    {{624, 579}, {772, 902, 929, 921}},
}};

// The stages the extras' items 1..5 open.
constexpr int32_t kExtrasStages[] = {GAMESTAGE_CGMODE, GAMESTAGE_REMINISCENCE, GAMESTAGE_SONG, GAMESTAGE_VOICEMESSAGE,
                                     GAMESTAGE_ENDLIST};
// The extra scenario: act 6; holding left while choosing it clears these flags first.
constexpr int32_t kExtraScenarioAct = 6;
constexpr int32_t kExtraScenarioFlags[] = {2, 17, 18};

struct TitleState {
  SpriteHandleTable hover{&GetMorvane()->GetSpriteBanks(), 1};
  int32_t last_hovered = 0;
  screen_kit::KeyboardCursor cursor;
};
TitleState& Title() {
  static TitleState state;
  return state;
}

void AllocTitleHoverSprite(CMorvane& app) {
  TitleState& t = Title();
  if (t.hover.Alloc(0, 1) != -1) {
    const Caption& c = kTitleCaptions[0];
    app.SetSpriteImage(1, t.hover.Index(0), kSheetTexture, c.at.x, c.at.y, &c.source);
  }
  t.last_hovered = 0;
}

void FreeTitleHoverSprite() {
  Title().hover.Free(0);
  Title().last_hovered = 0;
}

// The keyboard cursor and the hover caption of a menu, after the frame's hit test.
void UpdateTitleCursor(CMorvane& app, std::span<const ScreenPoint> points, std::span<const Caption> captions) {
  TitleState& t = Title();
  t.cursor.Update(app, points);
  int32_t h = app.GetButtonManager().GetHoverId();
  if (h < 0 || h >= static_cast<int32_t>(captions.size())) h = 0;
  if (h != t.last_hovered && t.hover.Index(0) != -1) {
    const Caption& c = captions[h];
    app.SetSpriteImage(1, t.hover.Index(0), kSheetTexture, c.at.x, c.at.y, &c.source);
  }
  t.last_hovered = h;
}

}  // namespace

void MakeTitleVariantNames(const CQVString& name, CQVString* first, CQVString* second) {
  auto with = [&name](std::initializer_list<std::pair<int32_t, char>> changes) {
    CQVString out = name;
    if (out.IsEmpty()) return out;
    char* text = out.GetBuffer();
    for (const auto& [index, c] : changes) {
      if (index < out.GetLength()) text[index] = c;
    }
    return out;
  };
  if (first != nullptr) *first = with({{6, '0'}, {7, '0'}});
  if (second != nullptr) *second = with({{0, 'F'}, {5, '0'}, {8, '0'}});
}

GreetingVoice PickGreetingVoice() {
  const plat::LocalTime today = plat::GetLocalTime();
  GreetingVoice list[std::size(kGreeters)];
  int count = 0;
  int32_t voice = kOrdinaryVoice;
  int greeters = static_cast<int>(std::size(kGreeters));
  for (const GreetingDay& d : kGreetingDays) {
    if (d.month != today.month || d.day != today.day) continue;
    voice = d.voice;
    greeters = d.count;
    if (d.count == 0) list[count++] = {d.character, d.voice};
    break;
  }
  for (int i = 0; i < greeters; ++i) list[count++] = {kGreeters[i], voice};
  if (count == 0) return {};
  return list[(Random() & 0xFFFF) % static_cast<uint32_t>(count)];
}

void CMorvane::StageLogo() {
  LogoState& l = g_logo;
  const uint32_t now = GetFrameCount();
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_LOGO];
  switch (sub_state) {
    case LOGO_SETUP:
      SetDrawMessageWindow(false);
      SetDrawCharacters(false);
      SetDrawCutIn(false);
      SetDrawUpperSprites(true);
      SetDrawLowerSprites(false);
      ShowCalendar(false);
      ShowHudExtra(false);
      LoadCG(kBackgroundWhite, 0);
      l.greeting = PickGreetingVoice();
      l.start = now;
      l.end = now + kLogoFrames;
      l.phase = 0;
      sub_state = LOGO_RUN;
      break;
    case LOGO_RUN:
      if (l.phase == 0 && Reached(now, l.start + kLogoFadeAt)) {
        SPTSetFlagValue(FLAG_EFFECT_TIME, kLogoFadeMilliseconds);
        // The white screen, captured, fades out over the logo.
        StartTransition(-1);
        LoadSurface("logo.bmp", 0, nullptr);
        l.phase = 1;
      } else if (l.phase == 1 && Reached(now, l.start + kLogoVoiceAt)) {
        PlayVoice(l.greeting.character, l.greeting.voice);
        l.phase = 2;
      } else if (l.phase == 2 && Reached(now, l.end) && !voice_channel_.IsPlaying()) {
        sub_state = LOGO_LEAVE;
      }
      break;
    case LOGO_LEAVE:
      SetRenderSuspended(true);
      LoadSurface("title.bmp", 0, nullptr);
      SetStage(GAMESTAGE_TITLE);
      sub_state = LOGO_SETUP;
      break;
    default:
      break;
  }
}

// The title's set-up, also when it comes back from a screen it opened.
void CMorvane::SetUpTitle(int32_t entry) {
  WaitRenderIdle();
  SetDrawBackground(true);
  SetDrawCharacters(false);
  SetDrawMessageWindow(false);
  SetDrawUpperSprites(true);
  SetDrawLowerSprites(true);
  SetDrawCutIn(false);
  ShowMessageWindow(false);
  ShowCalendar(false);
  ShowHudExtra(false);
  StopBGM();
  StopVoice();
  if (entry == TITLE_SETUP) {
    StopSE();
  } else {
    PlayBGM(kTitleMusic);
  }
  script_state_.skip_mode = script_state_.auto_mode = script_state_.replay = false;
  LoadSurface("title.bmp", 0, nullptr);
  LoadTexture("titlechip.kg", kSheetTexture, nullptr);
  SetRenderSuspended(true);
  FreeTitleHoverSprite();
  if (entry == TITLE_SETUP) PlaySystemVoice(kVoiceTitleCall, kAnyCharacter);
  Title().cursor.Reset();
  AllocTitleHoverSprite(*this);
}

// A new play-through from a scene found by the jump that preceded it.
void CMorvane::StartGameFromTitle() {
  ResetStageState();
  button_manager_.SetEnable(false);
  InitNewGame();
  button_manager_.ClearContext();
  stage_record_.sub_states[GAMESTAGE_TITLE] = TITLE_SETUP;
  FreeTitleHoverSprite();
  ReleaseTitleSheet();
  PushStage(GAMESTAGE_SCRIPT);
}

// The title loads its sheet again whenever it is set up, so the game does not keep it meanwhile.
void CMorvane::ReleaseTitleSheet() {
  WaitRenderIdle();
  // The device keeps the last frame's textures bound, and the sheet's memory with them, until the
  // next frame binds others; every draw binds what it uses, so they can be let go now.
  if (plat::Device* device = d3d_.GetDevice()) {
    for (uint32_t stage = 0; stage < kTextureStages; ++stage) device->SetTexture(stage, nullptr);
  }
  textures_[kSheetTexture].Release();
}

void CMorvane::StageTitle() {
  TitleState& t = Title();
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_TITLE];
  switch (sub_state) {
    case TITLE_SETUP:
      SetUpTitle(TITLE_SETUP);
      sub_state = TITLE_MENU_SETUP;
      break;
    case TITLE_MENU_SETUP:
      button_manager_.ClearAllContext();
      PushTitleContext(MENU_TITLE);
      button_manager_.SetEnable(true);
      SetRenderSuspended(false);
      if (stage_record_.music != kTitleMusic) PlayBGM(kTitleMusic);
      sub_state = TITLE_MENU;
      break;
    case TITLE_MENU: {
      int32_t clicked = UpdateButtons();
      if (IsPressed(INPUT_BOSS)) {
        PushStage(GAMESTAGE_BOSS);
        break;
      }
      if (IsPressed(INPUT_CONFIG)) clicked = 4;
      UpdateTitleCursor(*this, kMenuPoints, kTitleCaptions);
      switch (clicked) {
        case 1:  // start
          if (script_.Jump(0, 0, 0)) {
            StartGameFromTitle();
            PlaySystemVoice(kVoiceStart, kAnyCharacter);
            SetRenderSuspended(true);
          }
          break;
        case 2:  // load
          PlaySystemVoice(kVoiceLoad, kAnyCharacter);
          SetSaveLoadMode(false, true);
          PushStage(GAMESTAGE_SAVELOAD);
          SetRenderSuspended(true);
          FreeTitleHoverSprite();
          sub_state = TITLE_BACK;
          break;
        case 3:  // continue
          PlaySystemSE(kClickSound);
          if (settings_.last_saved_slot != -1) ContinueFromTitle(settings_.last_saved_slot);
          break;
        case 4:  // configuration
          PlaySystemVoice(kVoiceConfig, kAnyCharacter);
          button_manager_.SetEnable(false);
          PushStage(GAMESTAGE_CONFIG);
          SetRenderSuspended(true);
          FreeTitleHoverSprite();
          sub_state = TITLE_BACK;
          break;
        case 5:  // extras
          t.last_hovered = -1;
          PlaySystemVoice(kVoiceExtras, kAnyCharacter);
          sub_state = TITLE_EXTRAS_SETUP;
          break;
        case 6:  // initialise
          t.last_hovered = -1;
          PlaySystemVoice(kVoiceInit, kAnyCharacter);
          sub_state = TITLE_INIT_SETUP;
          break;
        case 7:  // quit
          PlaySystemSE(kClickSound);
          sub_state = TITLE_QUIT;
          break;
        default:
          break;
      }
      break;
    }
    case TITLE_EXTRAS_SETUP:
      PushTitleContext(MENU_EXTRAS);
      t.cursor.Reset();
      sub_state = TITLE_EXTRAS;
      break;
    case TITLE_EXTRAS: {
      int32_t clicked = UpdateButtons();
      if (IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_CANCEL)) clicked = 7;
      UpdateTitleCursor(*this, kMenuPoints, kExtrasCaptions);
      if (clicked >= 1 && clicked <= 5) {
        PlaySystemSE(kClickSound);
        PushStage(kExtrasStages[clicked - 1]);
        SetRenderSuspended(true);
        FreeTitleHoverSprite();
        sub_state = TITLE_BACK_TO_EXTRAS;
      } else if (clicked == 6) {
        if (IsHeld(INPUT_LEFT)) {
          for (int32_t flag : kExtraScenarioFlags) SPTSetFlagValue(flag, 0);
        }
        if (script_.Jump(kExtraScenarioAct, 0, 0)) {
          StartGameFromTitle();
          SetRenderSuspended(true);
        }
      } else if (clicked == 7) {
        PlaySystemSE(kClickSound);
        button_manager_.Pop();
        t.last_hovered = -1;
        sub_state = TITLE_MENU_SETUP;
      }
      break;
    }
    case TITLE_INIT_SETUP:
      PushTitleContext(MENU_INIT);
      t.cursor.Reset();
      sub_state = TITLE_INIT;
      break;
    case TITLE_INIT: {
      int32_t clicked = UpdateButtons();
      if (IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_CANCEL)) clicked = 3;
      UpdateTitleCursor(*this, kInitPoints, kInitCaptions);
      if (clicked == 1 || clicked == 2) {
        screen_kit::Ask(*this, PROMPT_INITIALISE);
        sub_state = clicked == 1 ? TITLE_DELETE_ASKED : TITLE_RESET_ASKED;
      } else if (clicked == 3) {
        PlaySystemSE(kClickSound);
        button_manager_.Pop();
        t.last_hovered = -1;
        sub_state = TITLE_MENU_SETUP;
      }
      break;
    }
    case TITLE_DELETE_ASKED:
    case TITLE_RESET_ASKED:
      if (screen_kit::AnsweredYes(*this)) {
        PlaySystemSE(kClickSound);
        if (sub_state == TITLE_DELETE_ASKED) {
          DeleteSaveFile();
        } else {
          SetDefaultSettings();
        }
      }
      sub_state = TITLE_INIT;
      break;
    case TITLE_BACK:
      SetUpTitle(TITLE_BACK);
      sub_state = TITLE_MENU_SETUP;
      break;
    case TITLE_BACK_TO_EXTRAS:
      SetUpTitle(TITLE_BACK_TO_EXTRAS);
      SetRenderSuspended(false);
      sub_state = TITLE_EXTRAS;
      break;
    case TITLE_QUIT:
      RequestQuit();
      sub_state = TITLE_QUIT_ASKED;
      break;
    case TITLE_QUIT_ASKED:
      // The quit sequence ends the program itself on yes; it comes back here only on no.
      if (screen_kit::AnsweredYes(*this)) {
        FreeTitleHoverSprite();
        main_wnd_.DestroyWindow();
        sub_state = TITLE_GONE;
      } else {
        sub_state = TITLE_MENU_SETUP;
      }
      break;
    default:
      break;
  }
}

void CMorvane::ContinueFromTitle(int32_t slot) {
  if (!LoadSlotAsNewGame(slot)) return;
  stage_record_.sub_states[GAMESTAGE_TITLE] = TITLE_SETUP;
  button_manager_.Pop();
  FreeTitleHoverSprite();
  ReleaseTitleSheet();
  RestoreScene();
  SetRenderSuspended(true);
}
