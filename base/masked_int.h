// CMaskedInt: a 32-bit value kept XOR-masked in memory under a key that is redrawn every 1 to 16
// reads, so game-wide values cannot be found by searching memory. Keys come from the C library's
// rand, never from the engine's generator, so reading a value never shifts the game's random sequence.
#pragma once

#include <cstdint>

class CMaskedInt {
 public:
  CMaskedInt();
  explicit CMaskedInt(int value);
  CMaskedInt(const CMaskedInt&) = default;

  // Counts a read down and re-keys on the read that reaches zero; returns the current key.
  int32_t GetKey();
  int Get();
  operator int() { return Get(); }

  // The other operand is taken as a copy: reading it never re-keys the original.
  CMaskedInt& operator=(CMaskedInt other);
  bool operator==(CMaskedInt other) { return Get() == other.Get(); }
  bool operator!=(CMaskedInt other) { return Get() != other.Get(); }
  bool operator<(CMaskedInt other) { return Get() < other.Get(); }
  bool operator>(CMaskedInt other) { return Get() > other.Get(); }
  bool operator>=(CMaskedInt other) { return Get() >= other.Get(); }

 private:
  void Rekey();

  int32_t encoded_;
  int32_t key_;
  int32_t countdown_;
};
