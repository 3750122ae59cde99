#include "engine/render/key_frame_track.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr KeyFrame kEnd{-1, 0, 0, 0, 0};

std::vector<int32_t> Starts(const KeyFrameTrack& track) {
  std::vector<int32_t> out;
  for (const KeyFrame& k : track) out.push_back(k.start);
  return out;
}

TEST(KeyFrameTrack, BuildingOffsetsAndKeepsStartOrderWithTableOrderOnTies) {
  EXPECT_EQ(BuildKeyFrameTrack(nullptr, nullptr, 0), 0);
  const KeyFrame first[] = {{0, 5, KEY_X, 0, 1}, {10, 15, KEY_Y, 0, 1}, kEnd};
  KeyFrameTrack track;
  EXPECT_EQ(BuildKeyFrameTrack(first, &track, 100), 2);
  EXPECT_EQ(Starts(track), (std::vector<int32_t>{100, 110}));
  EXPECT_EQ(track[0].end, 105);

  KeyFrameTrack tie;
  const KeyFrame held[] = {{10, 11, KEY_X, 1, 1}, {20, 21, KEY_X, 2, 2}, kEnd};
  const KeyFrame added[] = {{10, 12, KEY_ALPHA, 3, 3}, {0, 1, KEY_Y, 0, 0}, kEnd};
  BuildKeyFrameTrack(held, &tie, 0);
  EXPECT_EQ(BuildKeyFrameTrack(added, &tie, 0), 4);
  EXPECT_EQ(Starts(tie), (std::vector<int32_t>{0, 10, 10, 20}));
  EXPECT_EQ(tie[1].parameter, KEY_X);  // the earlier key with the same start stays first
  EXPECT_EQ(tie[2].parameter, KEY_ALPHA);
}

struct EvalCase {
  KeyFrame key;
  int t;
  int32_t SpriteSlot::*field;
  int32_t expected;
  bool over;
};

class KeyFrameEvaluation : public ::testing::TestWithParam<EvalCase> {};

TEST_P(KeyFrameEvaluation, WritesTheValueAtTheFrame) {
  const EvalCase& c = GetParam();
  const KeyFrame keys[] = {c.key, kEnd};
  KeyFrameTrack track;
  BuildKeyFrameTrack(keys, &track, 0);
  SpriteSlot s;
  s.*c.field = -12345;
  EXPECT_EQ(EvaluateKeyFrameTrack(c.t, &track, &s), c.over);
  EXPECT_EQ(s.*c.field, c.expected);
  EXPECT_EQ(s.x_end, 0);  // only start values are written
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFrameEvaluation,
    ::testing::Values(EvalCase{{10, 20, KEY_X, 0, 100}, 9, &SpriteSlot::x, -12345, false},  // not started
                      EvalCase{{10, 20, KEY_X, 0, 100}, 10, &SpriteSlot::x, 0, false},      // at start
                      EvalCase{{10, 20, KEY_X, 0, 100}, 13, &SpriteSlot::x, 30, false},
                      EvalCase{{10, 20, KEY_X, 0, 100}, 20, &SpriteSlot::x, 100, false},    // at end, still held
                      EvalCase{{10, 20, KEY_X, 0, 100}, 21, &SpriteSlot::x, -12345, true},  // past end: dropped
                      EvalCase{{0, 3, KEY_Y, 10, 0}, 1, &SpriteSlot::y, 7, false},          // truncated to zero
                      EvalCase{{0, 3, KEY_ALPHA, 0, -10}, 1, &SpriteSlot::alpha, -3, false},
                      EvalCase{{0, 0, KEY_WIDTH, 7, 99}, 0, &SpriteSlot::width, 7, false},  // zero length
                      EvalCase{{0, 0, KEY_WIDTH, 7, 99}, 1, &SpriteSlot::width, -12345, true},
                      EvalCase{{5, 2, KEY_HEIGHT, 4, 9}, 5, &SpriteSlot::height, -12345, true},  // end before start
                      EvalCase{{0, 10, KEY_PIVOT_X, 0, 10}, 4, &SpriteSlot::pivot_x, 4, false},
                      EvalCase{{0, 10, KEY_PIVOT_Y, 0, 10}, 4, &SpriteSlot::pivot_y, 4, false},
                      EvalCase{{0, 10, 9, 0, 10}, 4, &SpriteSlot::x, -12345, false}));  // unknown parameter

TEST(KeyFrameTrack, AngleWrapsAroundAFullTurn) {
  const KeyFrame keys[] = {{0, 10, KEY_ANGLE, 250, 260}, kEnd};
  KeyFrameTrack track;
  BuildKeyFrameTrack(keys, &track, 0);
  SpriteSlot s;
  std::vector<int32_t> seen;
  for (int t = 0; t <= 10; ++t) {
    EXPECT_FALSE(EvaluateKeyFrameTrack(t, &track, &s));
    seen.push_back(s.angle);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{250, 251, 252, 253, 254, 255, 0, 1, 2, 3, 4}));
  EXPECT_TRUE(EvaluateKeyFrameTrack(11, &track, &s));
  EXPECT_FALSE(EvaluateKeyFrameTrack(0, nullptr, &s));
  EXPECT_FALSE(EvaluateKeyFrameTrack(0, &track, nullptr));
}

TEST(KeyFrameTrack, ConsecutiveKeysHandOverAndTheTrackEnds) {
  const KeyFrame keys[] = {{0, 4, KEY_X, 0, 40}, {5, 9, KEY_X, 100, 140}, kEnd};
  KeyFrameTrack track;
  BuildKeyFrameTrack(keys, &track, 50);
  SpriteSlot s;
  EvaluateKeyFrameTrack(54, &track, &s);
  EXPECT_EQ(s.x, 40);
  EvaluateKeyFrameTrack(55, &track, &s);
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(track.size(), 1u);
  EXPECT_FALSE(EvaluateKeyFrameTrack(59, &track, &s));
  EXPECT_EQ(s.x, 140);
  EXPECT_TRUE(EvaluateKeyFrameTrack(60, &track, &s));
}

}  // namespace
