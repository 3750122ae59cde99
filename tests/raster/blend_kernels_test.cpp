// The channel arithmetic and the row kernels: exact rounding, and SIMD kernels equal to the
// portable ones and to the generic factor blend.
#include "platform/gfx/raster/blend_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "platform/gfx/raster/pixel_math.h"
#include "tests/raster/raster_fixture.h"
#include "tests/support/odd_files.h"

namespace {

using namespace plat::raster;

// Runs Div255 on every product of two channels, 0 to 255·255 = 65025, against the test's own
// round-to-nearest division; ASSERT stops at the first mismatch and prints the input.
TEST(ChannelArithmetic, DivideBy255RoundsToNearestOverTheWholeRange) {
  for (uint32_t x = 0; x <= 255 * 255; ++x) ASSERT_EQ(plat::raster::Div255(x), raster_test::RoundDiv255(x)) << x;
}

// Each nibble widens to a byte by repeating itself (F to FF, A to AA, 0 to 00), and for every
// seventh 16-bit value, expanding and then narrowing gives back the same value.
TEST(ChannelArithmetic, FourBitPixelsExpandAndNarrowLikeTheLoaders) {
  EXPECT_EQ(ExpandA4R4G4B4(0xF1A0), 0xFF11AA00u);
  EXPECT_EQ(NarrowA4R4G4B4(0x80FF7F10), 0x8F71);
  for (uint32_t v = 0; v < 0x10000; v += 7) EXPECT_EQ(NarrowA4R4G4B4(ExpandA4R4G4B4(static_cast<uint16_t>(v))), v);
}

// Reason shown by the table rows for a kernel set whose pointer is null.
constexpr char kLacking[] = "this processor lacks them";

// Every set of row kernels by name, null where this processor lacks it; the portable set first
// when asked.
std::vector<std::pair<const char*, const BlendKernels*>> KernelSets(bool with_portable) {
  std::vector<std::pair<const char*, const BlendKernels*>> sets;
  if (with_portable) sets.emplace_back("portable kernels", &ScalarBlendKernels());
  sets.emplace_back("SSE2 kernels", Sse2BlendKernels());
  sets.emplace_back("AVX2 kernels", Avx2BlendKernels());
  return sets;
}

// Each pixel gets random bits, then by a one-in-three draw has its alpha cleared to zero, forced
// to 0xFF, or left random.
std::vector<uint32_t> RandomRow(std::mt19937& rng, int n) {
  std::vector<uint32_t> row(n);
  for (auto& p : row) {
    p = rng();
    int kind = static_cast<int>(rng() % 3);
    if (kind == 0) p &= 0x00FFFFFF;
    if (kind == 1) p |= 0xFF000000;
  }
  // Runs of eight and of sixteen alike pixels reach the all-transparent and all-opaque shortcuts.
  for (int i = 16; i < 24 && i < n; ++i) row[i] &= 0x00FFFFFF;
  // Rows shorter than 64 get only part of these runs, since every loop stops at n.
  for (int i = 24; i < 32 && i < n; ++i) row[i] |= 0xFF000000;
  for (int i = 32; i < 48 && i < n; ++i) row[i] &= 0x00FFFFFF;
  for (int i = 48; i < 64 && i < n; ++i) row[i] |= 0xFF000000;
  return row;
}

// For each SIMD set, every row kernel runs on the same source over two copies of one destination,
// one copy with the portable kernel and one with the SIMD kernel; lengths 0, 1, 7, 8, 9, 33 and
// 100 sit on both sides of multiples of eight.
TEST(BlendKernels, SimdKernelsEqualThePortableOnes) {
  const BlendKernels& scalar = ScalarBlendKernels();
  testing_support::TableRows rows;
  for (const auto& [name, simd] : KernelSets(false)) {
    // When Made returns false the set is skipped, so a null kernel pointer is never called.
    if (!rows.Made(name, simd != nullptr, kLacking)) continue;
    // Reseeded for each set, so every SIMD set sees the same rows and arguments.
    std::mt19937 rng(7);
    // Pointers to members let one loop call the same kernel in the portable set and in the SIMD
    // set.
    const BlendRowFn BlendKernels::*members[] = {&BlendKernels::copy, &BlendKernels::over, &BlendKernels::add,
                                                 &BlendKernels::sub, &BlendKernels::revsub};
    for (auto member : members) {
      for (int n : {0, 1, 7, 8, 9, 33, 100}) {
        for (uint32_t opacity : {0u, 1u, 128u, 200u, 255u}) {
          // Every combination of the two trailing arguments, 0 and 0xFF000000, is tried for each
          // length and opacity.
          for (uint32_t src_or : {0u, 0xFF000000u}) {
            for (uint32_t dst_or : {0u, 0xFF000000u}) {
              auto src = RandomRow(rng, n), dst = RandomRow(rng, n);
              // Both copies start as the same destination, so any difference between a and b comes
              // from the kernels alone.
              auto a = dst, b = dst;
              (scalar.*member)(src.data(), a.data(), n, opacity, src_or, dst_or);
              (simd->*member)(src.data(), b.data(), n, opacity, src_or, dst_or);
              ASSERT_EQ(a, b) << "n " << n << " opacity " << opacity;
            }
          }
        }
      }
    }
  }
  END_TABLE_ROWS(rows);
}

// 65541 inputs cover all 16-bit values; the last five wrap to 0 through 4 under the uint16_t cast,
// leaving a tail of five after the last multiple of eight.
TEST(BlendKernels, FourBitRowsWidenAlikeOnEveryKernelSet) {
  std::vector<uint16_t> all(65536 + 5);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint16_t>(i);
  std::vector<uint32_t> want(all.size());
  for (size_t i = 0; i < all.size(); ++i) want[i] = ExpandA4R4G4B4(all[i]);
  testing_support::TableRows rows;
  for (const auto& [name, k] : KernelSets(true)) {
    if (!rows.Made(name, k != nullptr, kLacking)) continue;
    std::vector<uint32_t> got(all.size());
    k->expand_a4r4g4b4(all.data(), got.data(), static_cast<int>(all.size()));
    EXPECT_EQ(got, want);
  }
  END_TABLE_ROWS(rows);
}

// Each case pairs a specialised kernel with the source factor, destination factor and operation
// the generic blend gets for it; the kernel runs at opacity 255 with both trailing arguments zero.
TEST(BlendKernels, SpecialisedKernelsEqualTheGenericFactorBlend) {
  struct Case {
    BlendRowFn BlendKernels::*member;
    uint32_t src, dst, op;
  };
  const Case cases[] = {
      {&BlendKernels::over, kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOpAdd},
      {&BlendKernels::add, kBlendSrcAlpha, kBlendOne, kBlendOpAdd},
      {&BlendKernels::sub, kBlendSrcAlpha, kBlendOne, kBlendOpSubtract},
      {&BlendKernels::revsub, kBlendSrcAlpha, kBlendOne, kBlendOpRevSubtract},
      {&BlendKernels::copy, kBlendOne, kBlendZero, kBlendOpAdd},
  };
  // Not reseeded per set, so each kernel set is tested on different random rows.
  std::mt19937 rng(11);
  testing_support::TableRows rows;
  for (const auto& [name, k] : KernelSets(true)) {
    if (!rows.Made(name, k != nullptr, kLacking)) continue;
    for (const Case& c : cases) {
      // 300 pixels take in all the fixed runs at 16 to 63 plus a long random stretch.
      auto src = RandomRow(rng, 300), dst = RandomRow(rng, 300);
      auto a = dst, b = dst;
      (k->*c.member)(src.data(), a.data(), 300, 255, 0, 0);
      BlendRowGeneric(src.data(), b.data(), 300, c.src, c.dst, c.op, 0);
      EXPECT_EQ(a, b) << name;
    }
  }
  END_TABLE_ROWS(rows);
}

TEST(BlendKernels, OrdinaryBlendFollowsTheRoundingRule) {
  // 0x80 alpha, source channel 0xFF over 0x00: 255·128/255 = 128; destination alpha 0x40 becomes
  // (128·128 + 64·127)/255 = 96.13 -> 96.
  uint32_t src = 0x80FF0000, dst = 0x40000000;
  ScalarBlendKernels().over(&src, &dst, 1, 255, 0, 0);
  EXPECT_EQ(dst, 0x60800000u);
  // Opacity 128 on top: alpha 0x80·128/255 = 64.25 -> 64.
  uint32_t dst2 = 0xFF000000;
  ScalarBlendKernels().over(&src, &dst2, 1, 128, 0, 0);
  // On opaque black the red channel becomes 255·64/255 = 64, the only channel this mask checks.
  EXPECT_EQ(dst2 & 0x00FF0000, 64u << 16);
}

}  // namespace
