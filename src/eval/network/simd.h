// The network's two inner loops, written three times: plain C++, SSE2 and
// AVX2.  Each path gives exactly the same integers (the sums are exact in
// every one), so that the engine's choice of path never changes a score.
//
// This header is included by the AVX2 file, which is compiled with -mavx2:
// it holds declarations and constants only, so that no inline function is
// compiled there for a processor without AVX2 and then chosen by the linker
// for the rest of the program.
#pragma once

#include <cstdint>

// The hidden layer's width a side (format.h's NETWORK_HIDDEN, checked there).
constexpr int SIMD_HIDDEN = 256;
// The top of a hidden neuron's clipped value (format.h's NETWORK_QA).
constexpr int SIMD_CLIP = 255;

// out[i] = in[i] + the sum of add[k][i] - the sum of sub[k][i], for i below
// SIMD_HIDDEN, in int16 arithmetic (out may be in).
using AccumulatorKernel = void (*)(int16_t *out, const int16_t *in, const int16_t *const *add, int adds,
                                   const int16_t *const *sub, int subs);
// The sum over i below SIMD_HIDDEN of clip(us[i]) * weights[i] plus
// clip(them[i]) * weights[SIMD_HIDDEN + i], clip(x) = min(max(x, 0),
// SIMD_CLIP).  The caller keeps the weights small enough for int32.
using OutputKernel = int32_t (*)(const int16_t *us, const int16_t *them, const int16_t *weights);

enum SimdPath { SIMD_PLAIN, SIMD_SSE2, SIMD_AVX2, SIMD_PATH_COUNT };

struct NetworkKernels {
    const char *name;  // "plain", "sse2", "avx2"
    AccumulatorKernel update;
    OutputKernel output;
};

// kernels_plain is always there; the others are null where the build has
// no such path (another processor family).
extern const NetworkKernels kernels_plain;
extern const NetworkKernels kernels_sse2;
extern const NetworkKernels kernels_avx2;
