/*
 * Keeps one process-wide change counter and a per-thread nesting depth. Changes made while the
 * depth is above zero are not counted.
 */
#include "platform/gfx/picture_changes.h"

#include <atomic>

namespace plat {
namespace {

std::atomic<uint64_t> g_changes{0};
thread_local int t_composing = 0;

}  // namespace

uint64_t PictureChangeCount() {
  return g_changes.load();
}

void NotePictureChange() {
  if (t_composing == 0) g_changes.fetch_add(1);
}

ComposingScope::ComposingScope() {
  ++t_composing;
}

ComposingScope::~ComposingScope() {
  --t_composing;
}

}  // namespace plat
