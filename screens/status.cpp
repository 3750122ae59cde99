// The status screen (stage 29): eleven character pages, each with its picture zooming in, ten
// item labels that follow the story and a grid of level marks read from the script flags.
#include <array>
#include <cstdint>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"
#include "screens/screen_kit.h"

namespace {

enum StatusSubState : int32_t { kSetUp = 0, kRunning = 100, kBuildPage = 200, kLeave = 900 };

constexpr int32_t kChipTexture = 8;
constexpr int32_t kPictureTexture = 14;
constexpr int32_t kBank = 0;
constexpr int32_t kBackId = 1;
constexpr int32_t kFirstPageId = 2;
constexpr int32_t kPageCount = 11;
constexpr int32_t kItemCount = 10;
constexpr int32_t kGridRows = 5;
constexpr int32_t kGridMarks = 5;
constexpr uint32_t kZoomFrames = 30;
// Flag 28 switches to the second set of sheets and backgrounds.
constexpr int32_t kSecondSetFlag = 28;
constexpr int32_t kFirstStatusFlag = 100;

enum Handle : int32_t { kPicture = 0, kTitle = 1, kFirstMark = 2, kFirstItem = 28, kHandleCount = 38 };

// By page: fields 0..9 are the base picture numbers of items 0..9; field 1 is also the page's sex
// (0 male, 1 female), which picks the background and adds the fifth row of the grid.
constexpr int32_t kPageRows[kPageCount][kItemCount] = {
    {0, 0, 0, 0, 0, 1, 1, 1, 1, 1},      {1, 1, 1, 1, 3, 3, 3, 3, 3, 3},    {2, 1, 2, 2, 1, 5, 6, 0, 0, 6},
    {3, 1, 3, 3, 0, 0, 0, 0, 0, 0},      {4, 1, 4, 4, 2, 0, 0, 0, 0, 0},    {5, 1, 5, 5, 0, 0, 0, 0, 8, 9},
    {6, 1, 6, 6, 0, 0, 0, 8, 9, 10},     {7, 1, 7, 7, 0, 0, 11, 9, 10, 11}, {10, 0, 10, 10, 1, 0, 2, 2, 2, 0},
    {8, 1, 8, 8, 3, 11, 12, 10, 11, 12}, {9, 1, 9, 9, 0, 0, 13, 0, 0, 13},
};
constexpr int32_t kSexField = 1;

struct Point {
  int32_t x, y;
};

// The character picture of each page: its sheet, its rectangle there and the top-left corner it
// settles at. Pages 0, 1 and 10 are the sheets' known places; the others fill the gaps of the
// same two rows of "stchip2.kg", and page 8, drawn from "stchip.kg", sits right of the labels.
struct PagePicture {
  int32_t texture;
  SpriteRect source;
  Point anchor;
};
constexpr PagePicture kPagePictures[kPageCount] = {
    {kPictureTexture, {693, 0, 819, 514}, {117, 86}},    {kPictureTexture, {0, 0, 242, 518}, {67, 82}},
    {kPictureTexture, {242, 0, 470, 516}, {71, 84}},     {kPictureTexture, {470, 0, 693, 512}, {74, 88}},
    {kPictureTexture, {819, 0, 1010, 510}, {90, 90}},    {kPictureTexture, {0, 514, 170, 1020}, {100, 84}},
    {kPictureTexture, {170, 514, 380, 1018}, {80, 86}},  {kPictureTexture, {380, 514, 619, 1020}, {66, 84}},
    {kChipTexture, {824, 108, 1024, 620}, {85, 84}},     {kPictureTexture, {764, 514, 990, 1016}, {72, 88}},
    {kPictureTexture, {619, 514, 764, 1022}, {105, 92}},
};
constexpr int32_t kTitleX[kPageCount] = {301, 347, 395, 449, 496, 535, 575, 615, 655, 695, 742};
constexpr int32_t kTitleY = 53;

// Item labels. Item 1 (the sex) has its two known chips; every other item has a run of cells of a
// 140 x 28 grid in "stchip.kg" under the title chips (x 0..699, y 108..947, filled column by column):
// items 0, 2 and 3 one per page picture number (0..10), item 4 its four story stages, and items
// 5..9 fourteen base labels (0..13) and the five level labels (14..18).
constexpr int32_t kLabelWidth = 140, kLabelHeight = 28, kLabelTop = 108, kLabelRows = 30;
constexpr int32_t kLevelLabelFirst = 14;
constexpr int32_t kLevelCount = 5;
struct ItemLabels {
  int32_t first_cell;  // -1: the item's own chips
  int32_t count;
};
constexpr ItemLabels kItemLabels[kItemCount] = {
    {0, 11}, {-1, 2}, {11, 11}, {22, 11}, {33, 4}, {37, 19}, {56, 19}, {75, 19}, {94, 19}, {113, 19},
};
static_assert(113 + 19 <= 5 * kLabelRows, "the label cells stay left of page 8's picture");
constexpr SpriteRect kSexLabels[2] = {{894, 54, 945, 88}, {843, 54, 894, 88}};

constexpr SpriteRect LabelCell(int32_t cell) {
  const int32_t x = cell / kLabelRows * kLabelWidth, y = kLabelTop + cell % kLabelRows * kLabelHeight;
  return {x, y, x + kLabelWidth, y + kLabelHeight};
}

// For pages 1..10, by level * 10 + item: the picture number of items 5..9 at that level (levels
// 1..5; the other entries are never read). Every page shows the same five level labels.
constexpr std::array<int32_t, (kLevelCount + 1) * 10> LevelTable() {
  std::array<int32_t, (kLevelCount + 1) * 10> t{};
  for (int32_t level = 1; level <= kLevelCount; ++level) {
    for (int32_t item = 5; item < kItemCount; ++item)
      t[static_cast<size_t>(level * 10 + item)] = kLevelLabelFirst + level - 1;
  }
  return t;
}
constexpr auto kLevelPictures = LevelTable();

constexpr int32_t kItemX = 500, kItemTop = 93, kItemStep = 30;
constexpr int32_t kGridX = 504, kGridTop = 396, kGridRowStep = 30, kGridMarkStep = 61;

constexpr SpriteRect MarkChip(int32_t k, bool lit) {
  const int32_t top = lit ? 80 : 54;
  return {638 + 41 * k, top, 679 + 41 * k, top + 26};
}

bool SecondSet(CMorvane& app) {
  return app.SPTGetFlagValue(kSecondSetFlag) != 0;
}

int32_t GetStatusFlag(CMorvane& app, int32_t page, int32_t n) {
  return app.SPTGetFlagValue(kFirstStatusFlag + page * 10 + n);
}

int32_t GetStatusItemPicture(CMorvane& app, int32_t page, int32_t item) {
  if (page < 0 || page >= kPageCount || item < 0 || item >= kItemCount) return 0;
  if (item >= 5 && page >= 1) {
    const int32_t level = GetStatusFlag(app, page, item - 5);
    // A level past the table has no label of its own: the base label stays.
    if (level > 0 && level <= kLevelCount) return kLevelPictures[static_cast<size_t>(level * 10 + item)];
  }
  return kPageRows[page][item];
}

// The label of `picture` for `item`; false when the item has no such label.
bool ItemLabel(int32_t item, int32_t picture, SpriteRect* out) {
  const ItemLabels& labels = kItemLabels[item];
  if (picture < 0 || picture >= labels.count) return false;
  *out = labels.first_cell < 0 ? kSexLabels[picture] : LabelCell(labels.first_cell + picture);
  return true;
}

void LoadStatusBackground(CMorvane& app, int32_t page) {
  static constexpr const char* kBackgrounds[2][2] = {{"status_m.bmp", "status_f.bmp"},
                                                     {"status2_m.bmp", "status2_f.bmp"}};
  const int32_t sex = kPageRows[page][kSexField] != 0 ? 1 : 0;
  app.LoadSurface(kBackgrounds[SecondSet(app) ? 1 : 0][sex], 0, nullptr);
}

class StatusScreen {
 public:
  static StatusScreen& Get() { return RunRecord<StatusScreen>(); }

  void Step(CMorvane& app) {
    int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_STATUS];
    switch (sub_state) {
      case kSetUp:
        sub_state = SetUp(app);
        break;
      case kBuildPage:
        app.WaitRenderIdle();
        LoadStatusBackground(app, page_);
        handles_.FreeAll();
        BuildPage(app);
        app.SetRenderSuspended(false);
        app.Ui().button_manager.SetEnable(true);
        sub_state = kRunning;
        break;
      case kRunning:
        sub_state = Running(app);
        break;
      case kLeave:
        // Drawing stays suspended: the script stage resumes it.
        screen_kit::LeaveScreen(app, handles_, {kChipTexture, kPictureTexture}, sub_state);
        app.Ui().button_manager.SetEnable(false);
        if (app.Stages().stage_record.background != -1) app.LoadCG(app.Stages().stage_record.background, 0);
        break;
      default:
        break;
    }
  }

 private:
  int32_t SetUp(CMorvane& app) {
    app.WaitRenderIdle();
    page_ = 0;
    handles_.Reset(kBank);
    const bool second = SecondSet(app);
    app.LoadTexture(second ? "stchip3.kg" : "stchip.kg", kChipTexture, nullptr);
    app.LoadTexture(second ? "stchip4.kg" : "stchip2.kg", kPictureTexture, nullptr);
    app.PushStatusContext(page_);
    app.SetRenderSuspended(true);
    return kBuildPage;
  }

  int32_t Running(CMorvane& app) {
    int32_t clicked = app.UpdateButtons();
    if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL)) clicked = kBackId;
    if (clicked == kBackId) return kLeave;
    if (clicked < kFirstPageId || clicked >= kFirstPageId + kPageCount) return kRunning;
    app.Ui().button_manager.Pop();
    page_ = clicked - kFirstPageId;
    app.PushStatusContext(page_);
    return kBuildPage;
  }

  void Place(CMorvane& app, int32_t handle, int32_t texture, const SpriteRect& source, Point at) {
    app.SetSpriteImage(kBank, handles_.Alloc(handle, kBank), texture, at.x, at.y, &source);
  }

  void BuildPage(CMorvane& app) {
    const SpriteRect title = {58 * page_, 81, 58 * page_ + 58, 108};
    Place(app, kTitle, kChipTexture, title, {kTitleX[page_], kTitleY});
    ShowPicture(app);
    for (int32_t i = 0; i < kItemCount; ++i) {
      SpriteRect label;
      if (ItemLabel(i, GetStatusItemPicture(app, page_, i), &label)) {
        Place(app, kFirstItem + i, kChipTexture, label, {kItemX, kItemTop + kItemStep * i});
      }
    }
    const int32_t rows = kPageRows[page_][kSexField] != 0 ? kGridRows : kGridRows - 1;
    for (int32_t j = 0; j < rows; ++j) {
      const int32_t v = GetStatusFlag(app, page_, j + 5);
      for (int32_t k = 0; k < kGridMarks; ++k) {
        Place(app, kFirstMark + j * kGridMarks + k, kChipTexture, MarkChip(k, k + 1 == v),
              {kGridX + kGridMarkStep * k, kGridTop + kGridRowStep * j});
      }
    }
  }

  // The picture zooms in from four times its size about its centre while it fades in.
  void ShowPicture(CMorvane& app) {
    const PagePicture& p = kPagePictures[page_];
    const int32_t w = p.source.right - p.source.left, h = p.source.bottom - p.source.top;
    Place(app, kPicture, p.texture, p.source, {p.anchor.x + w / 2, p.anchor.y + h / 2});
    SpriteSlot* picture = handles_.Get(kPicture);
    if (picture == nullptr) return;
    const uint32_t now = app.GetFrameCount();
    picture->pivot_x = picture->pivot_x_end = w / 2;
    picture->pivot_y = picture->pivot_y_end = h / 2;
    SetSpriteFade(picture, now, now + kZoomFrames, 0, 255);
    picture->motion_flags |= kMotionWidth | kMotionHeight;
    picture->width = 4 * w;
    picture->width_end = w;
    picture->height = 4 * h;
    picture->height_end = h;
  }

  int32_t page_ = 0;
  SpriteHandleTable handles_{&GetMorvane()->Scene().sprite_banks, kHandleCount};
};

}  // namespace

void CMorvane::StageStatus() {
  StatusScreen::Get().Step(*this);
}
