// The recollection (stage 21): the 24 replayable scenes in five categories, on the CG gallery's
// sheets and page mechanics; a chosen scene runs in the interpreter as a replay and the screen
// rebuilds itself when it ends. Also the holding stage 22 and the empty stage 25.
#include <array>
#include <cstdio>

#include "base/masked_int.h"
#include "engine/app/morvane.h"
#include "engine/ui/button_contexts.h"
#include "screens/gallery_page.h"
#include "screens/screen_kit.h"

namespace {

enum ReminiscenceSubState : int32_t { kBackFromReplay = 300 };

enum Handle : int32_t {
  kFrame = 0,      // 0..3
  kThumbnail = 4,  // 4..7
  kBar = 8,        // 8..11
  kLitTab = 16,
  kPageDigit = 17,
  kPageCount = 18,
  kPageBar = 19,
  kCaption = 20,
  kTitle = 21,
  kPercent = 22,  // 22..24
  kPreview = 27,
  kPicture = 31,
  kShadow = 32,
  kSceneCaption = 33,
  kHoverFrame = 34,
  kHandleCount = 36,
};

constexpr int32_t kUpper = 1, kLower = 0;
constexpr int32_t kCategories = 5;
constexpr int32_t kPlaces = 4;
constexpr int32_t kSceneCounts[kCategories] = {10, 6, 4, 3, 1};
constexpr int32_t kSceneTotal = 24;
constexpr SpriteRect kTitleSource = {0, 894, 323, 978};
constexpr char kHitMap[] = "cgmode.hmp";
constexpr int32_t kSystemVoiceSituation = 12;
constexpr int32_t kReplayAct = 22;

// The scenes' button ids of "ReminiscenceMode".
constexpr int32_t kFirstSceneId = 18;

constexpr int32_t kCompletionFlag = 15, kExtrasFlag = 17, kMusicFlag = 18;
constexpr int32_t kRecollectionComplete = 2, kAllComplete = 3;

constexpr std::array<screen_kit::ScreenPoint, 14> kCursorPoints = {{
    {60, 118},
    {147, 118},
    {290, 118},
    {60, 148},
    {147, 148},
    {26, 488},
    {123, 488},
    {220, 488},
    {317, 488},
    {100, 570},
    {293, 570},
    {706, 60},
    {770, 60},
    {740, 570},
}};

// Scene captions by category and mark (1..10): texture slot and the strip's left and top.
struct SceneCaption {
  int32_t texture, left, top;
};
constexpr int32_t kCaptionW = 304, kCaptionH = 34;
constexpr SceneCaption kSceneCaptions[kCategories][10] = {
    {{8, 400, 724},
     {8, 704, 724},
     {8, 400, 758},
     {8, 704, 758},
     {13, 304, 932},
     {13, 304, 966},
     {8, 400, 792},
     {8, 704, 792},
     {8, 400, 826},
     {8, 704, 826}},
    {{8, 400, 860}, {8, 704, 860}, {13, 608, 898}, {8, 400, 894}, {8, 704, 894}, {8, 400, 928}},
    {{8, 704, 928}, {8, 400, 962}, {8, 704, 962}, {13, 0, 880}},
    {{13, 0, 914}, {13, 0, 948}, {13, 0, 982}},
    {{13, 304, 898}},
};

struct ReminiscenceState {
  GalleryNavigation nav;
  screen_kit::KeyboardCursor cursor;
  int32_t seen = 0, total = 1, percent = 0;
  int32_t hover = 0;
  CMaskedInt places[kPlaces];
  SpriteHandleTable handles{&GetMorvane()->GetSpriteBanks(), kHandleCount};
  GalleryView view{&handles,
                   {kLitTab, kPageDigit, kPageCount, kPageBar, kCaption, kTitle, kPercent, kPicture, kShadow}};
};

ReminiscenceState& Reminiscence() {
  static ReminiscenceState state;
  return state;
}

int32_t PageCount(int32_t category) {
  return (kSceneCounts[category] + kPlaces - 1) / kPlaces;
}
constexpr GalleryKind kRecollection = {kCategories, GAMESTAGE_CGMODE, &PageCount};

int32_t SceneMark(CMorvane& app, int32_t category, int32_t scene) {
  return app.GetPersistentCells().Get(PersistentCells::kEndingBase + 100 + 10 * category + scene);
}

void ShowReminiscenceHover(CMorvane& app, ReminiscenceState& r) {
  if (r.nav.category < 0 || r.nav.category >= kCategories || r.hover < 0 || r.hover > 10) return;
  const SpriteRect none = {0, 0, 0, 0};
  ShowGallerySprite(app, r.handles, kHoverFrame, kUpper, kGalleryChip, 15, 419, r.hover == 0 ? none : kGalleryPageBar);
  SceneCaption caption = {kGalleryChip, 0, 0};
  if (r.hover > 0 && r.hover <= kSceneCounts[r.nav.category]) caption = kSceneCaptions[r.nav.category][r.hover - 1];
  const SpriteRect strip =
      r.hover == 0 ? none : SpriteRect{caption.left, caption.top, caption.left + kCaptionW, caption.top + kCaptionH};
  ShowGallerySprite(app, r.handles, kSceneCaption, kUpper, caption.texture, 49, 429, strip);
  ShowGallerySprite(app, r.handles, kPreview, kLower, kGalleryPreviews, kGalleryPreviewX, kGalleryPreviewY,
                    GalleryPreviewSource(r.hover > 0 ? (r.hover - 1) % kPlaces + 1 : 0));
}

void UpdateCompletion(CMorvane& app, ReminiscenceState& r) {
  r.total = kSceneTotal;
  r.seen = 0;
  for (int32_t g = 0; g < kCategories; ++g) {
    for (int32_t s = 0; s < kSceneCounts[g]; ++s) r.seen += SceneMark(app, g, s) == 1 ? 1 : 0;
  }
  r.percent = std::clamp(r.seen * 100 / r.total, 0, 100);
  if (r.percent == 100) {
    const int32_t flag = app.SPTGetFlagValue(kCompletionFlag) | kRecollectionComplete;
    app.SPTSetFlagValue(kCompletionFlag, flag);
    if (flag == kAllComplete) {
      app.SPTSetFlagValue(kExtrasFlag, 1);
      app.SPTSetFlagValue(kMusicFlag, 1);
    }
  }
}

void LoadPictures(CMorvane& app) {
  app.LoadSurface(kGalleryBase, 0, nullptr);
  app.LoadTexture(kGalleryChipFile, kGalleryChip, nullptr);
  app.LoadTexture(kGalleryChip2File, kGalleryChip2, nullptr);
}

void BuildPage(CMorvane& app, ReminiscenceState& r) {
  r.nav.page_count = PageCount(r.nav.category);
  app.GetButtonManager().ClearAllButton();
  app.AddReminiscenceButtons(r.nav.category);
  char name[32];
  std::snprintf(name, sizeof name, "RMTM%02d%02d.KG", r.nav.category + 1, r.nav.page);
  app.LoadTexture(name, kGalleryThumbnails, nullptr);
  std::snprintf(name, sizeof name, "RMTML%02d%02d.KG", r.nav.category + 1, r.nav.page);
  app.LoadTexture(name, kGalleryPreviews, nullptr);
  ShowGalleryPageFrame(app, r.view, r.nav.category, r.nav.page, r.nav.page_count);
  ShowCategoryPicture(app, r.view, r.nav.category, r.nav.new_category);
  for (int32_t k = 0; k < kPlaces; ++k) {
    for (int32_t h : {kFrame + k, kThumbnail + k, kBar + k}) r.handles.Free(h);
    r.places[k] = CMaskedInt(0);
  }
  for (int32_t k = 0; k < kPlaces; ++k) {
    const int32_t scene = kPlaces * r.nav.page + k;
    if (scene >= kSceneCounts[r.nav.category]) break;
    const int32_t x = 14 + 97 * k, y = 475;
    ShowGallerySprite(app, r.handles, kFrame + k, kUpper, kGalleryChip, x, y, kGalleryThumbnailFrame);
    if (SceneMark(app, r.nav.category, scene) != 1) continue;
    r.places[k] = CMaskedInt(1);
    ShowGallerySprite(app, r.handles, kThumbnail + k, kUpper, kGalleryThumbnails, x + 6, y + 6,
                      SpriteRect{68 * k, 0, 68 * k + 68, 49});
    ShowGallerySprite(app, r.handles, kBar + k, kUpper, kGalleryChip, x + 6, y + 57, kGalleryFullBar);
    app.AddReminiscenceSceneButton(k);
  }
  r.hover = 0;
  ShowReminiscenceHover(app, r);
  app.SetRenderSuspended(false);
}

}  // namespace

void CMorvane::StageReminiscence() {
  ReminiscenceState& r = Reminiscence();
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_REMINISCENCE];
  switch (sub_state) {
    case kGallerySetUp:
      WaitRenderIdle();
      LoadPictures(*this);
      r.nav = GalleryNavigation{};
      r.hover = 0;
      r.handles.Reset();
      r.cursor.Reset();
      for (CMaskedInt& p : r.places) p = CMaskedInt(0);
      UpdateCompletion(*this, r);
      ShowGalleryPercent(*this, r.view, r.percent);
      ShowGalleryTitle(*this, r.view, kTitleSource);
      ShowMessageWindow(false);
      SetRenderSuspended(true);
      PlaySystemVoice(kSystemVoiceSituation, -1);
      button_manager_.Push(kReminiscenceContextName);
      button_manager_.Load(kHitMap, kButtonMapArchive);
      button_manager_.SetEnable(true);
      sub_state = kGalleryBuildPage;
      break;
    case kGalleryBuildPage:
      BuildPage(*this, r);
      sub_state = r.nav.new_category ? kGalleryCategoryIn : kGalleryRunning;
      break;
    case kGalleryCategoryIn:
    case kGalleryShadowOut:
    case kGalleryPageLeave:
    case kGalleryShadowBack:
    case kGalleryCategoryOut:
      sub_state = StepCategoryAnimation(*this, r.view, sub_state, r.nav.new_category);
      break;
    case kGalleryRunning: {
      const int32_t id = ReadGalleryInput(*this, kCursorPoints, &r.cursor);
      const int32_t mark = GalleryHoverMark(*this, kFirstSceneId, kPlaces, r.nav.page);
      if (mark != r.hover) {
        r.hover = mark;
        ShowReminiscenceHover(*this, r);
      }
      if (const int32_t next = RunGalleryId(r.nav, kRecollection, id); next != -1) {
        sub_state = next;
      } else if (id >= kFirstSceneId && id < kFirstSceneId + kPlaces) {
        const int32_t k = id - kFirstSceneId;
        const int32_t scene = kPlaces * r.nav.page + k;
        if (SceneMark(*this, r.nav.category, scene) != 1 || r.places[k].Get() != 1) break;
        InitNewGame();
        if (!script_.Jump(kReplayAct, 1000 * (r.nav.category + 1), 10 * scene)) break;
        script_state_.replay = true;
        WaitRenderIdle();
        RestoreScene();
        button_manager_.Push("DUMMY");
        r.handles.FreeAll();
        sub_state = kBackFromReplay;
      }
      break;
    }
    case kBackFromReplay:
      script_state_.replay = false;
      button_manager_.Pop();
      button_manager_.SetEnable(true);
      StopBGM();
      StopVoice();
      StopSE();
      ShowMessageWindow(false);
      SetDrawCharacters(false);
      SetDrawCutIn(false);
      LoadPictures(*this);
      SetRenderSuspended(false);
      ShowGalleryPercent(*this, r.view, r.percent);
      ShowGalleryTitle(*this, r.view, kTitleSource);
      sub_state = kGalleryBuildPage;
      break;
    case kGalleryLeave:
      WaitRenderIdle();
      SetRenderSuspended(true);
      r.handles.FreeAll();
      button_manager_.Pop();
      for (int32_t slot : {kGalleryChip, kGalleryChip2, kGalleryThumbnails, kGalleryPreviews})
        textures_[slot].Release();
      sub_state = kGallerySetUp;
      if (r.nav.leave_target != 0) {
        SetStage(r.nav.leave_target);
      } else {
        PopStage();
      }
      break;
    default:
      break;
  }
}

void CMorvane::StageHold22() {
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_HOLD22];
  if (sub_state != 900) return;
  sub_state = 0;
  PopStage();
}
