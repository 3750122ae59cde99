// The save/load screen (stage 17): the 100 slots of the save file as 10 pages of 10.
#include <cstdint>

#include "engine/app/morvane.h"

namespace {

struct SaveLoadState {
  bool save = true;
  bool locked = false;
};

SaveLoadState& SaveLoad() {
  static SaveLoadState state;
  return state;
}

}  // namespace

void CMorvane::SetSaveLoadMode(bool save, bool locked) {
  SaveLoad().save = save;
  SaveLoad().locked = locked;
}
