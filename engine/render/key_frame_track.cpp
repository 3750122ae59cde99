/*
 * Merges key tables that end with a -1 start into a sorted track, then each frame ramps every
 * running key's value linearly into one sprite field and erases keys whose end has passed. Keys
 * must be built before evaluation, and evaluation relies on the start order to stop early.
 */
#include "engine/render/key_frame_track.h"

#include <algorithm>

int BuildKeyFrameTrack(const KeyFrame* keys, KeyFrameTrack* track, int offset) {
  if (keys == nullptr || track == nullptr) return 0;
  for (const KeyFrame* k = keys; k->start != -1; ++k) {
    KeyFrame key = *k;
    key.start += offset;
    key.end += offset;
    // upper_bound lands after keys with the same start, so equal starts stay in insertion order.
    const auto at = std::upper_bound(track->begin(), track->end(), key.start,
                                     [](int32_t start, const KeyFrame& other) { return start < other.start; });
    track->insert(at, key);
  }
  return static_cast<int>(track->size());
}

bool EvaluateKeyFrameTrack(int t, KeyFrameTrack* track, SpriteSlot* sprite) {
  if (track == nullptr || sprite == nullptr) return false;
  for (auto it = track->begin(); it != track->end();) {
    const KeyFrame& k = *it;
    // The track is sorted by start, so no later key has begun yet.
    if (k.start > t) break;
    // A key ending exactly at t is still evaluated once, giving its end value.
    if (k.end < t) {
      it = track->erase(it);
      continue;
    }
    const int64_t d = static_cast<int64_t>(k.end) - k.start;
    // A zero-length key gives its start value; start 10, end 20, values 0 to 100 at t 15 gives 50.
    const int32_t v = d <= 0
                          ? k.start_value
                          : static_cast<int32_t>(k.start_value + (static_cast<int64_t>(k.end_value) - k.start_value) *
                                                                     (static_cast<int64_t>(t) - k.start) / d);
    switch (k.parameter) {
      case KEY_X:
        sprite->x = v;
        break;
      case KEY_Y:
        sprite->y = v;
        break;
      case KEY_ALPHA:
        sprite->alpha = v;
        break;
      case KEY_WIDTH:
        sprite->width = v;
        break;
      case KEY_HEIGHT:
        sprite->height = v;
        break;
      case KEY_ANGLE:
        // Wraps values from -256 upward into 0..255, e.g. -10 becomes 246 and 300 becomes 44.
        sprite->angle = static_cast<int32_t>((static_cast<int64_t>(v) + 256) % 256);
        break;
      case KEY_PIVOT_X:
        sprite->pivot_x = v;
        break;
      case KEY_PIVOT_Y:
        sprite->pivot_y = v;
        break;
      default:
        break;
    }
    ++it;
  }
  return track->empty();
}
