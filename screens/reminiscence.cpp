// The recollection (stage 21): the 24 replayable scenes in five categories, on the CG gallery's
// sheets and page mechanics; a chosen scene runs in the interpreter as a replay and the screen
// rebuilds itself when it ends. Also the holding stage 22 and the empty stage 25.
#include <algorithm>
#include <array>
#include <cstdio>

#include "base/masked_int.h"
#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/ui/button_contexts.h"
#include "screens/gallery_page.h"
#include "screens/screen_kit.h"

namespace {

// Sub-state of this screen alone, run through StepOwn; the other sub-states it returns
// (kGalleryBuildPage, kGalleryRunning, kGalleryCategoryIn) belong to the gallery mechanics.
enum ReminiscenceSubState : int32_t { kBackFromReplay = 300 };

// Slots of handles_; the per-place kinds use slot base + k for places k 0..3, and kHandleCount
// sizes the table given to GalleryScreen.
enum Handle : int32_t {
  kFrame = 0,      // 0..3
  kThumbnail = 4,  // 4..7
  kBar = 8,        // 8..11
  // 16..21: the page frame's (kGalleryFrameHandles)
  kPercent = 22,  // 22..24
  kPreview = 27,
  kPicture = 31,
  kShadow = 32,
  kSceneCaption = 33,
  kHoverFrame = 34,
  kHandleCount = 36,
};

// The fourth argument of ShowGallerySprite: the preview is shown with kLower, every other sprite
// here with kUpper.
constexpr int32_t kUpper = 1, kLower = 0;
constexpr int32_t kCategories = 5;
constexpr int32_t kPlaces = 4;
// These add up to kSceneTotal (10+6+4+3+1 = 24); with four places they give 3, 2, 1, 1 and 1
// pages.
constexpr int32_t kSceneCounts[kCategories] = {10, 6, 4, 3, 1};
constexpr int32_t kSceneTotal = 24;
constexpr SpriteRect kTitleSource = {0, 894, 323, 978};
constexpr char kHitMap[] = "cgmode.hmp";
constexpr int32_t kSystemVoiceSituation = 12;
// A replay jumps to this act, scene 1000 * (category + 1), jump 10 * scene; category 1, scene 5
// gives Jump(22, 2000, 50).
constexpr int32_t kReplayAct = 22;

// The scenes' button ids of "ReminiscenceMode".
constexpr int32_t kFirstSceneId = 18;

// Handed to MarkGalleryComplete once every scene has been seen.
constexpr int32_t kRecollectionComplete = 2;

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
// Rows shorter than ten are zero-filled; ShowReminiscenceHover reads a row only up to the
// category's scene count, so those zeros are never used. Category 0, mark 5 gives texture 13 and
// the strip {304, 932, 608, 966}.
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

// Ceiling division by the places per page: 10 scenes give (10 + 3) / 4 = 3 pages.
int32_t PageCount(int32_t category) {
  return (kSceneCounts[category] + kPlaces - 1) / kPlaces;
}
constexpr GalleryKind kRecollection = {kCategories, GAMESTAGE_CGMODE, &PageCount};

// A cell value of 1 counts as seen everywhere in this screen. Category 2, scene 3 reads cell
// kEndingBase + 123.
int32_t SceneMark(CMorvane& app, int32_t category, int32_t scene) {
  return app.Scenario().persistent_cells.Get(PersistentCells::kEndingBase + 100 + 10 * category + scene);
}

class ReminiscenceState final : public GalleryScreen {
 public:
  static ReminiscenceState& Get() { return RunRecord<ReminiscenceState>(); }
  ReminiscenceState()
      : GalleryScreen({&kRecollection, kCursorPoints, kFirstSceneId, kPlaces}, kHandleCount, kPercent, kPicture,
                      kShadow) {}

 private:
  // Places are cleared and the completion counted before the percent is shown; drawing stays
  // suspended until BuildPage resumes it at the end of the page build.
  int32_t SetUp(CMorvane& app) override {
    app.WaitRenderIdle();
    LoadGallerySheets(app);
    Restart();
    for (CMaskedInt& p : places_) p = CMaskedInt(0);
    UpdateCompletion(app);
    ShowGalleryPercent(app, view_, percent_);
    ShowGalleryTitle(app, view_, kTitleSource);
    app.ShowMessageWindow(false);
    app.SetRenderSuspended(true);
    app.PlaySystemVoice(kSystemVoiceSituation, -1);
    CButtonManager& buttons = app.Ui().button_manager;
    buttons.Push(kReminiscenceContextName);
    buttons.Load(kHitMap, kButtonMapArchive);
    buttons.SetEnable(true);
    return kGalleryBuildPage;
  }

  int32_t BuildPage(CMorvane& app) override {
    // The page count follows the category, so it is recomputed on every build. Category 0, page 2
    // loads "RMTM0102.KG" and "RMTML0102.KG".
    nav_.page_count = PageCount(nav_.category);
    app.Ui().button_manager.ClearAllButton();
    app.AddReminiscenceButtons(nav_.category);
    char name[32];
    std::snprintf(name, sizeof name, "RMTM%02d%02d.KG", nav_.category + 1, nav_.page);
    app.LoadTexture(name, kGalleryThumbnails, nullptr);
    std::snprintf(name, sizeof name, "RMTML%02d%02d.KG", nav_.category + 1, nav_.page);
    app.LoadTexture(name, kGalleryPreviews, nullptr);
    ShowGalleryPageFrame(app, view_, nav_.category, nav_.page, nav_.page_count, nav_.new_category);
    ShowScenes(app);
    hover_ = 0;
    ShowReminiscenceHover(app);
    app.SetRenderSuspended(false);
    return nav_.new_category ? kGalleryCategoryIn : kGalleryRunning;
  }

  // The page's frames, and the thumbnail, full bar and button of each scene seen.
  void ShowScenes(CMorvane& app) {
    // Every place is cleared first, so places past the category's last scene stay empty and have
    // no button.
    for (int32_t k = 0; k < kPlaces; ++k) {
      for (int32_t h : {kFrame + k, kThumbnail + k, kBar + k}) handles_.Free(h);
      places_[k] = CMaskedInt(0);
    }
    for (int32_t k = 0; k < kPlaces; ++k) {
      const int32_t scene = kPlaces * nav_.page + k;
      // Category 0, page 2 shows scenes 8 and 9, then stops at 10.
      if (scene >= kSceneCounts[nav_.category]) break;
      // Places stand at x 14, 111, 208 and 305.
      const int32_t x = 14 + 97 * k, y = 475;
      ShowGallerySprite(app, handles_, kFrame + k, kUpper, kGalleryChip, x, y, kGalleryThumbnailFrame);
      // An unseen scene keeps only its frame; its place stays 0 and gets no button.
      if (SceneMark(app, nav_.category, scene) != 1) continue;
      places_[k] = CMaskedInt(1);
      // Thumbnails are 68-pixel strips side by side; place 2 reads {136, 0, 204, 49}.
      ShowGallerySprite(app, handles_, kThumbnail + k, kUpper, kGalleryThumbnails, x + 6, y + 6,
                        SpriteRect{68 * k, 0, 68 * k + 68, 49});
      ShowGallerySprite(app, handles_, kBar + k, kUpper, kGalleryChip, x + 6, y + 57, kGalleryFullBar);
      app.AddReminiscenceSceneButton(k);
    }
  }

  // A seen scene runs in the interpreter as a replay; the screen waits below it. A failed jump
  // (after its box) leaves the screen as it was, so the new game starts only once the scene is found.
  int32_t ChoosePlace(CMorvane& app, int32_t k) override {
    const int32_t scene = kPlaces * nav_.page + k;
    // Both the stored mark and the place shown on this page must say seen.
    if (SceneMark(app, nav_.category, scene) != 1 || places_[k].Get() != 1) return kGalleryRunning;
    if (!app.Scenario().script.Jump(kReplayAct, 1000 * (nav_.category + 1), 10 * scene)) return kGalleryRunning;
    // The new game starts only after the jump has succeeded.
    app.InitNewGame();
    app.Scenario().script_state.replay = true;
    app.WaitRenderIdle();
    app.RestoreScene();
    // This context covers the gallery's during the replay; BackFromReplay pops it.
    app.Ui().button_manager.Push("DUMMY");
    // The sprites go now; BackFromReplay reloads the sheets and the page is built again.
    handles_.FreeAll();
    return kBackFromReplay;
  }

  int32_t StepOwn(CMorvane& app, int32_t sub_state) override {
    // Every other sub-state passes through unchanged.
    return sub_state == kBackFromReplay ? BackFromReplay(app) : sub_state;
  }

  int32_t BackFromReplay(CMorvane& app) {
    // Undoes what the replay set up: the replay flag, the covering button context, sound, effects
    // and scene layers.
    app.Scenario().script_state.replay = false;
    app.Ui().button_manager.Pop();
    app.Ui().button_manager.SetEnable(true);
    app.StopBGM();
    app.StopVoice();
    app.StopSE();
    // What the scene left running (an iris shut, stars, petals) would stay over the gallery.
    app.StopEffect();
    app.ShowMessageWindow(false);
    app.SetDrawCharacters(false);
    app.SetDrawCutIn(false);
    LoadGallerySheets(app);
    app.SetRenderSuspended(false);
    ShowGalleryPercent(app, view_, percent_);
    ShowGalleryTitle(app, view_, kTitleSource);
    // The page is rebuilt for the category and page nav_ still holds.
    return kGalleryBuildPage;
  }

  void Leave(CMorvane& app, int32_t& sub_state) override {
    // Releases the gallery's four textures, then goes on to nav_.leave_target.
    screen_kit::LeaveScreen(app, handles_, {kGalleryChip, kGalleryChip2, kGalleryThumbnails, kGalleryPreviews},
                            sub_state, nav_.leave_target);
  }

  void ShowHover(CMorvane& app) override { ShowReminiscenceHover(app); }

  // The hovered scene's frame, caption and preview.
  void ShowReminiscenceHover(CMorvane& app) {
    // hover_ 0 means nothing hovered: the frame and caption then get an empty rectangle and the
    // preview number 0.
    if (nav_.category < 0 || nav_.category >= kCategories || hover_ < 0 || hover_ > 10) return;
    const SpriteRect none = {0, 0, 0, 0};
    ShowGallerySprite(app, handles_, kHoverFrame, kUpper, kGalleryChip, 15, 419, hover_ == 0 ? none : kGalleryPageBar);
    SceneCaption caption = {kGalleryChip, 0, 0};
    // The lookup is bounded by the category's count, so the table's zero-filled entries are not
    // read.
    if (hover_ > 0 && hover_ <= kSceneCounts[nav_.category]) caption = kSceneCaptions[nav_.category][hover_ - 1];
    const SpriteRect strip =
        hover_ == 0 ? none : SpriteRect{caption.left, caption.top, caption.left + kCaptionW, caption.top + kCaptionH};
    ShowGallerySprite(app, handles_, kSceneCaption, kUpper, caption.texture, 49, 429, strip);
    ShowGallerySprite(app, handles_, kPreview, kLower, kGalleryPreviews, kGalleryPreviewX, kGalleryPreviewY,
                      GalleryPreviewSource(hover_ > 0 ? (hover_ - 1) % kPlaces + 1 : 0));
  }

  void UpdateCompletion(CMorvane& app) {
    total_ = kSceneTotal;
    seen_ = 0;
    for (int32_t g = 0; g < kCategories; ++g) {
      for (int32_t s = 0; s < kSceneCounts[g]; ++s) seen_ += SceneMark(app, g, s) == 1 ? 1 : 0;
    }
    // Integer percent of all 24 scenes: 18 seen gives 1800 / 24 = 75.
    percent_ = std::clamp(seen_ * 100 / total_, 0, 100);
    if (percent_ == 100) MarkGalleryComplete(app, kRecollectionComplete);
  }

  // total_ starts at 1, not 0, so the percent's divisor is never zero.
  int32_t seen_ = 0, total_ = 1, percent_ = 0;
  // 1 for a place showing a seen scene with its button, else 0.
  CMaskedInt places_[kPlaces];
};

}  // namespace

void CMorvane::StageReminiscence() {
  ReminiscenceState::Get().Step(*this, GAMESTAGE_REMINISCENCE);
}

void CMorvane::StageHold22() {
  int32_t& sub_state = stages_.stage_record.sub_states[GAMESTAGE_HOLD22];
  // Waits each frame until the sub-state is set to 900; it then goes back to 0, so the next entry
  // waits again.
  if (sub_state != 900) return;
  sub_state = 0;
  PopStage();
}
