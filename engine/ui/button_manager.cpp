// CButtonManager: the context stack, the buttons' four-state machine and their hit tests.
#include "engine/ui/button_manager.h"

#include <algorithm>
#include <cstring>

#include "base/debug_trace.h"
#include "engine/ui/button_texts.h"

namespace {

constexpr char kRootContextName[] = "ROOT CONTEXT";

// Zero-fills first and copies at most 63 characters, so the name is always terminated; a null name
// stays empty.
void SetName(ButtonContext* context, const char* name) {
  std::memset(context->name, 0, sizeof context->name);
  if (name != nullptr) std::strncpy(context->name, name, sizeof context->name - 1);
}

}  // namespace

CButtonManager::CButtonManager() {
  Init();
}

CButtonManager::~CButtonManager() {
  Clear();
}

// Appends the root context to the stack. The constructor calls it on an empty stack, and after
// Clear a call restores the root and enables the manager.
bool CButtonManager::Init() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  contexts_.emplace_back();
  SetName(&contexts_.back(), kRootContextName);
  ResetIds();
  enabled_ = true;
  cursor_ = 0;
  DebugTrace("%s", button_texts::kTraceInit);
  return true;
}

// The root goes too, so until Init runs again, every call that works on the current context does
// nothing.
void CButtonManager::Clear() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ClearAllContext();
  contexts_.clear();
  map_.Free();
  ResetIds();
  enabled_ = false;
  cursor_ = 0;
  DebugTrace("%s", button_texts::kTraceClear);
}

// The root and its buttons stay; everything stacked above it is dropped.
void CButtonManager::ClearAllContext() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  DebugTrace("%s", button_texts::kTraceClearAllContext);
  while (contexts_.size() > 1) contexts_.pop_back();
  map_.Free();
  ResetIds();
  cursor_ = 0;
}

// The map is freed because it belongs to the context below, so the new context tests by rectangle
// until Load. Ids are reset so that a click reported for the old context is not read as one of the
// new.
void CButtonManager::Push(const char* name) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  contexts_.emplace_back();
  SetName(&contexts_.back(), name);
  map_.Free();
  ResetIds();
  cursor_ = 0;
  DebugTrace(button_texts::kTracePush, contexts_.back().name);
}

void CButtonManager::Pop() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (contexts_.size() < 2) {
    DebugTrace("%s", button_texts::kTracePopRoot);
    return;
  }
  // The name is copied before the pop so the trace can still print it.
  char name[sizeof contexts_.back().name];
  std::memcpy(name, contexts_.back().name, sizeof name);
  contexts_.pop_back();
  // The one map the manager holds always belongs to the current context.
  const ButtonContext& now_current = contexts_.back();
  if (now_current.has_map) {
    // A map that no longer loads leaves no cells: nothing of that context is hit until it loads.
    map_.Load(now_current.map_file.GetString(), now_current.map_archive.GetString());
  } else {
    map_.Free();
  }
  ResetIds();
  cursor_ = 0;
  DebugTrace(button_texts::kTracePop, name);
}

void CButtonManager::ClearContext() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // has_map is cleared together with the freed map, so Update falls back to rectangles.
  if (ButtonContext* c = Current()) {
    c->buttons.clear();
    c->labels.clear();
    c->has_map = false;
    c->draw_layer = 0;
  }
  map_.Free();
  ResetIds();
  cursor_ = 0;
  DebugTrace("%s", button_texts::kTraceClearContext);
}

void CButtonManager::ClearAllButton() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (ButtonContext* c = Current()) c->buttons.clear();
  ResetIds();
  cursor_ = 0;
  DebugTrace("%s", button_texts::kTraceClearAllButton);
}

bool CButtonManager::AddButton(const ButtonDef& def) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ButtonContext* c = Current();
  // Without any context (after Clear) the definition is dropped, yet true is answered.
  if (c == nullptr) return true;
  ButtonRecord r;
  r.id = def.id;
  r.state = BUTTON_NORMAL;
  r.hit = def.hit;
  r.key_bit = static_cast<uint32_t>(def.key_bit);
  for (int s = 0; s < 3; ++s) {
    r.chip[s] = def.chip[s];
    r.source[s] = def.source[s];
    r.dest[s] = def.dest[s];
    // E.g. hit left 100 and top 50 with source (0, 0, 80, 20) give dest (100, 50, 180, 70).
    if (def.dest[s].left == 0 && def.dest[s].right == 0) {
      r.dest[s] = SpriteRect{def.hit.left, def.hit.top, def.hit.left + (def.source[s].right - def.source[s].left),
                             def.hit.top + (def.source[s].bottom - def.source[s].top)};
    }
  }
  c->buttons.push_back(std::move(r));
  DebugTrace("%s", button_texts::kTraceAddButton);
  return true;
}

void CButtonManager::DeleteButton(int32_t id) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ButtonContext* c = Current();
  if (c == nullptr) return;
  auto it = std::find_if(c->buttons.begin(), c->buttons.end(), [id](const ButtonRecord& b) { return b.id == id; });
  if (it == c->buttons.end()) return;
  c->buttons.erase(it);
  DebugTrace("%s", button_texts::kTraceDeleteButton);
}

const ButtonRecord& CButtonManager::Empty() {
  // A caller may have written into the record it was handed; what it hands out next is empty again.
  empty_ = ButtonRecord{};
  return empty_;
}

// Callers tell a miss by id -1; Empty restores that record before it is handed out.
ButtonRecord& CButtonManager::FindButton(int32_t id) {
  if (ButtonContext* c = Current()) {
    for (ButtonRecord& b : c->buttons) {
      if (b.id == id) return b;
    }
  }
  Empty();
  return empty_;
}

bool CButtonManager::SetButtonText(int32_t id, const char* text, int32_t x, int32_t y) {
  ButtonRecord& b = FindButton(id);
  // A miss answers before writing, so the shared empty record is never changed here.
  if (b.id == -1) return false;
  if (text != nullptr) b.text = CQVString(text);
  if (x != kKeepTextOffset) b.text_x = x;
  if (y != kKeepTextOffset) b.text_y = y;
  return true;
}

bool CButtonManager::SetButtonColor(int32_t id, uint32_t color) {
  ButtonRecord& b = FindButton(id);
  if (b.id == -1) return false;
  b.text_color = color;
  return true;
}

void CButtonManager::Update(uint32_t now, int32_t x, int32_t y, bool held) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ButtonContext* c = Current();
  if (!enabled_ || c == nullptr) return;
  // With a map, the map's value under the pointer is compared with each id; otherwise the
  // half-open hit rectangle is used. Ids are cleared on every enabled frame, so a click is
  // reported for one frame only.
  const int32_t m = c->has_map ? map_.HitTest(x, y) : -1;
  ResetIds();
  for (ButtonRecord& b : c->buttons) {
    const bool hit = c->has_map ? m == b.id : b.hit.left <= x && x < b.hit.right && b.hit.top <= y && y < b.hit.bottom;
    // E.g. the pointer leaves a hovered button at frame 100: it turns leaving with fade_end 130,
    // and it becomes normal at the first Update of frame 130 or later unless the pointer enters it
    // again.
    switch (b.state) {
      case BUTTON_NORMAL:
        if (hit) {
          b.state = BUTTON_HOVER;
          b.fade_end = now + kButtonFadeFrames;
        }
        break;
      case BUTTON_HOVER:
        if (!hit) {
          b.state = BUTTON_LEAVING;
          b.fade_end = now + kButtonFadeFrames;
        }
        break;
      case BUTTON_LEAVING:
        if (hit) {
          b.state = BUTTON_HOVER;
          b.fade_end = now + kButtonFadeFrames;
        } else if (now >= b.fade_end) {
          b.state = BUTTON_NORMAL;
        }
        break;
      case BUTTON_PRESSED:
        if (!hit) {
          b.state = BUTTON_LEAVING;
          b.fade_end = now + kButtonFadeFrames;
        } else if (!held) {
          b.state = BUTTON_HOVER;
          b.fade_end = now + kButtonFadeFrames;
          clicked_id_ = b.id;
        }
        break;
      default:
        break;
    }
    // A button entered with the button held goes straight to pressed, and a held one stays so.
    if (hit && held) b.state = BUTTON_PRESSED;
    // The last hit button in list order wins, which is the one drawn on top.
    if (hit) hover_id_ = b.id;
  }
}

void CButtonManager::EndFades() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ButtonContext* c = Current();
  if (c == nullptr) return;
  // Only leaving buttons change; hovered and pressed ones keep their state.
  for (ButtonRecord& b : c->buttons) {
    if (b.state == BUTTON_LEAVING) b.state = BUTTON_NORMAL;
  }
}

bool CButtonManager::Load(const char* map_file, const char* archive) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ButtonContext* c = Current();
  if (c == nullptr) return false;
  // has_map is cleared first, so a failed load leaves the context testing by rectangle. The names
  // are kept so Pop can load the map again.
  c->has_map = false;
  if (!map_.Load(map_file, archive)) return false;
  c->has_map = true;
  c->map_file = CQVString(map_file != nullptr ? map_file : "");
  c->map_archive = CQVString(archive != nullptr ? archive : "");
  DebugTrace(button_texts::kTraceLoad, map_file != nullptr ? map_file : "");
  return true;
}

ButtonRecord CButtonManager::GetFirstButton() {
  // Restarts the walk. Records are returned as copies, so drawing cannot change their states.
  cursor_ = 0;
  const ButtonContext* c = Current();
  if (c == nullptr || c->buttons.empty()) return Empty();
  return c->buttons[0];
}

ButtonRecord CButtonManager::GetNextButton() {
  const ButtonContext* c = Current();
  // Past the end the cursor stays at the size, so later calls keep answering empty until
  // GetFirstButton.
  if (c == nullptr || cursor_ >= c->buttons.size()) return Empty();
  ++cursor_;
  if (cursor_ >= c->buttons.size()) return Empty();
  return c->buttons[cursor_];
}

const char* CButtonManager::GetContextName() const {
  // Answers an empty string after Clear, when no context exists.
  return contexts_.empty() ? "" : contexts_.back().name;
}

void CButtonManager::SetDrawLayer(int32_t layer) {
  if (ButtonContext* c = Current()) c->draw_layer = layer;
}

int32_t CButtonManager::GetDrawLayer() const {
  return contexts_.empty() ? 0 : contexts_.back().draw_layer;
}

const char* CButtonManager::GetButtonLabel(int32_t id) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const ButtonContext* c = Current();
  if (c == nullptr) return nullptr;
  // Labels are only searched here, and ClearContext empties them.
  for (const auto& label : c->labels) {
    if (label.first == id) return label.second.GetString();
  }
  return nullptr;
}
