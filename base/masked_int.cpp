/*
 * Holds encoded_ as value XOR key_; GetKey re-keys and re-encodes once countdown_ runs out, so the
 * value survives, and every Get and comparison passes through it.
 */
#include "base/masked_int.h"

#include <cstdlib>

CMaskedInt::CMaskedInt() {
  Rekey();
  encoded_ = key_;
}

CMaskedInt::CMaskedInt(int value) {
  Rekey();
  encoded_ = value ^ key_;
}

void CMaskedInt::Rekey() {
  key_ = std::rand();
  countdown_ = (std::rand() & 15) + 1;
}

int32_t CMaskedInt::GetKey() {
  if (--countdown_ <= 0) {
    int32_t old_key = key_;
    Rekey();
    encoded_ ^= old_key ^ key_;
  }
  return key_;
}

int CMaskedInt::Get() {
  return GetKey() ^ encoded_;
}

CMaskedInt& CMaskedInt::operator=(CMaskedInt other) {
  int value = other.Get();
  encoded_ = GetKey() ^ value;
  return *this;
}
