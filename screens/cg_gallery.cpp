// The CG gallery (stage 20): the seen event pictures of the gallery table in categories of pages
// of eight thumbnails, a viewer stepping through a thumbnail's pictures, and the completion figure
// that unlocks the extras.
#include <algorithm>
#include <array>
#include <cstdio>

#include "base/masked_int.h"
#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/ui/button_contexts.h"
#include "screens/gallery_page.h"
#include "screens/gallery_table.h"
#include "screens/screen_kit.h"

namespace {

// This screen's own sub-states, beyond GalleryScreen's shared ones; StepOwn runs them.
enum CGModeSubState : int32_t {
  kViewerNext = 400,
  kViewing = 450,
  kViewerEnd = 490,
};

enum Handle : int32_t {
  kFrame = 0,      // 0..7
  kThumbnail = 8,  // 8..15
  // 16..21: the page frame's (kGalleryFrameHandles)
  kPreview = 23,
  kBar = 24,      // 24..31
  kPercent = 32,  // 32..34
  kPicture = 35,
  kShadow = 36,
  kViewerPicture = 38,
  kViewerBlack = 39,
  kHandleCount = 40,
};

// Bank numbers passed to handle allocation: kUpper is bank 1 and kLower is bank 0.
constexpr int32_t kUpper = 1, kLower = 0;
constexpr int32_t kViewerLayer = 3;
constexpr int32_t kViewerTexture = 14;
constexpr int32_t kScreenW = 800, kScreenH = 600;
constexpr SpriteRect kTitleSource = {0, 810, 323, 894};
constexpr char kHitMap[] = "CGMODE.HMP";
constexpr int32_t kSystemVoiceSituation = 11;

// The thumbnails' button ids of "CGMode".
constexpr int32_t kFirstThumbnailId = 14;

// Clamped so that a table value of 0 or above kCGPages still gives 1 to kCGPages pages.
int32_t CGPages(int32_t category) {
  return std::clamp(GetGalleryTable().pages[category], 1, kCGPages);
}
constexpr GalleryKind kCGGallery = {kCGCategories, GAMESTAGE_REMINISCENCE, &CGPages};

constexpr int32_t kCGComplete = 1;

// Handed to GalleryScreen. Eight points (x 26/123/220/317, y 424/488) lie on the thumbnail grid
// ShowPlace lays out at 14 + 97 column, 411 + 64 row.
constexpr std::array<screen_kit::ScreenPoint, 20> kCursorPoints = {{
    {60, 118},  {147, 118}, {290, 118}, {60, 148},  {147, 148}, {252, 148}, {342, 148},
    {26, 424},  {123, 424}, {220, 424}, {317, 424}, {26, 488},  {123, 488}, {220, 488},
    {317, 488}, {100, 570}, {293, 570}, {706, 60},  {770, 60},  {740, 570},
}};

// opened is 1 only when at least one of the cell's pictures has been seen; ChoosePlace accepts
// only such places.
struct Place {
  CMaskedInt opened, seen, pictures;
};

// The viewer: the chosen thumbnail's pictures from `first`, `shown` of `count` so far; a picture
// larger than the screen scrolls with the pointer near the edges.
struct Viewer {
  int32_t chosen = 0, shown = 0, first = 0, count = 0;
  bool scroll = false;
  int32_t picture_width = 0, picture_height = 0, scroll_x = 0, scroll_y = 0;
};

SpriteRect Whole(int32_t width, int32_t height) {
  return {0, 0, width, height};
}

class CGModeState final : public GalleryScreen {
 public:
  static CGModeState& Get() { return RunRecord<CGModeState>(); }
  CGModeState()
      : GalleryScreen({&kCGGallery, kCursorPoints, kFirstThumbnailId, kCGPlaces}, kHandleCount, kPercent, kPicture,
                      kShadow) {}

 private:
  int32_t SetUp(CMorvane& app) override {
    app.WaitRenderIdle();
    LoadGallerySheets(app);
    // Every place starts closed until BuildPage's ShowPlace fills it from the table.
    for (Place& p : places_) p = Place{CMaskedInt(0), CMaskedInt(0), CMaskedInt(1)};
    Restart();
    UpdateCompletion(app);
    ShowGalleryTitle(app, view_, kTitleSource);
    CButtonManager& buttons = app.Ui().button_manager;
    buttons.Push(kCGModeContextName);
    buttons.Load(kHitMap, kButtonMapArchive);
    buttons.SetEnable(true);
    // Drawing stays suspended until BuildPage has laid out the first page.
    app.SetRenderSuspended(true);
    app.PlaySystemVoice(kSystemVoiceSituation, -1);
    return kGalleryBuildPage;
  }

  int32_t BuildPage(CMorvane& app) override {
    nav_.page_count = CGPages(nav_.category);
    // The page is clamped against kCGPages - 1, not page_count.
    nav_.page = std::clamp(nav_.page, 0, kCGPages - 1);
    // Buttons are rebuilt for each page; ShowPlace adds a thumbnail button only for opened places.
    app.Ui().button_manager.ClearAllButton();
    app.AddCGModeButtons(nav_.category);
    LoadSheets(app);
    ShowGalleryPageFrame(app, view_, nav_.category, nav_.page, nav_.page_count, nav_.new_category);
    for (int32_t k = 0; k < kCGPlaces; ++k) ShowPlace(app, k);
    app.SetRenderSuspended(false);
    // hover_ 0 means nothing hovered, which shows preview place 0.
    hover_ = 0;
    ShowCGModeHoverMark(app);
    return nav_.new_category ? kGalleryCategoryIn : kGalleryRunning;
  }

  int32_t ChoosePlace(CMorvane& app, int32_t k) override {
    if (places_[k].opened.Get() != 1) return kGalleryRunning;
    const CGTableEntry& cell = GetGalleryTable().cells[nav_.category][nav_.page][k];
    viewer_.chosen = k;
    viewer_.shown = 0;
    viewer_.first = cell.index;
    viewer_.count = cell.count;
    // An empty context keeps the gallery's buttons out of reach while the viewer runs; ViewerEnd
    // pops it.
    app.Ui().button_manager.Push("DUMMY");
    app.SetRenderSuspended(true);
    return kViewerNext;
  }

  int32_t StepOwn(CMorvane& app, int32_t sub_state) override {
    switch (sub_state) {
      case kViewerNext:
        return ViewerNext(app);
      case kViewing:
        return Viewing(app);
      case kViewerEnd:
        return ViewerEnd(app);
      default:
        return sub_state;
    }
  }

  // The next seen picture of the thumbnail, or the end of the viewer.
  int32_t ViewerNext(CMorvane& app) {
    // Set for the viewer's whole run; ViewerEnd clears it.
    app.Scenario().script_state.replay = true;
    app.WaitRenderIdle();
    handles_.Free(kViewerPicture);
    handles_.Free(kViewerBlack);
    if (viewer_.shown >= viewer_.count) return kViewerEnd;
    const int32_t id = viewer_.first + viewer_.shown;
    // An unseen picture is skipped by advancing shown and coming back here next frame, one picture
    // per frame.
    if (app.Scenario().persistent_cells.Get(PersistentCells::kSeenBase + id) != 1) {
      ++viewer_.shown;
      return kViewerNext;
    }
    if (app.Scenario().resource_tables.pictures[id].kind == RESOURCE_CG) {
      ShowEventPicture(app, id);
    } else {
      ShowPictureOnBlack(app, id);
    }
    app.SetRenderSuspended(false);
    return kViewing;
  }

  // An event picture on the viewer's layer, scrolling when larger than the screen.
  void ShowEventPicture(CMorvane& app, int32_t id) {
    app.LoadCG(id, kViewerLayer);
    const CDD9Surface& surface = *app.GetSurface(kViewerLayer);
    viewer_.picture_width = surface.GetWidth();
    viewer_.picture_height = surface.GetHeight();
    const int32_t index = handles_.Alloc(kViewerPicture, kUpper);
    if (index != -1) {
      const SpriteRect screen = Whole(kScreenW, kScreenH);
      // The sprite shows an 800 by 600 window of the surface; Scroll moves that window.
      app.SetSpriteImage(kUpper, index, kViewerLayer, 0, 0, &screen);
      handles_.Get(kViewerPicture)->kind = SPRITE_SURFACE;
    }
    viewer_.scroll = viewer_.picture_width > kScreenW || viewer_.picture_height > kScreenH;
    viewer_.scroll_x = viewer_.scroll_y = 0;
    // Cursor kind 2 while the picture can scroll, 0 otherwise.
    app.SetCursorKind(viewer_.scroll ? 2 : 0);
  }

  // Any other picture centred over black.
  void ShowPictureOnBlack(CMorvane& app, int32_t id) {
    app.LoadKG(id, kViewerTexture);
    app.LoadCG(kBackgroundBlack, kViewerLayer);
    const int32_t black = handles_.Alloc(kViewerBlack, kUpper);
    if (black != -1) {
      const SpriteRect screen = Whole(kScreenW, kScreenH);
      app.SetSpriteImage(kUpper, black, kViewerLayer, 0, 0, &screen);
      handles_.Get(kViewerBlack)->kind = SPRITE_SURFACE;
    }
    const CDD9Texture& texture = *app.GetTexture(kViewerTexture);
    const int32_t index = handles_.Alloc(kViewerPicture, kUpper);
    if (index != -1) {
      // Centred: for example, a 400 by 300 texture lands at (200, 150).
      app.SetSpriteImage(kUpper, index, kViewerTexture, (kScreenW - texture.GetWidth()) / 2,
                         (kScreenH - texture.GetHeight()) / 2, nullptr);
    }
    viewer_.scroll = false;
    app.SetCursorKind(0);
  }

  int32_t Viewing(CMorvane& app) {
    // Suspended again until ViewerNext has set the next picture.
    if (app.IsReleased(INPUT_MOUSE0) || app.IsReleased(INPUT_MESPG)) {
      ++viewer_.shown;
      app.SetRenderSuspended(true);
      return kViewerNext;
    }
    if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL)) return kViewerEnd;
    if (viewer_.scroll) Scroll(app);
    return kViewing;
  }

  // Near an edge the picture scrolls: 8 pixels a frame in the outer 17, else 2 in the outer 100.
  void Scroll(CMorvane& app) {
    const plat::Point client = app.Input().mouse.GetCursorPoint();
    const plat::GfxPoint p = app.Graphics().d3d.ClientToGame(client.x, client.y);
    // The offset is clamped to 0..limit - size. A picture 1600 wide stops at 800; one no larger
    // than the screen stays at 0.
    const auto step = [](int32_t at, int32_t size, int32_t limit, int32_t* offset) {
      if (at <= 99) {
        *offset -= at < 17 ? 8 : 2;
      } else if (at > size - 100) {
        *offset += at >= size - 16 ? 8 : 2;
      }
      *offset = std::clamp(*offset, 0, std::max(0, limit - size));
    };
    step(p.x, kScreenW, viewer_.picture_width, &viewer_.scroll_x);
    step(p.y, kScreenH, viewer_.picture_height, &viewer_.scroll_y);
    if (SpriteSlot* s = handles_.Get(kViewerPicture)) {
      // source_end equals source, so the window jumps without a motion.
      s->source = {viewer_.scroll_x, viewer_.scroll_y, viewer_.scroll_x + kScreenW, viewer_.scroll_y + kScreenH};
      s->source_end = s->source;
    }
  }

  // Runs both when the pictures run out and on cancel. It undoes ChoosePlace's context push and
  // the replay flag, and releases the viewer texture whichever picture kind was shown.
  int32_t ViewerEnd(CMorvane& app) {
    app.WaitRenderIdle();
    app.SetCursorKind(0);
    app.SetRenderSuspended(false);
    handles_.Free(kViewerPicture);
    handles_.Free(kViewerBlack);
    app.GetTexture(kViewerTexture)->Release();
    app.Ui().button_manager.Pop();
    app.Scenario().script_state.replay = false;
    return kGalleryRunning;
  }

  void Leave(CMorvane& app, int32_t& sub_state) override {
    screen_kit::LeaveScreen(app, handles_, {kGalleryChip, kGalleryThumbnails, kGalleryPreviews}, sub_state,
                            nav_.leave_target);
    // The viewer's layer surface is released besides the gallery textures LeaveScreen is given.
    app.GetSurface(kViewerLayer)->Release();
  }

  void ShowHover(CMorvane& app) override { ShowCGModeHoverMark(app); }

  // The preview of the hovered thumbnail, none when nothing is hovered.
  void ShowCGModeHoverMark(CMorvane& app) {
    if (nav_.category < 0 || nav_.category >= kCGCategories) return;
    // hover_ counts from 1 and wraps every kCGPlaces, so hover_ kCGPlaces + 1 shows place 1 again.
    const int32_t place = hover_ > 0 ? (hover_ - 1) % kCGPlaces + 1 : 0;
    ShowGallerySprite(app, handles_, kPreview, kLower, kGalleryPreviews, kGalleryPreviewX, kGalleryPreviewY,
                      GalleryPreviewSource(place));
  }

  void UpdateCompletion(CMorvane& app) {
    const GalleryCompletion c = ComputeGalleryCompletion(app.Scenario().persistent_cells, GetGalleryTable());
    total_ = CMaskedInt(c.total);
    seen_ = CMaskedInt(c.seen);
    // Reaching 100 percent sets the kCGComplete mark through MarkGalleryComplete.
    if (c.percent == 100) MarkGalleryComplete(app, kCGComplete);
    ShowGalleryPercent(app, view_, c.percent);
  }

  void ShowPlace(CMorvane& app, int32_t k) {
    const CGTableEntry& cell = GetGalleryTable().cells[nav_.category][nav_.page][k];
    Place& place = places_[k];
    for (int32_t h : {kFrame + k, kThumbnail + k, kBar + k}) handles_.Free(h);
    // An empty cell gets no frame, no sprites and no button, and resets its Place.
    if (cell.IsEmpty()) {
      place = Place{};
      return;
    }
    // Four columns of two rows. For example, k 5 gives x 14 + 97 = 111 and y 411 + 64 = 475.
    const int32_t x = 14 + 97 * (k % 4), y = 411 + 64 * (k / 4);
    ShowGallerySprite(app, handles_, kFrame + k, kUpper, kGalleryChip, x, y, kGalleryThumbnailFrame);
    const int32_t seen = CountSeenPictures(app.Scenario().persistent_cells, cell);
    place.pictures = CMaskedInt(cell.count);
    place.seen = CMaskedInt(seen);
    place.opened = CMaskedInt(seen > 0 ? 1 : 0);
    // A cell with nothing seen shows its frame only: no thumbnail, bar or button.
    if (seen == 0) return;
    // The thumbnail sheet is a 4 by 2 grid of 68 by 49 cells; k 5 takes {68, 49, 136, 98}.
    const SpriteRect thumbnail = {k % 4 * 68, k / 4 * 49, k % 4 * 68 + 68, k / 4 * 49 + 49};
    ShowGallerySprite(app, handles_, kThumbnail + k, kUpper, kGalleryThumbnails, x + 6, y + 6, thumbnail);
    ShowGallerySprite(app, handles_, kBar + k, kUpper, kGalleryChip, x + 6, y + 57,
                      GalleryProgressBar(seen, cell.count));
    app.AddCGThumbnailButton(k);
  }

  void LoadSheets(CMorvane& app) const {
    char name[32];
    // Sheets are named by category + 1 and page, so category 0, page 2 loads "CGTM0102.KG" and
    // "CGTML0102.KG".
    std::snprintf(name, sizeof name, "CGTM%02d%02d.KG", nav_.category + 1, nav_.page);
    app.LoadTexture(name, kGalleryThumbnails, nullptr);
    std::snprintf(name, sizeof name, "CGTML%02d%02d.KG", nav_.category + 1, nav_.page);
    app.LoadTexture(name, kGalleryPreviews, nullptr);
  }

  Viewer viewer_;
  Place places_[kCGPlaces];
  CMaskedInt total_, seen_;
};

}  // namespace

void CMorvane::StageCGMode() {
  // Runs the shared gallery step on the CG-mode stage's sub-state word.
  CGModeState::Get().Step(*this, GAMESTAGE_CGMODE);
}
