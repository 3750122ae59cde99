// The persistent cells: the game-wide values kept in the system data, held masked in memory.
#pragma once

#include <cstdint>

#include "base/masked_int.h"

struct PersistentCells {
  static constexpr int kCount = 13270;
  static constexpr int kSeenBase = 0;  // picture n seen
  static constexpr int kSeenCount = 8000;
  static constexpr int kEndingBase = 8000;  // ending or scene mark n
  static constexpr int kEndingCount = 200;
  static constexpr int kReadMarkBase = 8210;  // furthest script position read in global scene n
  static constexpr int kReadMarkCount = 5000;
  static constexpr int kReservedBase = 13210;
  static constexpr int kFlagBase = 13250;  // script flags 0..19
  static constexpr int kFlagCount = 20;

  int32_t Get(int index) { return index >= 0 && index < kCount ? cells[index].Get() : 0; }
  void Set(int index, int32_t value) {
    if (index >= 0 && index < kCount) cells[index] = CMaskedInt(value);
  }
  void Clear() {
    for (CMaskedInt& c : cells) c = CMaskedInt(0);
  }

  CMaskedInt cells[kCount];
};
