// What the CG gallery and the recollection share: the completion digits, the page's frame (lit
// tab, page digits, page bar, category caption) and the category picture with its animations.
#pragma once

#include <cstdint>
#include <span>

#include "engine/render/sprite_handles.h"
#include "engine/render/sprite_slot.h"
#include "screens/screen_kit.h"

class CMorvane;

// Texture slots of the gallery sheets.
inline constexpr int32_t kGalleryChip = 8;    // "cgchip.kg"
inline constexpr int32_t kGalleryChip2 = 13;  // "cgchip2.kg"
inline constexpr int32_t kGalleryThumbnails = 12;
inline constexpr int32_t kGalleryPreviews = 15;
inline constexpr char kGalleryBase[] = "cgbase.bmp";
inline constexpr char kGalleryChipFile[] = "cgchip.kg";
inline constexpr char kGalleryChip2File[] = "cgchip2.kg";

// Shared sub-states of the two galleries.
enum GallerySubState : int32_t {
  kGallerySetUp = 0,
  kGalleryBuildPage = 50,
  kGalleryCategoryIn = 60,
  kGalleryShadowOut = 65,
  kGalleryPageLeave = 80,
  kGalleryShadowBack = 85,
  kGalleryCategoryOut = 87,
  kGalleryRunning = 100,
  kGalleryLeave = 900,
};

inline constexpr SpriteRect kGalleryThumbnailFrame = {618, 228, 698, 297};
inline constexpr SpriteRect kGalleryFullBar = {440, 152, 508, 158};
inline constexpr SpriteRect kGalleryPageBar = {0, 158, 370, 212};
inline constexpr int32_t kGalleryPreviewX = 42, kGalleryPreviewY = 174;

// The handles a gallery keeps its page frame in.
struct GalleryHandles {
  int32_t lit_tab, page_digit, page_count_digit, page_bar, caption, title, percent, picture, shadow;
};

// Both galleries keep their page frame in handles 16..21, in the order of GalleryHandles.
inline constexpr int32_t kGalleryFrameHandles = 16;

// A gallery's page view: its sprite handles and the category picture's running animation.
struct GalleryView {
  SpriteHandleTable* handles;
  GalleryHandles h;
  uint32_t animation_end = 0;
};

// The percent as three digits, leading zeros blank.
void ShowGalleryPercent(CMorvane& app, GalleryView& view, int32_t percent);
void ShowGalleryTitle(CMorvane& app, GalleryView& view, const SpriteRect& source);
// The lit tab of `category`, the page digits, the category picture (fading in for a new category),
// and over it the page bar and the category caption.
void ShowGalleryPageFrame(CMorvane& app, GalleryView& view, int32_t category, int32_t page, int32_t page_count,
                          bool new_category);
// The category picture and its shadow: fading in for a new category, else at rest.
void ShowCategoryPicture(CMorvane& app, GalleryView& view, int32_t category, bool animate);
// One frame of the category animations (sub-states 60..87): the next sub-state.
int32_t StepCategoryAnimation(CMorvane& app, GalleryView& view, int32_t sub_state, bool new_category);
// The preview source of place 1..8 of a preview sheet (0: none).
SpriteRect GalleryPreviewSource(int32_t place);
// A place's progress bar: full, or `seen` of `count`.
SpriteRect GalleryProgressBar(int32_t seen, int32_t count);
// Shows `source` of `texture` at (x, y) on the handle in `bank`; an empty source shows nothing.
void ShowGallerySprite(CMorvane& app, SpriteHandleTable& handles, int32_t handle, int32_t bank, int32_t texture,
                       int32_t x, int32_t y, const SpriteRect& source);

// Category and page of a gallery, and where leaving it goes (0 back).
struct GalleryNavigation {
  int32_t category = 0, page = 0, page_count = 1;
  bool new_category = true;
  int32_t leave_target = 0;
};

// What differs between the two galleries' navigation.
struct GalleryKind {
  int32_t categories;
  int32_t other_gallery_stage;  // where button 9 leads
  int32_t (*pages_of)(int32_t category);
};

// This frame's id: the clicked button, or back (11) on the right button or cancel, the other gallery
// (9) on the hide key, previous and next page (12, 13) on left and right; up and down walk the cursor.
int32_t ReadGalleryInput(CMorvane& app, std::span<const screen_kit::ScreenPoint> points,
                         screen_kit::KeyboardCursor* cursor);
// The hover mark of a page of `places` places whose first place's button is `first_id`: place + 1 +
// places * page for a hovered place, else 0.
int32_t GalleryHoverMark(CMorvane& app, int32_t first_id, int32_t places, int32_t page);
// A tab, leave or page id: the next sub-state (the running one when nothing changes); -1 for any
// other id.
int32_t RunGalleryId(GalleryNavigation& nav, const GalleryKind& kind, int32_t id);

// Flag 15 gathers the galleries' completion bits (1 the CG gallery, 2 the recollection); with both
// set, the extras (flag 17) and the music mode's extra picture (flag 18) are unlocked.
void MarkGalleryComplete(CMorvane& app, int32_t bit);

// The three sheets both galleries draw on: the base picture and the two chip sheets.
void LoadGallerySheets(CMorvane& app);

// A gallery screen: runs the sub-states the two galleries share (the category animations and the
// running one) and leaves the rest to the gallery.
class GalleryScreen {
 public:
  GalleryScreen(const GalleryScreen&) = delete;
  GalleryScreen& operator=(const GalleryScreen&) = delete;

  // One frame of the gallery on `stage`.
  void Step(CMorvane& app, int32_t stage);

 protected:
  // What the running sub-state reads: the navigation's kind, the keyboard cursor's points and the
  // places of a page, whose buttons are `first_place_id` on.
  struct Layout {
    const GalleryKind* kind;
    std::span<const screen_kit::ScreenPoint> cursor_points;
    int32_t first_place_id;
    int32_t places;
  };
  // The page frame's lit tab, digits, bar, caption and title take kGalleryFrameHandles; the percent
  // digits (three handles from `percent`), the category picture and its shadow differ.
  GalleryScreen(const Layout& layout, int32_t handle_count, int32_t percent, int32_t picture, int32_t shadow);
  virtual ~GalleryScreen() = default;

  // Each but Leave returns the next sub-state.
  virtual int32_t SetUp(CMorvane& app) = 0;
  virtual int32_t BuildPage(CMorvane& app) = 0;
  // Place 0.. of the page was clicked.
  virtual int32_t ChoosePlace(CMorvane& app, int32_t place) = 0;
  // Frees what the gallery holds and leaves for the navigation's target; the sub-state goes back
  // to the set-up.
  virtual void Leave(CMorvane& app, int32_t& sub_state) = 0;
  // A sub-state of the gallery's own.
  virtual int32_t StepOwn(CMorvane& app, int32_t sub_state) = 0;
  // The hover mark changed.
  virtual void ShowHover(CMorvane& app) = 0;

  // First page of the first category, nothing hovered, the cursor on no point, every handle empty
  // (without freeing).
  void Restart();

  GalleryNavigation nav_;
  int32_t hover_ = 0;
  SpriteHandleTable handles_;
  GalleryView view_;

 private:
  int32_t Running(CMorvane& app);

  Layout layout_;
  screen_kit::KeyboardCursor cursor_;
};
