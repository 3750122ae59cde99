// The galleries' shared page frame and category picture.
#include "screens/gallery_page.h"

#include "engine/app/morvane.h"
#include "engine/ui/button_tables.h"

namespace {

constexpr int32_t kUpper = 1;
constexpr SpriteRect kNone = {0, 0, 0, 0};
// Every motion started by Animate and every wait on view.animation_end lasts this many frames.
constexpr uint32_t kAnimationFrames = 10;
// The shadow is the category picture again, tinted fully to grey 108 at alpha 127, and set 20
// pixels right of the picture once it has slid out.
constexpr int32_t kShadowShift = 20;
constexpr int32_t kShadowAlpha = 127;
constexpr int32_t kShadowGrey = 108;
// The lit tab lies this far below the tab's normal picture.
constexpr int32_t kLitTabDrop = 87;

// Columns of the hundreds, tens and ones digit of the percentage.
constexpr int32_t kPercentX[3] = {484, 531, 578};
constexpr int32_t kPercentY = 41;
constexpr int32_t kTitleX = 4, kTitleY = 0;
constexpr int32_t kPageDigitX = 159, kPageCountX = 212, kPageDigitY = 558;
constexpr int32_t kPageBarX = 401, kPageBarY = 472;

struct CategoryPicture {
  int32_t texture, x, y;
  SpriteRect source;
};
constexpr CategoryPicture kCategoryPictures[7] = {
    {kGalleryChip, 400, 94, {0, 361, 400, 810}},     {kGalleryChip, 446, 120, {400, 297, 687, 720}},
    {kGalleryChip2, 388, 94, {408, 449, 820, 898}},  {kGalleryChip2, 478, 101, {675, 0, 892, 442}},
    {kGalleryChip, 467, 116, {687, 297, 932, 724}},  {kGalleryChip2, 476, 115, {0, 449, 211, 877}},
    {kGalleryChip2, 493, 112, {211, 449, 408, 880}},
};

// The category captions on the page bar. Their pictures are strips of the second sheet's free upper
// left area, one 34-pixel row per category, reaching to the page bar's right end (771): the third
// category's caption starts further left and is wider.
struct Caption {
  int32_t x, y;
  SpriteRect source;
};
constexpr Caption kCategoryCaptions[7] = {
    {525, 481, {0, 0, 246, 34}},    {525, 481, {0, 34, 246, 68}},   {473, 481, {0, 68, 298, 102}},
    {525, 481, {0, 102, 246, 136}}, {525, 481, {0, 136, 246, 170}}, {525, 481, {0, 170, 246, 204}},
    {525, 481, {0, 204, 246, 238}},
};

// Digit d is a 44-pixel-wide cell at x 44 * d: for example, 7 gives {308, 116, 352, 158}.
SpriteRect PercentDigit(int32_t d) {
  return {44 * d, 116, 44 * d + 44, 158};
}
// Page digits 1..9.
SpriteRect PageDigit(int32_t n) {
  // Outside 1..9 the rect is empty, which ShowGallerySprite turns into a sprite with no texture. A
  // page count of 10 or more therefore shows a blank.
  if (n < 1 || n > 9) return kNone;
  return {440 + 29 * (n - 1), 116, 469 + 29 * (n - 1), 146};
}

// Guards both the page frame and the picture, whose tables hold seven entries each.
bool ValidCategory(int32_t category) {
  return category >= 0 && category < 7;
}

// The sprite moves between its values over the next ten frames.
void Animate(SpriteSlot* s, uint32_t now, uint32_t flags) {
  if (s == nullptr) return;
  s->motion_flags = flags;
  s->motion_start = now;
  s->motion_end = now + kAnimationFrames;
}

}  // namespace

// Allocates the handle in the bank if it has no slot yet; when Alloc returns -1 nothing is shown.
// An empty source still keeps the slot, with its texture set to -1, so the handle keeps its place
// in the drawing order.
void ShowGallerySprite(CMorvane& app, SpriteHandleTable& handles, int32_t handle, int32_t bank, int32_t texture,
                       int32_t x, int32_t y, const SpriteRect& source) {
  const int32_t index = handles.Alloc(handle, bank);
  if (index == -1) return;
  app.SetSpriteImage(bank, index, texture, x, y, &source);
  if (source == kNone) {
    if (SpriteSlot* s = handles.Get(handle)) s->texture = -1;
  }
}

void ShowGalleryPercent(CMorvane& app, GalleryView& view, int32_t percent) {
  // Leading zeros are blanked. 5 gives {0, 0, 5} and shows only the 5; 40 gives {0, 4, 0} and
  // hides only the first digit; 100 shows all three.
  const int32_t digits[3] = {percent / 100 % 10, percent / 10 % 10, percent % 10};
  for (int32_t i = 0; i < 3; ++i) {
    const bool blank = (i == 0 && digits[0] == 0) || (i == 1 && digits[0] == 0 && digits[1] == 0);
    ShowGallerySprite(app, *view.handles, view.h.percent + i, kUpper, kGalleryChip, kPercentX[i], kPercentY,
                      blank ? kNone : PercentDigit(digits[i]));
  }
}

void ShowGalleryTitle(CMorvane& app, GalleryView& view, const SpriteRect& source) {
  ShowGallerySprite(app, *view.handles, view.h.title, kUpper, kGalleryChip, kTitleX, kTitleY, source);
}

// The tab, page digits, picture, page bar and caption of one page. The page is 0-based and shown
// 1-based, so page 0 shows the digit 1.
void ShowGalleryPageFrame(CMorvane& app, GalleryView& view, int32_t category, int32_t page, int32_t page_count,
                          bool new_category) {
  if (!ValidCategory(category)) return;
  // The lit tab sits at the tab button's hit position and shows its first picture 87 pixels lower
  // in the sheet.
  const ButtonDef& tab = button_tables::kCGModeButtons[button_tables::kFirstTabEntry + category];
  SpriteRect lit = tab.source[0];
  lit.top += kLitTabDrop;
  lit.bottom += kLitTabDrop;
  SpriteHandleTable& h = *view.handles;
  ShowGallerySprite(app, h, view.h.lit_tab, kUpper, kGalleryChip, tab.hit.left, tab.hit.top, lit);
  ShowGallerySprite(app, h, view.h.page_digit, kUpper, kGalleryChip, kPageDigitX, kPageDigitY, PageDigit(page + 1));
  ShowGallerySprite(app, h, view.h.page_count_digit, kUpper, kGalleryChip, kPageCountX, kPageDigitY,
                    PageDigit(page_count));
  // A bank draws its sprites in slot order and a handle keeps its slot from the page's first
  // build: the picture takes its slots before the page bar and the caption, which then lie over
  // its lower part.
  ShowCategoryPicture(app, view, category, new_category);
  ShowGallerySprite(app, h, view.h.page_bar, kUpper, kGalleryChip, kPageBarX, kPageBarY, kGalleryPageBar);
  const Caption& c = kCategoryCaptions[category];
  ShowGallerySprite(app, h, view.h.caption, kUpper, kGalleryChip2, c.x, c.y, c.source);
}

void ShowCategoryPicture(CMorvane& app, GalleryView& view, int32_t category, bool animate) {
  if (!ValidCategory(category)) return;
  const CategoryPicture& p = kCategoryPictures[category];
  SpriteHandleTable& h = *view.handles;
  // The shadow is allocated before the picture so its slot comes first and it is drawn below the
  // picture.
  ShowGallerySprite(app, h, view.h.shadow, kUpper, p.texture, p.x, p.y, p.source);
  ShowGallerySprite(app, h, view.h.picture, kUpper, p.texture, p.x, p.y, p.source);
  const uint32_t now = app.GetFrameCount();
  if (SpriteSlot* s = h.Get(view.h.shadow)) {
    s->tint_amount = s->tint_amount_end = 255;
    s->tint_red = s->tint_red_end = s->tint_green = s->tint_green_end = s->tint_blue = s->tint_blue_end = kShadowGrey;
    s->alpha_end = kShadowAlpha;
    if (animate) {
      s->alpha = 0;
      Animate(s, now, kMotionAlpha);
    } else {
      s->alpha = kShadowAlpha;
      s->x = s->x_end = p.x + kShadowShift;
    }
  }
  if (SpriteSlot* s = h.Get(view.h.picture)) {
    s->tint_red = s->tint_red_end = s->tint_green = s->tint_green_end = s->tint_blue = s->tint_blue_end = 255;
    s->tint_amount = animate ? 255 : 0;
    s->tint_amount_end = 0;
    s->alpha = animate ? 0 : 255;
    s->alpha_end = 255;
    if (animate) Animate(s, now, kMotionAlpha | kMotionTint);
  }
  // Set even without animation: kGalleryCategoryIn then simply waits ten frames before the shadow
  // slides.
  view.animation_end = now + kAnimationFrames;
}

// Each state waits for view.animation_end before moving on. On entry the order is fade in, shadow
// slides 20 right, running. On leaving for another category it is shadow slides back, both fade
// out, then build page. Leaving within the same category goes straight to kGalleryBuildPage.
int32_t StepCategoryAnimation(CMorvane& app, GalleryView& view, int32_t sub_state, bool new_category) {
  const uint32_t now = app.GetFrameCount();
  SpriteSlot* shadow = view.handles->Get(view.h.shadow);
  SpriteSlot* picture = view.handles->Get(view.h.picture);
  const bool done = now >= view.animation_end;
  switch (sub_state) {
    case kGalleryCategoryIn:
      if (!done) return sub_state;
      if (shadow != nullptr) {
        shadow->alpha = kShadowAlpha;
        // Relative to the current x: from p.x the shadow ends at p.x + 20.
        shadow->x_end = shadow->x + kShadowShift;
        Animate(shadow, now, kMotionX);
      }
      view.animation_end = now + kAnimationFrames;
      return kGalleryShadowOut;
    case kGalleryShadowOut:
      if (!done) return sub_state;
      // The shadow is pinned at its end position once the motion's frames are over.
      if (shadow != nullptr) shadow->x = shadow->x_end;
      return kGalleryRunning;
    case kGalleryPageLeave:
      if (!new_category) return kGalleryBuildPage;
      if (shadow != nullptr) {
        shadow->motion_flags = 0;
        shadow->alpha = kShadowAlpha;
        // Going back from p.x + 20 to p.x, under the picture again.
        shadow->x_end = shadow->x - kShadowShift;
        Animate(shadow, now, kMotionX);
      }
      view.animation_end = now + kAnimationFrames;
      return kGalleryShadowBack;
    case kGalleryShadowBack:
      if (!done) return sub_state;
      if (shadow != nullptr) {
        shadow->x = shadow->x_end;
        shadow->alpha = kShadowAlpha;
        shadow->alpha_end = 0;
        Animate(shadow, now, kMotionAlpha);
      }
      if (picture != nullptr) {
        // The picture fades out while its tint climbs to full, the reverse of its entry.
        picture->alpha = 255;
        picture->alpha_end = 0;
        picture->tint_amount = 0;
        picture->tint_amount_end = 255;
        Animate(picture, now, kMotionAlpha | kMotionTint);
      }
      view.animation_end = now + kAnimationFrames;
      return kGalleryCategoryOut;
    case kGalleryCategoryOut:
      return done ? kGalleryBuildPage : sub_state;
    default:
      return sub_state;
  }
}

// Places 1..8 fill a grid three cells wide of 316 by 236 pixels. Place 5 is i = 4, column 1 and
// row 1, which gives {316, 236, 632, 472}.
SpriteRect GalleryPreviewSource(int32_t place) {
  if (place < 1 || place > 8) return kNone;
  const int32_t i = place - 1;
  return {i % 3 * 316, i / 3 * 236, i % 3 * 316 + 316, i / 3 * 236 + 236};
}

// The bar is 68 * seen / count pixels wide: 3 of 10 seen gives {440, 146, 460, 152}. Zero seen of
// a zero count returns the full bar before the division is reached.
SpriteRect GalleryProgressBar(int32_t seen, int32_t count) {
  if (seen >= count) return kGalleryFullBar;
  return {440, 146, 440 + 68 * seen / count, 152};
}

namespace {
constexpr int32_t kOtherGalleryId = 9, kMusicId = 10, kBackId = 11, kPreviousId = 12, kNextId = 13;
}  // namespace

int32_t ReadGalleryInput(CMorvane& app, std::span<const screen_kit::ScreenPoint> points,
                         screen_kit::KeyboardCursor* cursor) {
  // Later checks override earlier ones. Left and right win over a click, and the message-hide key
  // wins over a right click or cancel.
  int32_t id = app.UpdateButtons();
  if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL)) id = kBackId;
  if (app.IsPressed(INPUT_MESHIDE)) id = kOtherGalleryId;
  cursor->Update(app, points);
  if (app.IsPressed(INPUT_LEFT)) id = kPreviousId;
  if (app.IsPressed(INPUT_RIGHT)) id = kNextId;
  return id;
}

// Maps the hovered button to a place 1..places, then offsets it by the page. With first_id 3, 8
// places, page 1 and hover id 5, h is 3 and the mark is 11; a hover off the places gives 0.
int32_t GalleryHoverMark(CMorvane& app, int32_t first_id, int32_t places, int32_t page) {
  const int32_t h = app.Ui().button_manager.GetHoverId() - (first_id - 1);
  return h >= 1 && h <= places ? h + places * page : 0;
}

// Returns the next sub state, or -1 for ids it does not handle so the caller can try the place
// buttons. Choosing the current category changes nothing. Previous from the first page of a
// category goes to the last page of the one before; next from the last page goes to the first page
// of the one after. At either end the screen stays running.
int32_t RunGalleryId(GalleryNavigation& nav, const GalleryKind& kind, int32_t id) {
  if (id >= 1 && id <= kind.categories) {
    if (id - 1 == nav.category) return kGalleryRunning;
    nav.category = id - 1;
    nav.page = 0;
    nav.new_category = true;
    return kGalleryPageLeave;
  }
  if (id == kOtherGalleryId || id == kMusicId || id == kBackId) {
    // Back leaves with target 0, the music button with the song stage, and the other-gallery
    // button with the kind's own stage.
    nav.leave_target = id == kOtherGalleryId ? kind.other_gallery_stage : id == kMusicId ? GAMESTAGE_SONG : 0;
    return kGalleryLeave;
  }
  if (id == kPreviousId) {
    if (nav.page > 0) {
      --nav.page;
      nav.new_category = false;
    } else if (nav.category > 0) {
      --nav.category;
      // The page count of the earlier category comes from the kind, because nav.page_count
      // describes the current one.
      nav.page = kind.pages_of(nav.category) - 1;
      nav.new_category = true;
    } else {
      return kGalleryRunning;
    }
    return kGalleryPageLeave;
  }
  if (id == kNextId) {
    if (nav.page < nav.page_count - 1) {
      ++nav.page;
      nav.new_category = false;
    } else if (nav.category < kind.categories - 1) {
      ++nav.category;
      nav.page = 0;
      nav.new_category = true;
    } else {
      return kGalleryRunning;
    }
    return kGalleryPageLeave;
  }
  return -1;
}

namespace {
constexpr int32_t kCompletionFlag = 15, kExtrasFlag = 17, kMusicFlag = 18;
constexpr int32_t kAllComplete = 3;
}  // namespace

// Bits are ORed into flag 15, so marking the same bit twice changes nothing. When the value
// reaches kAllComplete, for example bit 1 and then bit 2, flags 17 and 18 are set to 1.
void MarkGalleryComplete(CMorvane& app, int32_t bit) {
  const int32_t flag = app.SPTGetFlagValue(kCompletionFlag) | bit;
  app.SPTSetFlagValue(kCompletionFlag, flag);
  if (flag == kAllComplete) {
    app.SPTSetFlagValue(kExtrasFlag, 1);
    app.SPTSetFlagValue(kMusicFlag, 1);
  }
}

void LoadGallerySheets(CMorvane& app) {
  app.LoadSurface(kGalleryBase, 0, nullptr);
  app.LoadTexture(kGalleryChipFile, kGalleryChip, nullptr);
  app.LoadTexture(kGalleryChip2File, kGalleryChip2, nullptr);
}

// The six frame handles follow each other from kGalleryFrameHandles, while the percent, picture
// and shadow handles are chosen by each gallery.
GalleryScreen::GalleryScreen(const Layout& layout, int32_t handle_count, int32_t percent, int32_t picture,
                             int32_t shadow)
    : handles_(&GetMorvane()->Scene().sprite_banks, handle_count),
      view_{&handles_,
            {kGalleryFrameHandles, kGalleryFrameHandles + 1, kGalleryFrameHandles + 2, kGalleryFrameHandles + 3,
             kGalleryFrameHandles + 4, kGalleryFrameHandles + 5, percent, picture, shadow}},
      layout_(layout) {}

void GalleryScreen::Step(CMorvane& app, int32_t stage) {
  int32_t& sub_state = app.Stages().stage_record.sub_states[stage];
  switch (sub_state) {
    case kGallerySetUp:
      sub_state = SetUp(app);
      break;
    case kGalleryBuildPage:
      sub_state = BuildPage(app);
      break;
    case kGalleryCategoryIn:
    case kGalleryShadowOut:
    case kGalleryPageLeave:
    case kGalleryShadowBack:
    case kGalleryCategoryOut:
      sub_state = StepCategoryAnimation(app, view_, sub_state, nav_.new_category);
      break;
    case kGalleryRunning:
      sub_state = Running(app);
      break;
    case kGalleryLeave:
      Leave(app, sub_state);
      break;
    default:
      // Sub states that are not shared belong to the particular gallery and go to its StepOwn.
      sub_state = StepOwn(app, sub_state);
      break;
  }
}

// Clears navigation, hover mark, handles and keyboard cursor, so the next SetUp builds the first
// category's first page from nothing.
void GalleryScreen::Restart() {
  nav_ = GalleryNavigation{};
  hover_ = 0;
  handles_.Reset();
  cursor_.Reset();
}

int32_t GalleryScreen::Running(CMorvane& app) {
  const int32_t id = ReadGalleryInput(app, layout_.cursor_points, &cursor_);
  const int32_t mark = GalleryHoverMark(app, layout_.first_place_id, layout_.places, nav_.page);
  // The hover picture is redrawn only when the mark changes, not on every frame.
  if (mark != hover_) {
    hover_ = mark;
    ShowHover(app);
  }
  if (const int32_t next = RunGalleryId(nav_, *layout_.kind, id); next != -1) return next;
  if (id >= layout_.first_place_id && id < layout_.first_place_id + layout_.places) {
    // Places are passed 0-based, relative to the first place button.
    return ChoosePlace(app, id - layout_.first_place_id);
  }
  return kGalleryRunning;
}
