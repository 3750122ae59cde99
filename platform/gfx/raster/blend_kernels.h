// Row kernels that put a row of source colours onto a row of 32-bit target pixels. Both the fast
// and the general path end in them, so the two give the same pixels.
#pragma once

#include <cstdint>

namespace plat::raster {

// src: 0xAARRGGBB colours; before use each is ORed with src_or and its alpha multiplied by
// opacity (0..255). Every destination pixel is written, ORed with dst_or.
using BlendRowFn = void (*)(const uint32_t* src, uint32_t* dst, int n, uint32_t opacity, uint32_t src_or,
                            uint32_t dst_or);

struct BlendKernels {
  BlendRowFn copy;    // blending off
  BlendRowFn over;    // SRCALPHA, INVSRCALPHA, ADD
  BlendRowFn add;     // SRCALPHA, ONE, ADD
  BlendRowFn sub;     // SRCALPHA, ONE, SUBTRACT
  BlendRowFn revsub;  // SRCALPHA, ONE, REVSUBTRACT
};

// The portable kernels and, where the processor has them, the AVX2 ones.
const BlendKernels& ScalarBlendKernels();
const BlendKernels* Avx2BlendKernels();  // null when unavailable

// The kernels in use: AVX2 when available and SIMD is enabled, else the portable ones.
const BlendKernels& ActiveBlendKernels();
void SetSimdEnabled(bool enabled);  // tests and benchmarks compare both

// Any factors and operation (factors ZERO, ONE, SRCALPHA, INVSRCALPHA; ops ADD, SUBTRACT,
// REVSUBTRACT), one pixel at a time.
void BlendRowGeneric(const uint32_t* src, uint32_t* dst, int n, uint32_t src_factor, uint32_t dst_factor, uint32_t op,
                     uint32_t dst_or);

}  // namespace plat::raster
