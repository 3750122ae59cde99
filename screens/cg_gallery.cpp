// The CG gallery (stage 20): the seen event pictures of the gallery table in categories of pages
// of eight thumbnails, a viewer stepping through a thumbnail's pictures, and the completion figure
// that unlocks the extras.
#include <algorithm>
#include <array>

#include "base/masked_int.h"
#include "engine/app/morvane.h"
#include "engine/ui/button_contexts.h"
#include "screens/gallery_page.h"
#include "screens/gallery_table.h"
#include "screens/screen_kit.h"

namespace {

enum CGModeSubState : int32_t {
  kViewerNext = 400,
  kViewing = 450,
  kViewerEnd = 490,
};

enum Handle : int32_t {
  kFrame = 0,      // 0..7
  kThumbnail = 8,  // 8..15
  kLitTab = 16,
  kPageDigit = 17,
  kPageCount = 18,
  kPageBar = 19,
  kCaption = 20,
  kTitle = 21,
  kPreview = 23,
  kBar = 24,      // 24..31
  kPercent = 32,  // 32..34
  kPicture = 35,
  kShadow = 36,
  kViewerPicture = 38,
  kViewerBlack = 39,
  kHandleCount = 40,
};

constexpr int32_t kUpper = 1, kLower = 0;
constexpr int32_t kViewerLayer = 3;
constexpr int32_t kViewerTexture = 14;
constexpr int32_t kScreenW = 800, kScreenH = 600;
constexpr SpriteRect kTitleSource = {0, 810, 323, 894};
constexpr char kHitMap[] = "CGMODE.HMP";
constexpr int32_t kSystemVoiceSituation = 11;

// The thumbnails' button ids of "CGMode".
constexpr int32_t kFirstThumbnailId = 14;

int32_t CGPages(int32_t category) {
  return std::clamp(GetGalleryTable().pages[category], 1, kCGPages);
}
constexpr GalleryKind kCGGallery = {kCGCategories, GAMESTAGE_REMINISCENCE, &CGPages};

// Completion: flag 15 bit 1 the CG gallery, bit 2 the recollection; both unlock flags 17 and 18.
constexpr int32_t kCompletionFlag = 15, kExtrasFlag = 17, kMusicFlag = 18;
constexpr int32_t kCGComplete = 1, kAllComplete = 3;

constexpr std::array<screen_kit::ScreenPoint, 20> kCursorPoints = {{
    {60, 118},  {147, 118}, {290, 118}, {60, 148},  {147, 148}, {252, 148}, {342, 148},
    {26, 424},  {123, 424}, {220, 424}, {317, 424}, {26, 488},  {123, 488}, {220, 488},
    {317, 488}, {100, 570}, {293, 570}, {706, 60},  {770, 60},  {740, 570},
}};

struct Place {
  CMaskedInt opened, seen, pictures;
};

struct CGModeState {
  screen_kit::KeyboardCursor cursor;
  GalleryNavigation nav;
  int32_t chosen = 0, shown = 0, first = 0, count = 0;
  bool scroll = false;
  int32_t picture_width = 0, picture_height = 0, scroll_x = 0, scroll_y = 0;
  Place places[kCGPlaces];
  CMaskedInt total, seen;
  int32_t hover = 0;
  SpriteHandleTable handles{&GetMorvane()->GetSpriteBanks(), kHandleCount};
  GalleryView view{&handles,
                   {kLitTab, kPageDigit, kPageCount, kPageBar, kCaption, kTitle, kPercent, kPicture, kShadow}};
};

CGModeState& CGMode() {
  static CGModeState state;
  return state;
}

SpriteRect Whole(int32_t width, int32_t height) {
  return {0, 0, width, height};
}

void ShowCGModeHoverMark(CMorvane& app, CGModeState& m) {
  if (m.nav.category < 0 || m.nav.category >= kCGCategories) return;
  const int32_t place = m.hover > 0 ? (m.hover - 1) % kCGPlaces + 1 : 0;
  ShowGallerySprite(app, m.handles, kPreview, kLower, kGalleryPreviews, kGalleryPreviewX, kGalleryPreviewY,
                    GalleryPreviewSource(place));
}

void UpdateCompletion(CMorvane& app, CGModeState& m) {
  const GalleryCompletion c = ComputeGalleryCompletion(app.GetPersistentCells(), GetGalleryTable());
  m.total = CMaskedInt(c.total);
  m.seen = CMaskedInt(c.seen);
  if (c.percent == 100) {
    const int32_t flag = app.SPTGetFlagValue(kCompletionFlag) | kCGComplete;
    app.SPTSetFlagValue(kCompletionFlag, flag);
    if (flag == kAllComplete) {
      app.SPTSetFlagValue(kExtrasFlag, 1);
      app.SPTSetFlagValue(kMusicFlag, 1);
    }
  }
  ShowGalleryPercent(app, m.view, c.percent);
}

void ShowPlace(CMorvane& app, CGModeState& m, int32_t k) {
  const CGTableEntry& cell = GetGalleryTable().cells[m.nav.category][m.nav.page][k];
  Place& place = m.places[k];
  for (int32_t h : {kFrame + k, kThumbnail + k, kBar + k}) m.handles.Free(h);
  if (cell.IsEmpty()) {
    place = Place{};
    return;
  }
  const int32_t x = 14 + 97 * (k % 4), y = 411 + 64 * (k / 4);
  ShowGallerySprite(app, m.handles, kFrame + k, kUpper, kGalleryChip, x, y, kGalleryThumbnailFrame);
  const int32_t seen = CountSeenPictures(app.GetPersistentCells(), cell);
  place.pictures = CMaskedInt(cell.count);
  place.seen = CMaskedInt(seen);
  place.opened = CMaskedInt(seen > 0 ? 1 : 0);
  if (seen == 0) return;
  const SpriteRect thumbnail = {k % 4 * 68, k / 4 * 49, k % 4 * 68 + 68, k / 4 * 49 + 49};
  ShowGallerySprite(app, m.handles, kThumbnail + k, kUpper, kGalleryThumbnails, x + 6, y + 6, thumbnail);
  ShowGallerySprite(app, m.handles, kBar + k, kUpper, kGalleryChip, x + 6, y + 57,
                    GalleryProgressBar(seen, cell.count));
  app.AddCGThumbnailButton(k);
}

void LoadSheets(CMorvane& app, const CGModeState& m) {
  char name[32];
  std::snprintf(name, sizeof name, "CGTM%02d%02d.KG", m.nav.category + 1, m.nav.page);
  app.LoadTexture(name, kGalleryThumbnails, nullptr);
  std::snprintf(name, sizeof name, "CGTML%02d%02d.KG", m.nav.category + 1, m.nav.page);
  app.LoadTexture(name, kGalleryPreviews, nullptr);
}

}  // namespace

void CMorvane::StageCGMode() {
  CGModeState& m = CGMode();
  int32_t& sub_state = stage_record_.sub_states[GAMESTAGE_CGMODE];
  switch (sub_state) {
    case kGallerySetUp: {
      WaitRenderIdle();
      LoadSurface(kGalleryBase, 0, nullptr);
      LoadTexture(kGalleryChipFile, kGalleryChip, nullptr);
      LoadTexture(kGalleryChip2File, kGalleryChip2, nullptr);
      for (Place& p : m.places) p = Place{CMaskedInt(0), CMaskedInt(0), CMaskedInt(1)};
      m.nav = GalleryNavigation{};
      m.hover = 0;
      m.handles.Reset();
      m.cursor.Reset();
      UpdateCompletion(*this, m);
      ShowGalleryTitle(*this, m.view, kTitleSource);
      button_manager_.Push(kCGModeContextName);
      button_manager_.Load(kHitMap, kButtonMapArchive);
      button_manager_.SetEnable(true);
      SetRenderSuspended(true);
      PlaySystemVoice(kSystemVoiceSituation, -1);
      sub_state = kGalleryBuildPage;
      break;
    }
    case kGalleryBuildPage: {
      m.nav.page_count = CGPages(m.nav.category);
      m.nav.page = std::clamp(m.nav.page, 0, kCGPages - 1);
      button_manager_.ClearAllButton();
      AddCGModeButtons(m.nav.category);
      LoadSheets(*this, m);
      ShowGalleryPageFrame(*this, m.view, m.nav.category, m.nav.page, m.nav.page_count);
      ShowCategoryPicture(*this, m.view, m.nav.category, m.nav.new_category);
      for (int32_t k = 0; k < kCGPlaces; ++k) ShowPlace(*this, m, k);
      SetRenderSuspended(false);
      m.hover = 0;
      ShowCGModeHoverMark(*this, m);
      sub_state = m.nav.new_category ? kGalleryCategoryIn : kGalleryRunning;
      break;
    }
    case kGalleryCategoryIn:
    case kGalleryShadowOut:
    case kGalleryPageLeave:
    case kGalleryShadowBack:
    case kGalleryCategoryOut:
      sub_state = StepCategoryAnimation(*this, m.view, sub_state, m.nav.new_category);
      break;
    case kGalleryRunning: {
      const int32_t id = ReadGalleryInput(*this, kCursorPoints, &m.cursor);
      const int32_t mark = GalleryHoverMark(*this, kFirstThumbnailId, kCGPlaces, m.nav.page);
      if (mark != m.hover) {
        m.hover = mark;
        ShowCGModeHoverMark(*this, m);
      }
      if (const int32_t next = RunGalleryId(m.nav, kCGGallery, id); next != -1) {
        sub_state = next;
      } else if (id >= kFirstThumbnailId && id < kFirstThumbnailId + kCGPlaces) {
        const int32_t k = id - kFirstThumbnailId;
        if (m.places[k].opened.Get() == 1) {
          const CGTableEntry& cell = GetGalleryTable().cells[m.nav.category][m.nav.page][k];
          m.chosen = k;
          m.shown = 0;
          m.first = cell.index;
          m.count = cell.count;
          button_manager_.Push("DUMMY");
          SetRenderSuspended(true);
          sub_state = kViewerNext;
        }
      }
      break;
    }
    case kViewerNext: {
      script_state_.replay = true;
      WaitRenderIdle();
      m.handles.Free(kViewerPicture);
      m.handles.Free(kViewerBlack);
      if (m.shown >= m.count) {
        sub_state = kViewerEnd;
        break;
      }
      const int32_t id = m.first + m.shown;
      if (persistent_cells_.Get(PersistentCells::kSeenBase + id) != 1) {
        ++m.shown;
        break;
      }
      const ResourceEntry& entry = resource_tables_.pictures[id];
      if (entry.kind == RESOURCE_CG) {
        LoadCG(id, kViewerLayer);
        const CDD9Surface& surface = surfaces_[kViewerLayer];
        m.picture_width = surface.GetWidth();
        m.picture_height = surface.GetHeight();
        const int32_t index = m.handles.Alloc(kViewerPicture, kUpper);
        if (index != -1) {
          const SpriteRect screen = Whole(kScreenW, kScreenH);
          SetSpriteImage(kUpper, index, kViewerLayer, 0, 0, &screen);
          m.handles.Get(kViewerPicture)->kind = SPRITE_SURFACE;
        }
        m.scroll = m.picture_width > kScreenW || m.picture_height > kScreenH;
        m.scroll_x = m.scroll_y = 0;
        SetCursorKind(m.scroll ? 2 : 0);
      } else {
        LoadKG(id, kViewerTexture);
        LoadCG(kBackgroundBlack, kViewerLayer);
        const int32_t black = m.handles.Alloc(kViewerBlack, kUpper);
        if (black != -1) {
          const SpriteRect screen = Whole(kScreenW, kScreenH);
          SetSpriteImage(kUpper, black, kViewerLayer, 0, 0, &screen);
          m.handles.Get(kViewerBlack)->kind = SPRITE_SURFACE;
        }
        const CDD9Texture& texture = textures_[kViewerTexture];
        const int32_t index = m.handles.Alloc(kViewerPicture, kUpper);
        if (index != -1) {
          SetSpriteImage(kUpper, index, kViewerTexture, (kScreenW - texture.GetWidth()) / 2,
                         (kScreenH - texture.GetHeight()) / 2, nullptr);
        }
        m.scroll = false;
        SetCursorKind(0);
      }
      SetRenderSuspended(false);
      sub_state = kViewing;
      break;
    }
    case kViewing: {
      if (IsReleased(INPUT_MOUSE0) || IsReleased(INPUT_MESPG)) {
        ++m.shown;
        SetRenderSuspended(true);
        sub_state = kViewerNext;
        break;
      }
      if (IsReleased(INPUT_MOUSE1) || IsPressed(INPUT_CANCEL)) {
        sub_state = kViewerEnd;
        break;
      }
      if (!m.scroll) break;
      const plat::GfxPoint p = d3d_.ClientToGame(mouse_.GetCursorPoint().x, mouse_.GetCursorPoint().y);
      const auto step = [](int32_t at, int32_t size, int32_t limit, int32_t* offset) {
        if (at <= 99) {
          *offset -= at < 17 ? 8 : 2;
        } else if (at > size - 100) {
          *offset += at >= size - 16 ? 8 : 2;
        }
        *offset = std::clamp(*offset, 0, std::max(0, limit - size));
      };
      step(p.x, kScreenW, m.picture_width, &m.scroll_x);
      step(p.y, kScreenH, m.picture_height, &m.scroll_y);
      if (SpriteSlot* s = m.handles.Get(kViewerPicture)) {
        s->source = {m.scroll_x, m.scroll_y, m.scroll_x + kScreenW, m.scroll_y + kScreenH};
        s->source_end = s->source;
      }
      break;
    }
    case kViewerEnd:
      WaitRenderIdle();
      SetCursorKind(0);
      SetRenderSuspended(false);
      m.handles.Free(kViewerPicture);
      m.handles.Free(kViewerBlack);
      textures_[kViewerTexture].Release();
      button_manager_.Pop();
      script_state_.replay = false;
      sub_state = kGalleryRunning;
      break;
    case kGalleryLeave:
      WaitRenderIdle();
      SetRenderSuspended(true);
      button_manager_.Pop();
      m.handles.FreeAll();
      for (int32_t slot : {kGalleryChip, kGalleryThumbnails, kGalleryPreviews}) textures_[slot].Release();
      surfaces_[kViewerLayer].Release();
      sub_state = kGallerySetUp;
      if (m.nav.leave_target != 0) {
        SetStage(m.nav.leave_target);
      } else {
        PopStage();
      }
      break;
    default:
      break;
  }
}
