// Row kernels that put a row of source colours onto a row of 32-bit target pixels. Both the fast
// and the general path end in them, so the two give the same pixels.
#pragma once

#include <cstdint>

namespace plat::raster {

// src: 0xAARRGGBB colours; before use each is ORed with src_or and its alpha multiplied by
// opacity (0..255). Every destination pixel is written, ORed with dst_or.
using BlendRowFn = void (*)(const uint32_t* src, uint32_t* dst, int n, uint32_t opacity, uint32_t src_or,
                            uint32_t dst_or);

// Widens n A4R4G4B4 pixels to 0xAARRGGBB (each 4-bit value times 17).
using ExpandRowFn = void (*)(const uint16_t* src, uint32_t* dst, int n);

struct BlendKernels {
  ExpandRowFn expand_a4r4g4b4;
  BlendRowFn copy;    // blending off
  BlendRowFn over;    // SRCALPHA, INVSRCALPHA, ADD
  BlendRowFn add;     // SRCALPHA, ONE, ADD
  BlendRowFn sub;     // SRCALPHA, ONE, SUBTRACT
  BlendRowFn revsub;  // SRCALPHA, ONE, REVSUBTRACT
};

// The portable kernels and, where the processor has them, the SSE2 and AVX2 ones.
const BlendKernels& ScalarBlendKernels();
const BlendKernels* Sse2BlendKernels();  // null when unavailable
const BlendKernels* Avx2BlendKernels();  // null when unavailable

// The kernels in use: the widest the processor has, up to the level set (default: no limit).
// Tests and benchmarks lower the level to compare the kernels.
enum class SimdLevel { kNone = 0, kSse2 = 1, kAvx2 = 2 };
const BlendKernels& ActiveBlendKernels();
void SetSimdLevel(SimdLevel level);

// Any factors and operation (factors ZERO, ONE, SRCALPHA, INVSRCALPHA; ops ADD, SUBTRACT,
// REVSUBTRACT), one pixel at a time.
void BlendRowGeneric(const uint32_t* src, uint32_t* dst, int n, uint32_t src_factor, uint32_t dst_factor, uint32_t op,
                     uint32_t dst_or);

}  // namespace plat::raster
