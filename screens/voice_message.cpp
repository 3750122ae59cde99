// The voice message screen (stage 7): ten character buttons; pointing at one slides that
// character's picture in and fades its caption in, clicking it plays the character's message.
#include <cstdint>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"
#include "screens/screen_kit.h"

namespace {

// Step keeps this value in the stage record's slot for this stage: kSetUp runs once, kRunning
// repeats until the back button, and kLeave hands the sprites and the three textures to the shared
// leave routine.
enum VoiceMessageSubState : int32_t { kSetUp = 0, kRunning = 100, kLeave = 900 };

constexpr char kBasePicture[] = "VMBase.bmp";
constexpr char kChipPicture[] = "VMChip.kg";
constexpr char kPicturesA[] = "VMChip2.kg";
constexpr char kPicturesB[] = "VMChip3.kg";
// Captions are drawn from kChipTexture; each item's picture comes from kTextureA or kTextureB, as
// its texture field says.
constexpr int32_t kChipTexture = 8;
constexpr int32_t kTextureA = 13;
constexpr int32_t kTextureB = 14;
// Items use button ids 1..10, so the back button's id 14 never matches an item.
constexpr int32_t kBackId = 14;
// Every item plays this same message number; only the character differs.
constexpr int32_t kVoiceNumber = 9100;
constexpr uint32_t kChangeFrames = 30;
// Pixels of horizontal travel: for item 0 at x 400, the incoming picture moves from 600 to 400 and
// an outgoing one from 400 to 200.
constexpr int32_t kSlide = 200;
constexpr int32_t kCaptionX = 401, kCaptionY = 472;

// The two previous handles hold sprites only for a change; the next change frees them with the
// current pair.
enum Handle : int32_t { kCaption = 0, kPreviousCaption = 1, kPicture = 2, kPreviousPicture = 3, kHandleCount = 4 };
// Captions go in bank 1, pictures in bank 0.
constexpr int32_t kUpperBank = 1, kLowerBank = 0;

// x and y are where the picture rests; picture is its rectangle on the item's texture, caption its
// rectangle on the chip texture.
struct VoiceMessageItem {
  int32_t character;
  int32_t texture;
  int32_t x, y;
  SpriteRect picture;
  SpriteRect caption;
};
// By item; the item's button id is the item + 1.
constexpr VoiceMessageItem kItems[] = {
    {2, kTextureA, 400, 94, {0, 0, 400, 449}, {0, 675, 370, 729}},
    {4, kTextureA, 446, 120, {0, 449, 287, 872}, {0, 729, 370, 783}},
    {6, kTextureA, 388, 94, {400, 0, 812, 449}, {0, 783, 370, 837}},
    {7, kTextureA, 472, 94, {287, 449, 526, 898}, {0, 837, 370, 891}},
    {5, kTextureA, 478, 101, {526, 449, 743, 891}, {0, 891, 370, 945}},
    {13, kTextureA, 476, 115, {812, 0, 1022, 428}, {0, 945, 370, 999}},
    {8, kTextureB, 466, 115, {0, 0, 245, 428}, {370, 675, 740, 729}},
    {11, kTextureB, 403, 109, {245, 0, 618, 434}, {370, 729, 740, 783}},
    {9, kTextureA, 484, 107, {743, 449, 1013, 885}, {370, 783, 740, 837}},
    {10, kTextureB, 439, 106, {618, 0, 923, 437}, {370, 837, 740, 891}},
};
// Taken from the table, so a new row widens the range of hover and click ids that Running accepts.
constexpr int32_t kItemCount = static_cast<int32_t>(sizeof kItems / sizeof kItems[0]);

// The picture slides `from_dx` .. `to_dx` off its place while its alpha goes `from` .. `to`.
void Slide(SpriteSlot* s, int32_t x, int32_t from_dx, int32_t to_dx, int32_t from, int32_t to, uint32_t now) {
  // PlacePicture returns null when the sprite cannot be set, and the slide is then skipped.
  if (s == nullptr) return;
  SetSpriteFade(s, now, now + kChangeFrames, from, to);
  s->motion_flags |= kMotionX;
  s->x = x + from_dx;
  s->x_end = x + to_dx;
}

class VoiceMessageScreen {
 public:
  static VoiceMessageScreen& Get() { return RunRecord<VoiceMessageScreen>(); }

  void Step(CMorvane& app) {
    int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_VOICEMESSAGE];
    switch (sub_state) {
      case kSetUp:
        sub_state = SetUp(app);
        break;
      case kRunning:
        sub_state = Running(app);
        break;
      case kLeave:
        screen_kit::LeaveScreen(app, handles_, {kChipTexture, kTextureA, kTextureB}, sub_state);
        break;
      default:
        break;
    }
  }

 private:
  int32_t SetUp(CMorvane& app) {
    app.WaitRenderIdle();
    handles_.Reset();
    app.LoadSurface(kBasePicture, 0, nullptr);
    app.LoadTexture(kChipPicture, kChipTexture, nullptr);
    app.LoadTexture(kPicturesA, kTextureA, nullptr);
    app.LoadTexture(kPicturesB, kTextureB, nullptr);
    app.ChangeBGM(-1);
    app.PushVoiceMessageContext();
    app.Ui().button_manager.SetEnable(true);
    // previous_ of -1 means no outgoing character; item 0 is shown standing still, with no
    // animation.
    current_ = 0;
    previous_ = -1;
    ShowVoiceMessageItem(app);
    app.SetRenderSuspended(false);
    return kRunning;
  }

  // The current character's picture and caption, standing still.
  void ShowVoiceMessageItem(CMorvane& app) {
    PlacePicture(app, kPicture, current_);
    PlaceCaption(app, kCaption, current_);
  }

  // Pointing at a character shows it; clicking plays its message.
  int32_t Running(CMorvane& app) {
    int32_t clicked = app.UpdateButtons();
    const int32_t hovered = app.Ui().button_manager.GetHoverId();
    // Only a hover on an item other than the current one starts a change; the back button, no
    // hover or the same item leave the page as it is.
    if (hovered >= 1 && hovered <= kItemCount && hovered - 1 != current_) {
      previous_ = current_;
      current_ = hovered - 1;
      AnimateVoiceMessageChange(app);
    }
    // A mouse-1 release or a cancel press replaces what UpdateButtons returned with the back id,
    // so that frame leaves.
    if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL)) clicked = kBackId;
    // Ids are 1-based: button 3 plays the message of kItems[2], character 6.
    if (clicked >= 1 && clicked <= kItemCount) app.PlayVoice(kItems[clicked - 1].character, kVoiceNumber);
    return clicked == kBackId ? kLeave : kRunning;
  }

  SpriteSlot* PlacePicture(CMorvane& app, int32_t handle, int32_t item) {
    const VoiceMessageItem& it = kItems[item];
    const int32_t index = handles_.Alloc(handle, kLowerBank);
    // A negative result from SetSpriteImage makes this return null, which Slide checks for.
    if (app.SetSpriteImage(kLowerBank, index, it.texture, it.x, it.y, &it.picture) < 0) return nullptr;
    return handles_.Get(handle);
  }

  SpriteSlot* PlaceCaption(CMorvane& app, int32_t handle, int32_t item) {
    const int32_t index = handles_.Alloc(handle, kUpperBank);
    if (app.SetSpriteImage(kUpperBank, index, kChipTexture, kCaptionX, kCaptionY, &kItems[item].caption) < 0) {
      return nullptr;
    }
    return handles_.Get(handle);
  }

  // The previous character slides out to the left and fades, the new one slides in from the right.
  void AnimateVoiceMessageChange(CMorvane& app) {
    const uint32_t now = app.GetFrameCount();
    // Freeing all four first lets a change that comes mid-animation rebuild both pairs at their
    // starting places.
    for (int32_t h : {kPicture, kPreviousPicture, kCaption, kPreviousCaption}) handles_.Free(h);
    if (previous_ >= 0 && previous_ < kItemCount) {
      const int32_t x = kItems[previous_].x;
      // Old picture moves 0 to -200 from its place while fading 255 to 0; its caption only fades.
      Slide(PlacePicture(app, kPreviousPicture, previous_), x, 0, -kSlide, 255, 0, now);
      SetSpriteFade(PlaceCaption(app, kPreviousCaption, previous_), now, now + kChangeFrames, 255, 0);
    }
    const int32_t x = kItems[current_].x;
    Slide(PlacePicture(app, kPicture, current_), x, kSlide, 0, 0, 255, now);
    SetSpriteFade(PlaceCaption(app, kCaption, current_), now, now + kChangeFrames, 0, 255);
  }

  int32_t current_ = 0;
  int32_t previous_ = -1;
  SpriteHandleTable handles_{&GetMorvane()->Scene().sprite_banks, kHandleCount};
};

}  // namespace

void CMorvane::StageVoiceMessage() {
  // Each call advances the screen by one sub-state; the screen object comes from RunRecord, so
  // current_ and the handles carry over between calls.
  VoiceMessageScreen::Get().Step(*this);
}
