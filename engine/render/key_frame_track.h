// Key-frame tracks: lists of timed value ramps for one sprite, evaluated once per frame on the
// main thread by the cut-ins and other scripted animations.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/sprite_slot.h"

enum KeyFrameParameter : int32_t {
  KEY_X = 1,
  KEY_Y = 2,
  KEY_ALPHA = 3,
  KEY_WIDTH = 4,
  KEY_HEIGHT = 5,
  KEY_ANGLE = 6,
  KEY_PIVOT_X = 7,
  KEY_PIVOT_Y = 8,
};

// A table of keys ends with a key whose start is -1.
struct KeyFrame {
  int32_t start;
  int32_t end;
  int32_t parameter;
  int32_t start_value;
  int32_t end_value;
};

// Kept in ascending start order; keys with equal starts keep the order they were added in.
using KeyFrameTrack = std::vector<KeyFrame>;

// Adds the keys (offset added to their frames) to the track; the number of keys in the track.
int BuildKeyFrameTrack(const KeyFrame* keys, KeyFrameTrack* track, int offset);
// Writes the values of the keys running at t into the sprite and drops the finished ones; true
// when the track is empty afterwards.
bool EvaluateKeyFrameTrack(int t, KeyFrameTrack* track, SpriteSlot* sprite);
