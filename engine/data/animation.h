// Animation definitions: the pattern pictures, the patterns cut from them and the animations (runs
// of patterns with durations, offsets and sizes), read from a text member of "data.fpk".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/sprite_slot.h"

struct AnimTexture {
  int32_t id = 0;
  // Upper-cased.
  char name[260] = {};
};

struct AnimPattern {
  int32_t id = 0;
  // As written; compared exactly.
  char name[20] = {};
  // -1 when no picture was named before it.
  int32_t texture = -1;
  SpriteRect rect;
};

struct AnimFrame {
  int32_t index = 0;
  int32_t pattern = 0;
  // Added to the sprite's position.
  int32_t x = 0, y = 0;
  // Drawn size before the sprite's own per-cent scale; negative mirrors.
  int32_t width = 0, height = 0;
  int32_t duration = 0;
};

struct Animation {
  int32_t id = 0;
  // Upper-cased; found without regard to case.
  char name[20] = {};
  int32_t total = 0;
  int32_t count = 0;
  std::vector<AnimFrame> frames;
};

// Pattern picture i is drawn from this texture slot + i; only four fit before the effects' slot.
inline constexpr int32_t kAnimTextureFirstSlot = 18;
inline constexpr int32_t kAnimTextureSlots = 4;

// Reads definition files into the tables it is given, remembering the last file read so that the
// same file is not read twice.
class AnimationReader {
 public:
  using Sink = std::function<void(const char*)>;
  // Error boxes, and the log that takes the duplicate-pattern notes.
  AnimationReader(Sink error_box, Sink log) : error_box_(std::move(error_box)), log_(std::move(log)) {}

  void SetAnimationTables(std::vector<AnimTexture>* textures, std::vector<AnimPattern>* patterns,
                          std::vector<Animation>* animations);
  // False after its box when the file cannot be read or is empty; lines that do not read are
  // reported and dropped, the rest kept.
  bool LoadAnimationFile(const char* file, const char* archive);

  int32_t FindAnimation(const char* name) const;
  int32_t FindAnimPattern(const char* name) const;
  int32_t FindOrAddAnimTexture(const char* name);

 private:
  enum class State { kTop, kPatterns, kAnimations, kInAnimation, kStopped };
  void ReadLine(const std::string& line, int32_t number);
  void ReadPattern(const std::string& line, int32_t number);
  void ReadFrame(const std::string& line, int32_t number);
  // An error box of a format taking the line number and the line.
  void Report(const char* format, int32_t number, const std::string& line);

  Sink error_box_;
  Sink log_;
  std::vector<AnimTexture>* textures_ = nullptr;
  std::vector<AnimPattern>* patterns_ = nullptr;
  std::vector<Animation>* animations_ = nullptr;
  std::string last_file_;
  std::string last_archive_;
  int32_t current_texture_ = -1;
  State state_ = State::kTop;
  Animation open_;
};

// The frame of `animation` shown `elapsed` frames after its start, its length reduced by the
// animation's total; null for an animation without frames or length.
const AnimFrame* GetAnimationFrame(const Animation& animation, uint32_t elapsed);
