// The developers' scene picker: every scene of every act in a list; the chosen act, scene and jump
// are read back by the caller, who passes them to CScript::Jump.
#pragma once

#include <vector>

#include "base/qv_dlg.h"
#include "platform/window/dialog.h"

class CSptSelDlg : public CQVDlg {
 public:
  static constexpr int kListId = 1001;
  static constexpr int kTextSize = 128;

  struct Entry {
    char text[kTextSize];
    int act, scene, jump, type;
  };

  ~CSptSelDlg() override;
  intptr_t OnInitDialog() override;
  void OnOK() override;

  int GetChosenAct() const { return chosen_act_; }
  int GetChosenScene() const { return chosen_scene_; }
  int GetChosenJump() const { return chosen_jump_; }

 private:
  int chosen_act_ = 0;
  int chosen_scene_ = 0;
  int chosen_jump_ = 0;
  std::vector<Entry> entries_;
};

// The dialog's template: the list box, OK (the default button) and Cancel.
const plat::DialogTemplate* ScriptSelectTemplate();
