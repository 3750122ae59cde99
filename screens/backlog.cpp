// The backlog (stage 16): the message history four entries a page, newest at the bottom, with a
// scroll knob, paging by wheel and keys, and a voice-replay button beside every voiced entry.
#include "screens/backlog.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/run_record.h"
#include "engine/app/morvane.h"
#include "engine/render/sprite_handles.h"
#include "screens/screen_kit.h"

namespace {

// Sub-states kept in the stage record's word for this stage. Step starts at kSetUp (0) and ignores
// any other value, so an unknown value leaves the screen idle.
enum BacklogSubState : int32_t { kSetUp = 0, kBuild = 50, kRunning = 100, kLeave = 900 };
// Results of UpdateButtons, plus ones set from keys. Ids 4 to 7 are the voice buttons; Running
// maps an id to the shown entry action - kFirstVoice, one id per entry of the four.
enum BacklogAction : int32_t { kNone = -1, kClose = 1, kOlder = 2, kNewer = 3, kFirstVoice = 4, kLastVoice = 7 };

constexpr char kBackPicture[] = "histback.kg";
constexpr int32_t kBackTexture = 11;
constexpr int32_t kMessageChipTexture = 5;
constexpr int32_t kTextFont = 2;
constexpr int32_t kEntriesShown = 4;
constexpr int32_t kLinesPerEntry = 4;

// Layout.
constexpr int32_t kKnobX = 765;
// Knob pictures on the message-chip sheet, each 15 by 55; the dragged look lies straight below the
// normal one.
constexpr SpriteRect kKnobSource = {1004, 254, 1019, 309};
constexpr SpriteRect kKnobDraggedSource = {1004, 309, 1019, 364};
// A left press anywhere in this strip starts a drag, not only on the knob itself.
constexpr int32_t kDragLeft = 765, kDragRight = 779, kDragTop = 50, kDragBottom = 500;
// The pointer's y is clamped to this range while dragging; its span of 401 pixels is the 401 used
// in Running.
constexpr int32_t kKnobTop = 75, kKnobBottom = 476;
// Entry k sits at 413 - 122 k, so the oldest of the four shown (k = 3) starts at y 47.
constexpr int32_t kNewestEntryY = 413;
constexpr int32_t kEntryStep = 122;
constexpr int32_t kRowHeight = 30;
constexpr int32_t kTextX = 31;
constexpr int32_t kShadowOffset = 2;
constexpr int32_t kVoiceButtonX = 261;
// Text starts 32 pixels left of its place and slides there over 8 frames while fading in.
constexpr int32_t kSlideDistance = 32;
constexpr uint32_t kSlideFrames = 8;
struct Colour {
  int32_t red, green, blue;
};
constexpr Colour kTextColour = {0xD0, 0xE2, 0xF5};
constexpr Colour kShadowColour = {0x0C, 0x06, 0x5E};

// Handles: the background, the knob, then ten per entry: the name's shadow and text, then each
// line's shadow and text.
constexpr int32_t kBackground = 0;
constexpr int32_t kKnob = 1;
constexpr int32_t kFirstEntryHandle = 2;
// Each entry has a shadow and text for its name and for each of its four lines: 10 handles. This
// gives 2 + 4 * 10 = 42 in all.
constexpr int32_t kHandlesPerEntry = 2 + 2 * kLinesPerEntry;
constexpr int32_t kHandleCount = kFirstEntryHandle + kEntriesShown * kHandlesPerEntry;

// Character -1 and number 0 mean no voice; Running plays a slot only when number > 0.
struct VoiceSlot {
  int32_t character = -1;
  int32_t number = 0;
};

// top is the backlog offset of the lowest shown entry (0 is the newest, as ReplayNewestVoice reads
// it). count is taken once in SetUp.
struct BacklogState {
  SpriteHandleTable handles{&GetMorvane()->Scene().sprite_banks, kHandleCount};
  int32_t top = 0;
  int32_t count = 0;
  bool dragging = false;
  VoiceSlot voices[kEntriesShown];
};

// Maps top 0..count-1 onto y 451 up to 51, newest at the bottom. For example, count 9 and top 4
// give 451 - 4 * 400 / 8 = 251. The max keeps the divisor at least 1.
int32_t KnobY(const BacklogState& b) {
  return 451 - b.top * 400 / std::max(b.count - 1, 1);
}

void SetKnob(CMorvane& app, BacklogState& b, const SpriteRect& source) {
  // Nothing is drawn until SetUp has reserved the knob's handle.
  if (b.handles.Get(kKnob) == nullptr) return;
  app.SetSpriteImage(1, b.handles.Index(kKnob), kMessageChipTexture, kKnobX, KnobY(b), &source);
}

// A text sprite sliding in from the left, `delay` frames after now.
void PlaceText(CMorvane& app, BacklogState& b, int32_t handle, int32_t x, int32_t y, const char* text,
               const Colour& colour, uint32_t delay) {
  const int32_t index = b.handles.Alloc(handle, 1);
  // When the table has no free slot, the row is skipped.
  if (index == -1) return;
  app.SetSpriteText(1, index, kTextFont, x - kSlideDistance, y, text);
  SpriteSlot* s = b.handles.Get(handle);
  // Start and end tints match, so the colour holds while position and alpha move.
  s->tint_red = s->tint_red_end = colour.red;
  s->tint_green = s->tint_green_end = colour.green;
  s->tint_blue = s->tint_blue_end = colour.blue;
  s->x_end = x;
  s->y_end = y;
  s->alpha = 0;
  s->alpha_end = 255;
  s->motion_flags = kMotionX | kMotionAlpha;
  // delay is the entry index in BuildPage, so the entries arrive one frame apart.
  s->motion_start = app.GetFrameCount() + delay;
  s->motion_end = s->motion_start + kSlideFrames;
}

void PlaceRow(CMorvane& app, BacklogState& b, int32_t handle, int32_t y, const char* text, uint32_t delay) {
  // The shadow goes on the given handle, 2 pixels down and right; the text goes on handle + 1 at
  // the true position.
  PlaceText(app, b, handle, kTextX + kShadowOffset, y + kShadowOffset, text, kShadowColour, delay);
  PlaceText(app, b, handle + 1, kTextX, y, text, kTextColour, delay);
}

// Frees handles 2 to 41; the background and knob stay.
void FreeEntrySprites(BacklogState& b) {
  for (int32_t h = kFirstEntryHandle; h < kHandleCount; ++h) b.handles.Free(h);
}

class BacklogScreen {
 public:
  static BacklogScreen& Get() { return RunRecord<BacklogScreen>(); }
  void Step(CMorvane& app);

 private:
  void SetUp(CMorvane& app, int32_t& sub_state);
  void BuildPage(CMorvane& app, int32_t& sub_state);
  void Running(CMorvane& app, int32_t& sub_state);
  void Leave(CMorvane& app, int32_t& sub_state);

  BacklogState b_;
};

}  // namespace

CQVString StripMessageCodes(const char* text) {
  std::string out;
  // A null text is read as empty.
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    if (*p != '$') {
      out.push_back(*p);
    } else if (p[1] == '\0') {
      break;
    } else {
      // Skips the byte after "$" (the loop's ++p then moves past it), so "a$rb" becomes "ab".
      ++p;
    }
  }
  return CQVString(out.c_str());
}

// The voice of the newest history entry again, unless it is the narrator's or has none.
void CMorvane::ReplayNewestVoice() {
  const BacklogEntry* e = scenario_.backlog.GetEntry(0);
  // The narrator's voice and voice number 0 both mean there is nothing to replay.
  if (e != nullptr && e->voice_character != scenario_.resource_tables.narrator_id && e->voice_number != 0) {
    PlayVoice(e->voice_character, e->voice_number);
  }
}

void BacklogScreen::BuildPage(CMorvane& app, int32_t& sub_state) {
  BacklogState& b = b_;
  FreeEntrySprites(b);
  for (int32_t id = kFirstVoice; id <= kLastVoice; ++id) app.Ui().button_manager.DeleteButton(id);
  const BacklogEntry* e = app.Scenario().backlog.GetEntry(b.top);
  // With no entry at top, sub_state stays kBuild, so the page is tried again next frame.
  if (e == nullptr) return;
  for (int32_t k = 0; k < kEntriesShown && e != nullptr; ++k) {
    int32_t y = kNewestEntryY - kEntryStep * k;
    // Each entry after the first is drawn one step higher, taking the next entry from GetNext.
    const uint32_t delay = static_cast<uint32_t>(k);
    const int32_t first = kFirstEntryHandle + k * kHandlesPerEntry;
    // Cleared first so that an entry without a voice keeps no voice from the last page.
    b.voices[k] = VoiceSlot{};
    if (!e->name.IsEmpty()) PlaceRow(app, b, first, y, e->name.GetString(), delay);
    if (e->voice_number != 0 && e->voice_character != app.Scenario().resource_tables.narrator_id) {
      app.AddBacklogVoiceButton(k, kVoiceButtonX, y);
      b.voices[k] = VoiceSlot{e->voice_character, e->voice_number};
    }
    // An empty line still advances y, so each line keeps its row.
    y += kRowHeight;
    for (int32_t line = 0; line < kLinesPerEntry; ++line) {
      if (!e->line[line].IsEmpty()) {
        PlaceRow(app, b, first + 2 + 2 * line, y, StripMessageCodes(e->line[line].GetString()).GetString(), delay);
      }
      y += kRowHeight;
    }
    e = app.Scenario().backlog.GetNext();
  }
  // Moves the knob to the new top, keeping the dragged look during a drag.
  SetKnob(app, b, b.dragging ? kKnobDraggedSource : kKnobSource);
  sub_state = kRunning;
}

void BacklogScreen::Running(CMorvane& app, int32_t& sub_state) {
  BacklogState& b = b_;
  int32_t action = app.UpdateButtons();
  // Later checks overwrite action, so kNewer wins over kOlder, which wins over kClose, which wins
  // over a button result.
  if (app.IsReleased(INPUT_MOUSE1) || app.IsPressed(INPUT_CANCEL) || app.IsPressed(INPUT_BKLOG)) action = kClose;
  if (app.IsReleased(INPUT_WHEEL_UP) || app.IsPressed(INPUT_UP)) action = kOlder;
  if (app.IsReleased(INPUT_WHEEL_DOWN) || app.IsPressed(INPUT_DOWN)) action = kNewer;
  if (!app.IsHeld(kInputMouse0) && b.dragging) {
    b.dragging = false;
    SetKnob(app, b, kKnobSource);
    screen_kit::HoldPointer(app, false);
  }
  // The boss screen is pushed on top; sub_state stays kRunning, so this screen resumes as it was.
  if (app.IsPressed(INPUT_BOSS)) {
    screen_kit::HoldPointer(app, false);
    app.PushStage(GAMESTAGE_BOSS);
    return;
  }
  switch (action) {
    case kClose:
      sub_state = kLeave;
      return;
    case kOlder:
      if (b.top < b.count) {
        // Pages four entries older, capped at the oldest. For example, count 10 and top 8 give
        // min(12, 9) = 9.
        b.top = std::min(b.top + kEntriesShown, b.count - 1);
        sub_state = kBuild;
      }
      return;
    case kNewer:
      if (b.top > 0) {
        // Pages four newer, down to 0.
        b.top = std::max(b.top - kEntriesShown, 0);
        sub_state = kBuild;
      }
      return;
    default:
      break;
  }
  if (action >= kFirstVoice && action <= kLastVoice) {
    const VoiceSlot& v = b.voices[action - kFirstVoice];
    if (v.number > 0) app.PlayVoice(v.character, v.number);
    return;
  }
  // The pointer in game coordinates, for the drag test and knob tracking.
  const plat::Point client = app.Input().mouse.GetCursorPoint();
  const plat::GfxPoint p = app.Graphics().d3d.ClientToGame(client.x, client.y);
  if (app.IsPressed(kInputMouse0) && p.x >= kDragLeft && p.x <= kDragRight && p.y >= kDragTop && p.y <= kDragBottom) {
    b.dragging = true;
    SetKnob(app, b, kKnobDraggedSource);
    screen_kit::HoldPointer(app, true);
  }
  if (b.dragging && app.IsHeld(kInputMouse0)) {
    const int32_t y = std::clamp(p.y, kKnobTop, kKnobBottom);
    const int32_t span = b.count - 1;
    // Maps the pointer's y to an entry, adding half a step to round. For example, count 9 gives
    // span 8 and half step 401 / 8 / 2 = 25; y 276 gives (200 + 25) * 8 / 401 = 4. SetUp leaves
    // only count >= 2, so span is never 0.
    const int32_t top = std::clamp((kKnobBottom - y + (401 / span) / 2) * span / 401, 0, span);
    if (top != b.top) {
      b.top = top;
      sub_state = kBuild;
    }
  }
}

void BacklogScreen::Step(CMorvane& app) {
  int32_t& sub_state = app.Stages().stage_record.sub_states[GAMESTAGE_BACKLOG];
  switch (sub_state) {
    case kSetUp:
      SetUp(app, sub_state);
      break;
    case kBuild:
      BuildPage(app, sub_state);
      break;
    case kRunning:
      Running(app, sub_state);
      break;
    case kLeave:
      Leave(app, sub_state);
      break;
    default:
      break;
  }
}

void BacklogScreen::SetUp(CMorvane& app, int32_t& sub_state) {
  BacklogState& b = b_;
  b.top = 0;
  b.count = app.Scenario().backlog.GetCount();
  b.dragging = false;
  b.handles.Reset();
  for (VoiceSlot& v : b.voices) v = VoiceSlot{};
  // One entry is the page still on screen: there is nothing to look back at.
  if (b.count <= 1) {
    app.PopStage();
    return;
  }
  // Waits for rendering to go idle before loading a texture and changing sprites.
  app.WaitRenderIdle();
  app.LoadTexture(kBackPicture, kBackTexture, nullptr);
  if (b.handles.Alloc(kBackground, 1) != -1) {
    app.SetSpriteImage(1, b.handles.Index(kBackground), kBackTexture, 0, 0, nullptr);
  }
  // Only reserved here; BuildPage draws the knob through SetKnob.
  b.handles.Alloc(kKnob, 1);
  app.PushBacklogContext();
  app.Ui().button_manager.SetEnable(true);
  sub_state = kBuild;
}

void BacklogScreen::Leave(CMorvane& app, int32_t& sub_state) {
  // A drag still held when closing would keep the pointer held.
  if (b_.dragging) screen_kit::HoldPointer(app, false);
  screen_kit::LeaveScreen(app, b_.handles, {}, sub_state);
  // In the economy setting, texture 10 and the backlog picture are released on the way out.
  if (app.Scenario().ini_config.economy) {
    app.GetTexture(10)->Release();
    app.GetTexture(kBackTexture)->Release();
  }
}

void CMorvane::StageBacklog() {
  BacklogScreen::Get().Step(*this);
}
