// Fuzzes the animation-definition reader with arbitrary file bytes: whatever it keeps names
// patterns and pictures inside its tables, and every animation's frame can be found at any age.
#include "engine/data/animation.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz_support::InputFile file(".txt");
  std::vector<AnimTexture> textures;
  std::vector<AnimPattern> patterns;
  std::vector<Animation> animations;
  AnimationReader reader([](const char*) {}, [](const char*) {});
  reader.SetAnimationTables(&textures, &patterns, &animations);
  reader.LoadAnimationFile(file.Write(data, size).c_str(), nullptr);
  for (const AnimPattern& p : patterns) {
    if (p.texture < -1 || p.texture >= static_cast<int32_t>(textures.size())) __builtin_trap();
  }
  for (const Animation& a : animations) {
    if (a.count != static_cast<int32_t>(a.frames.size()) || a.total < 0) __builtin_trap();
    for (uint32_t age : {0u, 1u, 9u, 10u, 11u, 1000u, 0xFFFFFFFFu}) {
      const AnimFrame* f = GetAnimationFrame(a, age);
      if (f == nullptr) continue;
      if (f->pattern < 0 || f->pattern >= static_cast<int32_t>(patterns.size()) || f->duration < 0) __builtin_trap();
    }
  }
  return 0;
}
