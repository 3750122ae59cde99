// The scene picker: each act's scene table read from "data.fpk" through a script object of its
// own, one list line per scene; the line's item data names its entry, so the list's order does not
// matter.
#include "engine/app/script_select_dialog.h"

#include <array>
#include <cstdio>

#include "engine/script/script.h"

namespace {

// Acts are lettered from 'A' to 'Z', one scene table each, ACT_A.DAT through ACT_Z.DAT.
constexpr int kActs = 26;

// The list fills the frame above the two buttons, which sit side by side at its bottom right.
constexpr std::array kControls{
    // Twenty lines inside the frame.
    plat::DialogControl{CSptSelDlg::kListId, plat::DialogControlKind::kListBox, {8, 8, 472, 332}, ""},
    plat::DialogControl{plat::kIdOk, plat::DialogControlKind::kDefaultButton, {296, 340, 380, 364}, "OK"},
    plat::DialogControl{plat::kIdCancel, plat::DialogControlKind::kButton, {388, 340, 472, 364}, "Cancel"},
};
constexpr plat::DialogTemplate kTemplate{"Script Select", 480, 372, kControls};

}  // namespace

// StartFromChosenScene hands this to DoModal; the template is a namespace-scope constant, so the
// pointer stays valid.
const plat::DialogTemplate* ScriptSelectTemplate() {
  return &kTemplate;
}

CSptSelDlg::~CSptSelDlg() = default;

// One CScript is reused for every act, and an act whose table fails to load is skipped without a
// message.
intptr_t CSptSelDlg::OnInitDialog() {
  CQVWnd list;
  list.Attach(GetDlgItem(kListId));
  CScript script;
  entries_.clear();
  for (int act = 0; act < kActs; ++act) {
    const char letter = static_cast<char>('A' + act);
    char table[16];
    std::snprintf(table, sizeof table, "ACT_%c.DAT", letter);
    if (!script.LoadScene(table)) continue;
    for (int n = 0; n < script.GetSceneCount(); ++n) {
      const SceneRecord* record = script.GetScene(n);
      if (record == nullptr) continue;
      // With act letter 'C', scene 12 and jump 3 the line reads "C0012_03.spt [title]"; snprintf
      // cuts anything longer than entry.text.
      Entry entry{};
      std::snprintf(entry.text, sizeof entry.text, "%c%04d_%02d.spt [%s]", letter, record->scene, record->jump,
                    record->title);
      entry.act = record->act;
      entry.scene = record->scene;
      entry.jump = record->jump;
      entry.type = record->type;
      // Pushed before its string is added, so the item data entries_.size() - 1 is exactly this
      // entry's index.
      entries_.push_back(entry);
      const intptr_t line =
          list.SendMessage(plat::kMsgLbAddString, 0, reinterpret_cast<intptr_t>(entries_.back().text));
      list.SendMessage(plat::kMsgLbSetItemData, static_cast<uintptr_t>(line),
                       static_cast<intptr_t>(entries_.size() - 1));
    }
  }
  return 1;
}

void CSptSelDlg::OnOK() {
  CQVWnd list;
  list.Attach(GetDlgItem(kListId));
  const intptr_t line = list.SendMessage(plat::kMsgLbGetCurSel, 0, 0);
  // Pressing OK with no line selected, or with item data outside entries_, leaves the dialog open.
  if (line < 0) return;
  const intptr_t index = list.SendMessage(plat::kMsgLbGetItemData, static_cast<uintptr_t>(line), 0);
  if (index < 0 || index >= static_cast<intptr_t>(entries_.size())) return;
  const Entry& entry = entries_[static_cast<size_t>(index)];
  chosen_act_ = entry.act;
  chosen_scene_ = entry.scene;
  chosen_jump_ = entry.jump;
  // Only here are the chosen values set, and StartFromChosenScene reads them only after kIdOk.
  EndDialog(plat::kIdOk);
}
