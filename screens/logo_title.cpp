// The logo (stage 2): a white screen fading into the logo while a character greets the player by
// the date; and the title (stage 3): the main menu with its extras and initialise sub-menus.
#include "screens/logo_title.h"

#include <array>
#include <initializer_list>
#include <span>
#include <utility>

#include "base/random.h"
#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "platform/system/clock.h"
#include "screens/screen_kit.h"

namespace {

using screen_kit::ScreenPoint;

// --- The greeting.

constexpr int32_t kGreeters[] = {2, 4, 6, 7, 5, 8, 13, 12, 9, 11, 10};
// A date on which the greeting differs from the ordinary one; it is matched against the month and
// day of the local clock.
struct GreetingDay {
  int month, day;
  int32_t voice;
  // The first `count` greeters say it; a count of 0 names one character.
  int count;
  int32_t character;
};
// Only the first entry whose month and day match today is used.
constexpr GreetingDay kGreetingDays[] = {
    {1, 1, 9030, 9, 0},  {2, 14, 9040, 9, 0}, {12, 24, 9020, 10, 0}, {4, 8, 9050, 0, 12},
    {5, 3, 9010, 0, 11}, {8, 8, 9010, 0, 8},  {10, 18, 9010, 0, 12}, {11, 11, 9010, 0, 5},
};
constexpr int32_t kOrdinaryVoice = 9000;

// --- The logo.

enum LogoSubState : int32_t { LOGO_SETUP = 0, LOGO_RUN = 50, LOGO_LEAVE = 900 };
// Frames after the set-up: the fade starts at frame 20, the voice plays at frame 60, and the logo
// leaves no earlier than frame 180.
constexpr uint32_t kLogoFrames = 180;
constexpr uint32_t kLogoFadeAt = 20;
constexpr uint32_t kLogoVoiceAt = 60;
constexpr int32_t kLogoFadeMilliseconds = 666;

// The frame difference is compared as a signed value so that the test still holds when the counter
// wraps: now 2 against frame 0xFFFFFFFE gives 4, so the frame counts as reached.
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

// The slot of "titlechip.kg", which ReleaseSheet frees and every SetUp loads again.
constexpr int32_t kSheetTexture = 8;
constexpr uint32_t kTextureStages = 3;
constexpr int32_t kTitleMusic = 16;
constexpr int32_t kAnyCharacter = -1;
constexpr int32_t kClickSound = 0;
// System voices of the title's items.
constexpr int32_t kVoiceTitleCall = 0, kVoiceStart = 1, kVoiceLoad = 2, kVoiceConfig = 3, kVoiceInit = 4,
                  kVoiceExtras = 5;

// The button contexts of the three menus; the extras and initialise contexts are pushed over the
// title's and popped when the player goes back.
enum TitleMenu : int32_t { MENU_TITLE = 0, MENU_EXTRAS = 1, MENU_INIT = 2 };

// Keyboard cursor points for the seven title items and the seven extras items; the initialise menu
// has three.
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
// Captions by hover id; UpdateCursor treats ids outside the array as 0.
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

// The title menu's button ids.
constexpr int32_t kTitleStart = 1, kTitleLoad = 2, kTitleContinue = 3, kTitleConfig = 4, kTitleExtras = 5,
                  kTitleInitialise = 6, kTitleQuit = 7;
// The extras' ids: the first ones open kExtrasStages in turn, then the extra scenario and back.
constexpr int32_t kExtrasFirstStage = 1, kExtrasScenario = 6, kExtrasBack = 7;
// Ids 1..5 map one to one onto kExtrasStages, so a stage added there must move kExtrasScenario as
// well.
static_assert(kExtrasFirstStage + std::size(kExtrasStages) == kExtrasScenario);
// The initialise menu's ids.
constexpr int32_t kInitDelete = 1, kInitReset = 2, kInitBack = 3;

// phase_ moves from 0 (waiting for the fade) to 1 (waiting for the voice) to 2 (waiting for the
// end); end_ is the first frame at which the logo may leave.
class LogoScreen {
 public:
  static LogoScreen& Get() { return RunRecord<LogoScreen>(); }
  void Step(CMorvane& app);

 private:
  void SetUp(CMorvane& app, int32_t& sub_state);
  void Run(CMorvane& app, int32_t& sub_state);
  void Leave(CMorvane& app, int32_t& sub_state);

  GreetingVoice greeting_;
  uint32_t start_ = 0;
  uint32_t end_ = 0;
  int32_t phase_ = 0;
};

class TitleScreen {
 public:
  static TitleScreen& Get() { return RunRecord<TitleScreen>(); }
  void Step(CMorvane& app);

 private:
  // The set-up, also when the title comes back from a screen it opened.
  void SetUp(CMorvane& app, int32_t entry);
  void MenuSetUp(CMorvane& app, int32_t& sub_state);
  void Menu(CMorvane& app, int32_t& sub_state);
  void Extras(CMorvane& app, int32_t& sub_state);
  void Initialise(CMorvane& app, int32_t& sub_state);
  void InitialiseAnswered(CMorvane& app, int32_t& sub_state);
  void QuitAnswered(CMorvane& app, int32_t& sub_state);
  // Into a screen pushed over the title, which comes back to `back`.
  void OpenScreen(CMorvane& app, int32_t stage, int32_t& sub_state, int32_t back);
  // A new play-through from a scene found by the jump that preceded it.
  void StartGame(CMorvane& app);
  void Continue(CMorvane& app, int32_t slot);
  // The title loads its sheet again whenever it is set up, so the game does not keep it meanwhile.
  void ReleaseSheet(CMorvane& app);
  void AllocHoverSprite(CMorvane& app);
  void FreeHoverSprite();
  // The keyboard cursor and the hover caption of a menu, after the frame's hit test.
  void UpdateCursor(CMorvane& app, std::span<const ScreenPoint> points, std::span<const Caption> captions);

  // One handle in bank 1 of the scene's sprites, showing the caption of the hovered item.
  SpriteHandleTable hover_{&GetMorvane()->Scene().sprite_banks, 1};
  // Setting it to -1 forces the next UpdateCursor to redraw, since after clamping the hover id is
  // never -1.
  int32_t last_hovered_ = 0;
  screen_kit::KeyboardCursor cursor_;
};

// If Alloc fails, the handle stays at -1 and UpdateCursor never draws into it.
void TitleScreen::AllocHoverSprite(CMorvane& app) {
  if (hover_.Alloc(0, 1) != -1) {
    const Caption& c = kTitleCaptions[0];
    app.SetSpriteImage(1, hover_.Index(0), kSheetTexture, c.at.x, c.at.y, &c.source);
  }
  last_hovered_ = 0;
}

void TitleScreen::FreeHoverSprite() {
  hover_.Free(0);
  last_hovered_ = 0;
}

void TitleScreen::UpdateCursor(CMorvane& app, std::span<const ScreenPoint> points, std::span<const Caption> captions) {
  cursor_.Update(app, points);
  int32_t h = app.Ui().button_manager.GetHoverId();
  // An id outside the captions, such as -1 for nothing hovered, shows caption 0.
  if (h < 0 || h >= static_cast<int32_t>(captions.size())) h = 0;
  // The sprite is changed only when the hovered id differs from the last frame's.
  if (h != last_hovered_ && hover_.Index(0) != -1) {
    const Caption& c = captions[h];
    app.SetSpriteImage(1, hover_.Index(0), kSheetTexture, c.at.x, c.at.y, &c.source);
  }
  last_hovered_ = h;
}

}  // namespace

// Copies `name` with characters replaced at fixed places, skipping places past its end; an empty
// name stays empty. "ABCDEFGHI" gives "ABCDEF00I" and "FBCDE0GH0".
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

// On a listed day the list holds the first `count` greeters with that day's voice, or only the
// day's character; on other days it holds all eleven greeters with the ordinary voice. One entry
// is drawn from the low 16 bits of Random.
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

void LogoScreen::Step(CMorvane& app) {
  // The sub-state lives in the stage record, so the switch resumes where the last frame left off.
  int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_LOGO];
  switch (sub_state) {
    case LOGO_SETUP:
      SetUp(app, sub_state);
      break;
    case LOGO_RUN:
      Run(app, sub_state);
      break;
    case LOGO_LEAVE:
      Leave(app, sub_state);
      break;
    default:
      break;
  }
}

void LogoScreen::SetUp(CMorvane& app, int32_t& sub_state) {
  const uint32_t now = app.GetFrameCount();
  app.SetDrawMessageWindow(false);
  app.SetDrawCharacters(false);
  app.SetDrawCutIn(false);
  app.SetDrawUpperSprites(true);
  app.SetDrawLowerSprites(false);
  app.ShowCalendar(false);
  app.ShowHudExtra(false);
  // The white background is loaded so that the fade in Run has a white screen to capture.
  app.LoadCG(kBackgroundWhite, 0);
  greeting_ = PickGreetingVoice();
  start_ = now;
  end_ = now + kLogoFrames;
  phase_ = 0;
  sub_state = LOGO_RUN;
}

void LogoScreen::Run(CMorvane& app, int32_t& sub_state) {
  const uint32_t now = app.GetFrameCount();
  if (phase_ == 0 && Reached(now, start_ + kLogoFadeAt)) {
    // The fade time is set before StartTransition captures the screen, so the fade to the logo
    // lasts 666 ms.
    app.SPTSetFlagValue(FLAG_EFFECT_TIME, kLogoFadeMilliseconds);
    // The white screen, captured, fades out over the logo.
    app.StartTransition(-1);
    app.LoadSurface("logo.bmp", 0, nullptr);
    phase_ = 1;
  } else if (phase_ == 1 && Reached(now, start_ + kLogoVoiceAt)) {
    app.PlayVoice(greeting_.character, greeting_.voice);
    phase_ = 2;
  } else if (phase_ == 2 && Reached(now, end_) && !app.Sound().voice_channel.IsPlaying()) {
    sub_state = LOGO_LEAVE;
  }
}

void LogoScreen::Leave(CMorvane& app, int32_t& sub_state) {
  // Rendering stays suspended while the title picture loads; the title's MenuSetUp resumes it.
  app.SetRenderSuspended(true);
  app.LoadSurface("title.bmp", 0, nullptr);
  app.SetStage(GAMESTAGE_TITLE);
  // Reset so that the logo starts from its set-up if it is entered again.
  sub_state = LOGO_SETUP;
}

void TitleScreen::Step(CMorvane& app) {
  int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_TITLE];
  switch (sub_state) {
    case TITLE_SETUP:
      // The first entry and the returns both run SetUp, but with different entries, which decide
      // between sound effects and music and whether the title call plays.
      SetUp(app, TITLE_SETUP);
      sub_state = TITLE_MENU_SETUP;
      break;
    case TITLE_MENU_SETUP:
      MenuSetUp(app, sub_state);
      break;
    case TITLE_MENU:
      Menu(app, sub_state);
      break;
    case TITLE_EXTRAS_SETUP:
      // The extras and initialise menus push their button context over the title's and start with
      // the cursor on no point.
      app.PushTitleContext(MENU_EXTRAS);
      cursor_.Reset();
      sub_state = TITLE_EXTRAS;
      break;
    case TITLE_EXTRAS:
      Extras(app, sub_state);
      break;
    case TITLE_INIT_SETUP:
      app.PushTitleContext(MENU_INIT);
      cursor_.Reset();
      sub_state = TITLE_INIT;
      break;
    case TITLE_INIT:
      Initialise(app, sub_state);
      break;
    case TITLE_DELETE_ASKED:
    case TITLE_RESET_ASKED:
      InitialiseAnswered(app, sub_state);
      break;
    case TITLE_BACK:
      SetUp(app, TITLE_BACK);
      sub_state = TITLE_MENU_SETUP;
      break;
    case TITLE_BACK_TO_EXTRAS:
      // The extras context pushed before the screen was opened is still there, so the extras
      // resume directly; MenuSetUp is skipped, so rendering is resumed here.
      SetUp(app, TITLE_BACK_TO_EXTRAS);
      app.SetRenderSuspended(false);
      sub_state = TITLE_EXTRAS;
      break;
    case TITLE_QUIT:
      // The answer is read in later frames by QuitAnswered.
      app.RequestQuit();
      sub_state = TITLE_QUIT_ASKED;
      break;
    case TITLE_QUIT_ASKED:
      QuitAnswered(app, sub_state);
      break;
    default:
      break;
  }
}

void TitleScreen::SetUp(CMorvane& app, int32_t entry) {
  app.WaitRenderIdle();
  app.SetDrawBackground(true);
  app.SetDrawCharacters(false);
  app.SetDrawMessageWindow(false);
  app.SetDrawUpperSprites(true);
  app.SetDrawLowerSprites(true);
  app.SetDrawCutIn(false);
  app.ShowMessageWindow(false);
  app.ShowCalendar(false);
  app.ShowHudExtra(false);
  app.StopBGM();
  app.StopVoice();
  // On a fresh entry, sound effects stop and the title music waits for MenuSetUp; on a return from
  // a screen, the title music starts at once.
  if (entry == TITLE_SETUP) {
    app.StopSE();
  } else {
    app.PlayBGM(kTitleMusic);
  }
  ScriptState& st = app.Scenario().script_state;
  // Skip, auto and replay are cleared so that none of them carries over from a play-through into
  // the menu.
  st.skip_mode = st.auto_mode = st.replay = false;
  app.LoadSurface("title.bmp", 0, nullptr);
  app.LoadTexture("titlechip.kg", kSheetTexture, nullptr);
  app.SetRenderSuspended(true);
  // The hover handle is freed before AllocHoverSprite runs again, so repeated set-ups do not hold
  // two handles.
  FreeHoverSprite();
  if (entry == TITLE_SETUP) app.PlaySystemVoice(kVoiceTitleCall, kAnyCharacter);
  cursor_.Reset();
  AllocHoverSprite(app);
}

void TitleScreen::MenuSetUp(CMorvane& app, int32_t& sub_state) {
  // Every context is cleared before the title's is pushed, so contexts left by earlier screens
  // cannot stack up.
  app.Ui().button_manager.ClearAllContext();
  app.PushTitleContext(MENU_TITLE);
  app.Ui().button_manager.SetEnable(true);
  app.SetRenderSuspended(false);
  // The music is started again only when it is not already the title music, so a return does not
  // restart it.
  if (app.Stages().stage_record.music != kTitleMusic) app.PlayBGM(kTitleMusic);
  sub_state = TITLE_MENU;
}

void TitleScreen::OpenScreen(CMorvane& app, int32_t stage, int32_t& sub_state, int32_t back) {
  app.PushStage(stage);
  app.SetRenderSuspended(true);
  FreeHoverSprite();
  sub_state = back;
}

void TitleScreen::Menu(CMorvane& app, int32_t& sub_state) {
  int32_t clicked = app.UpdateButtons();
  // The boss key is handled before the click, which this frame drops.
  if (app.IsPressed(INPUT_BOSS)) {
    app.PushStage(GAMESTAGE_BOSS);
    return;
  }
  if (app.IsPressed(INPUT_CONFIG)) clicked = kTitleConfig;
  UpdateCursor(app, kMenuPoints, kTitleCaptions);
  switch (clicked) {
    case kTitleStart:
      // Nothing happens unless the jump to the first scene succeeds.
      if (app.Scenario().script.Jump(0, 0, 0)) {
        StartGame(app);
        app.PlaySystemVoice(kVoiceStart, kAnyCharacter);
        app.SetRenderSuspended(true);
      }
      break;
    case kTitleLoad:
      app.PlaySystemVoice(kVoiceLoad, kAnyCharacter);
      app.SetSaveLoadMode(false, true);
      OpenScreen(app, GAMESTAGE_SAVELOAD, sub_state, TITLE_BACK);
      break;
    case kTitleContinue:
      app.PlaySystemSE(kClickSound);
      // Continue works only when a last saved slot is recorded.
      if (app.Scenario().settings.last_saved_slot != -1) Continue(app, app.Scenario().settings.last_saved_slot);
      break;
    case kTitleConfig:
      app.PlaySystemVoice(kVoiceConfig, kAnyCharacter);
      app.Ui().button_manager.SetEnable(false);
      OpenScreen(app, GAMESTAGE_CONFIG, sub_state, TITLE_BACK);
      break;
    case kTitleExtras:
      // Setting -1 makes the next menu's first UpdateCursor draw its caption even if the hover id
      // is unchanged.
      last_hovered_ = -1;
      app.PlaySystemVoice(kVoiceExtras, kAnyCharacter);
      sub_state = TITLE_EXTRAS_SETUP;
      break;
    case kTitleInitialise:
      last_hovered_ = -1;
      app.PlaySystemVoice(kVoiceInit, kAnyCharacter);
      sub_state = TITLE_INIT_SETUP;
      break;
    case kTitleQuit:
      app.PlaySystemSE(kClickSound);
      sub_state = TITLE_QUIT;
      break;
    default:
      break;
  }
}

void TitleScreen::Extras(CMorvane& app, int32_t& sub_state) {
  int32_t clicked = app.UpdateButtons();
  // A right-button release or cancel counts as back, whatever was clicked.
  if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL)) clicked = kExtrasBack;
  UpdateCursor(app, kMenuPoints, kExtrasCaptions);
  if (clicked >= kExtrasFirstStage && clicked < kExtrasScenario) {
    app.PlaySystemSE(kClickSound);
    OpenScreen(app, kExtrasStages[clicked - kExtrasFirstStage], sub_state, TITLE_BACK_TO_EXTRAS);
  } else if (clicked == kExtrasScenario) {
    // Holding left clears the listed flags before the extra scenario starts.
    if (app.IsHeld(INPUT_LEFT)) {
      for (int32_t flag : kExtraScenarioFlags) app.SPTSetFlagValue(flag, 0);
    }
    if (app.Scenario().script.Jump(kExtraScenarioAct, 0, 0)) {
      StartGame(app);
      app.SetRenderSuspended(true);
    }
  } else if (clicked == kExtrasBack) {
    app.PlaySystemSE(kClickSound);
    app.Ui().button_manager.Pop();
    last_hovered_ = -1;
    sub_state = TITLE_MENU_SETUP;
  }
}

void TitleScreen::Initialise(CMorvane& app, int32_t& sub_state) {
  int32_t clicked = app.UpdateButtons();
  if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL)) clicked = kInitBack;
  UpdateCursor(app, kInitPoints, kInitCaptions);
  // The question is asked here and answered in later frames; the sub-state remembers which action
  // was asked for.
  if (clicked == kInitDelete || clicked == kInitReset) {
    screen_kit::Ask(app, CMorvane::PROMPT_INITIALISE);
    sub_state = clicked == kInitDelete ? TITLE_DELETE_ASKED : TITLE_RESET_ASKED;
  } else if (clicked == kInitBack) {
    app.PlaySystemSE(kClickSound);
    app.Ui().button_manager.Pop();
    last_hovered_ = -1;
    sub_state = TITLE_MENU_SETUP;
  }
}

// Either answer returns to the initialise menu; only yes deletes the save file or restores the
// default settings.
void TitleScreen::InitialiseAnswered(CMorvane& app, int32_t& sub_state) {
  if (screen_kit::AnsweredYes(app)) {
    app.PlaySystemSE(kClickSound);
    if (sub_state == TITLE_DELETE_ASKED) {
      app.DeleteSaveFile();
    } else {
      app.SetDefaultSettings();
    }
  }
  sub_state = TITLE_INIT;
}

void TitleScreen::QuitAnswered(CMorvane& app, int32_t& sub_state) {
  // The quit sequence ends the program itself on yes; it comes back here only on no.
  if (screen_kit::AnsweredYes(app)) {
    FreeHoverSprite();
    app.GetMainWnd().DestroyWindow();
    sub_state = TITLE_GONE;
  } else {
    sub_state = TITLE_MENU_SETUP;
  }
}

void TitleScreen::StartGame(CMorvane& app) {
  // The title's sub-state is set back to its set-up, and the hover sprite and sheet are freed,
  // before the script stage is pushed over the title.
  app.ResetStageState();
  app.Ui().button_manager.SetEnable(false);
  app.InitNewGame();
  app.Ui().button_manager.ClearContext();
  app.Stages().stage_record.sub_states[GAMESTAGE_TITLE] = TITLE_SETUP;
  FreeHoverSprite();
  ReleaseSheet(app);
  app.PushStage(GAMESTAGE_SCRIPT);
}

void TitleScreen::ReleaseSheet(CMorvane& app) {
  app.WaitRenderIdle();
  // The device keeps the last frame's textures bound, and the sheet's memory with them, until the
  // next frame binds others; every draw binds what it uses, so they can be let go now.
  if (plat::Device* device = app.Graphics().d3d.GetDevice()) {
    for (uint32_t stage = 0; stage < kTextureStages; ++stage) device->SetTexture(stage, nullptr);
  }
  // Called only after the stages are unbound, so that Release can actually free the sheet; the
  // next SetUp loads it again.
  app.GetTexture(kSheetTexture)->Release();
}

void TitleScreen::Continue(CMorvane& app, int32_t slot) {
  // If the slot fails to load, the title stays exactly as it was.
  if (!app.LoadSlotAsNewGame(slot)) return;
  app.Stages().stage_record.sub_states[GAMESTAGE_TITLE] = TITLE_SETUP;
  app.Ui().button_manager.Pop();
  FreeHoverSprite();
  ReleaseSheet(app);
  app.RestoreScene();
  app.SetRenderSuspended(true);
}

// Each frame of the logo and the title goes to the screen's single record for the run.
void CMorvane::StageLogo() {
  LogoScreen::Get().Step(*this);
}

void CMorvane::StageTitle() {
  TitleScreen::Get().Step(*this);
}
