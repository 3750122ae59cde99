// CButtonManager: the clickable buttons of every screen, as a stack of named button contexts.
//
// How a screen uses it (all on the main thread):
//   set-up sub-state:   buttons.Push("MyScreen");            // or one of the Push...Context builders
//                       buttons.AddButton(def) for each entry of the screen's constexpr ButtonDef table;
//                       buttons.Load("my.hmp", "data.fpk")   // only for a screen hit-tested by map
//                       buttons.SetEnable(true);
//   running sub-states: int32_t id = app.UpdateButtons();    // once a frame; -1 when nothing was clicked
//                       app.Ui().button_manager.GetHoverId()  // the button under the pointer, -1 none
//   leave sub-state:    buttons.Pop();                       // the screen below gets its buttons back
// A click is the release of the left button (or the page key) over a button that was pressed; the
// renderer draws the current context's buttons by their state while the manager is enabled.
// SetEnable(false) freezes the buttons (no state changes, the last ids stay) while a screen
// animates or waits; a context pushed without buttons silences the ones below it.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "base/hit_test_map.h"
#include "base/qv_string.h"
#include "engine/render/sprite_slot.h"

// A button's static definition, as the screens' tables hold it (33 integers).
struct ButtonDef {
  // Reported when clicked; in a context with a hit map also the map's byte under the button (1..255).
  int32_t id;
  // Right and bottom exclusive. Left and top are also where the pictures go by default; a context
  // with a hit map reads only those two.
  SpriteRect hit;
  // An input bit kept with the button; nothing reads it.
  int32_t key_bit;
  // Texture slot of the picture sheet for normal, hover and pressed; -1 draws nothing then.
  int32_t chip[3];
  SpriteRect source[3];
  // A rectangle whose left and right are both 0 is placed at the hit rectangle's left and top in
  // the size of its state's source rectangle.
  SpriteRect dest[3];
};
static_assert(sizeof(ButtonDef) == 33 * sizeof(int32_t));

enum ButtonState : int32_t {
  BUTTON_EMPTY = 0,  // only the shared empty record
  BUTTON_NORMAL = 1,
  BUTTON_HOVER = 2,
  BUTTON_LEAVING = 3,  // the hover picture fading out
  BUTTON_PRESSED = 4,
};

// Frames a leaving button takes to fall back to normal.
inline constexpr uint32_t kButtonFadeFrames = 30;
// SetButtonText keeps an offset given as this.
inline constexpr int32_t kKeepTextOffset = INT_MAX;

// A button of a context at run time. Copied whole, text included.
struct ButtonRecord {
  int32_t id = -1;
  int32_t state = BUTTON_EMPTY;
  SpriteRect hit;
  int32_t chip[3] = {-1, -1, -1};
  SpriteRect source[3];
  SpriteRect dest[3];
  uint32_t key_bit = 0;
  CQVString text;
  int32_t text_x = 0;
  int32_t text_y = 0;
  // 0x00BBGGRR.
  uint32_t text_color = 0xFFFFFF;
  // The frame at which a leaving button is normal again.
  uint32_t fade_end = 0;
};

struct ButtonContext {
  // In the order added: the hit-test order and the drawing order (a later button covers an earlier one).
  std::vector<ButtonRecord> buttons;
  std::vector<std::pair<int32_t, CQVString>> labels;
  char name[64] = {};
  bool has_map = false;
  // Kept so the map can be loaded again when the context becomes current again.
  CQVString map_file;
  CQVString map_archive;
  // Where the render snapshot puts the buttons among the upper layers: 0, 1 or 2.
  int32_t draw_layer = 0;
};

class CButtonManager {
 public:
  CButtonManager();
  ~CButtonManager();
  CButtonManager(const CButtonManager&) = delete;
  CButtonManager& operator=(const CButtonManager&) = delete;

  // The root context "ROOT CONTEXT", enabled, no ids.
  bool Init();
  // Every context gone, the root too; disabled.
  void Clear();
  // Every context above the root gone.
  void ClearAllContext();
  // A new empty current context (null: unnamed; at most 63 characters kept).
  void Push(const char* name);
  // Back to the context below, with the states its buttons had; the root is never popped.
  void Pop();
  // The current context without buttons, labels or map; its name stays.
  void ClearContext();
  // The current context's buttons removed; its map stays.
  void ClearAllButton();
  bool AddButton(const ButtonDef& def);
  // The first button with that id; nothing when there is none.
  void DeleteButton(int32_t id);
  // The first button of the current context with that id, else the shared empty record (id -1).
  // The reference holds until the context's buttons change.
  ButtonRecord& FindButton(int32_t id);
  // Text kept unless null, offsets unless kKeepTextOffset; false when no button has the id.
  bool SetButtonText(int32_t id, const char* text, int32_t x, int32_t y);
  bool SetButtonColor(int32_t id, uint32_t color);
  // One frame of hit testing and the buttons' states, with the pointer at (x, y) in game pixels.
  void Update(uint32_t now, int32_t x, int32_t y, bool held);
  // The current context's leaving buttons normal at once, their fades cut short.
  void EndFades();
  // The current context's hit map from an archive member; false leaves it testing by rectangle.
  bool Load(const char* map_file, const char* archive);
  // Walks the current context for drawing; the empty record (id -1) ends the walk.
  ButtonRecord GetFirstButton();
  ButtonRecord GetNextButton();
  void SetEnable(bool enable) { enabled_ = enable; }
  bool IsEnabled() const { return enabled_; }
  int32_t GetClickedId() const { return clicked_id_; }
  int32_t GetHoverId() const { return hover_id_; }
  const char* GetContextName() const;
  void SetDrawLayer(int32_t layer);
  int32_t GetDrawLayer() const;
  // The text of the first label with that id in the current context, or null.
  const char* GetButtonLabel(int32_t id);

  // For tests and tools: how many contexts are stacked (the root counts) and the current one.
  size_t GetContextCount() const { return contexts_.size(); }
  const ButtonContext* GetCurrentContext() const { return contexts_.empty() ? nullptr : &contexts_.back(); }

 private:
  ButtonContext* Current() { return contexts_.empty() ? nullptr : &contexts_.back(); }
  const ButtonRecord& Empty();
  void ResetIds() { hover_id_ = clicked_id_ = -1; }

  std::deque<ButtonContext> contexts_;
  int32_t hover_id_ = -1;
  int32_t clicked_id_ = -1;
  CHitTestMap map_;
  // Index into the current context's buttons; an index rather than an iterator, so a button added
  // or removed during a walk cannot leave it pointing outside the list.
  size_t cursor_ = 0;
  bool enabled_ = false;
  ButtonRecord empty_;
  std::recursive_mutex lock_;
};
