// The network's inner loops with AVX2: sixteen int16 lanes a register.
// Only this file is compiled with -mavx2 (CMakeLists.txt); the engine calls
// it only when the processor says it has AVX2 (network.cpp).
#include "eval/network/simd.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace {

// Lanes of the accumulator kept in registers at once.
constexpr int CHUNK = 128;
constexpr int LANES = 16;

void update_avx2(int16_t *out, const int16_t *in, const int16_t *const *add, int adds, const int16_t *const *sub,
                 int subs)
{
    for (int base = 0; base < SIMD_HIDDEN; base += CHUNK) {
        __m256i v[CHUNK / LANES];
        for (int j = 0; j < CHUNK / LANES; j++)
            v[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + base + j * LANES));
        for (int k = 0; k < adds; k++)
            for (int j = 0; j < CHUNK / LANES; j++)
                v[j] = _mm256_add_epi16(
                    v[j], _mm256_loadu_si256(reinterpret_cast<const __m256i *>(add[k] + base + j * LANES)));
        for (int k = 0; k < subs; k++)
            for (int j = 0; j < CHUNK / LANES; j++)
                v[j] = _mm256_sub_epi16(
                    v[j], _mm256_loadu_si256(reinterpret_cast<const __m256i *>(sub[k] + base + j * LANES)));
        for (int j = 0; j < CHUNK / LANES; j++)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + base + j * LANES), v[j]);
    }
}

// Sixteen clipped lanes times their weights, added pairwise into eight int32.
inline __m256i clipped_products(const int16_t *acc, const int16_t *weights)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi16(SIMD_CLIP);
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(acc));
    x = _mm256_min_epi16(_mm256_max_epi16(x, zero), top);
    return _mm256_madd_epi16(x, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weights)));
}

int32_t output_avx2(const int16_t *us, const int16_t *them, const int16_t *weights)
{
    __m256i sum = _mm256_setzero_si256();
    for (int i = 0; i < SIMD_HIDDEN; i += LANES) {
        sum = _mm256_add_epi32(sum, clipped_products(us + i, weights + i));
        sum = _mm256_add_epi32(sum, clipped_products(them + i, weights + SIMD_HIDDEN + i));
    }
    __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4e));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0xb1));
    return _mm_cvtsi128_si32(half);
}

}  // namespace

const NetworkKernels kernels_avx2 = {"avx2", update_avx2, output_avx2};
#else
const NetworkKernels kernels_avx2 = {"avx2", nullptr, nullptr};
#endif
