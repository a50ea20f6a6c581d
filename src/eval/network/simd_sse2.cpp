// The network's inner loops with SSE2 (every x86-64 processor has it):
// eight int16 lanes a register.
#include "eval/network/simd.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>

namespace {

// Lanes of the accumulator kept in registers at once.
constexpr int CHUNK = 64;
constexpr int LANES = 8;

void update_sse2(int16_t *out, const int16_t *in, const int16_t *const *add, int adds, const int16_t *const *sub,
                 int subs)
{
    // Each of the four rounds holds 64 lanes in eight registers through all the adds and subs, so
    // the accumulator is read once and written once. A chunk is stored only after it is fully
    // loaded, which lets out be in.
    for (int base = 0; base < SIMD_HIDDEN; base += CHUNK) {
        __m128i v[CHUNK / LANES];
        for (int j = 0; j < CHUNK / LANES; j++)
            v[j] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + base + j * LANES));
        for (int k = 0; k < adds; k++)
            for (int j = 0; j < CHUNK / LANES; j++)
                v[j] =
                    _mm_add_epi16(v[j], _mm_loadu_si128(reinterpret_cast<const __m128i *>(add[k] + base + j * LANES)));
        for (int k = 0; k < subs; k++)
            for (int j = 0; j < CHUNK / LANES; j++)
                v[j] =
                    _mm_sub_epi16(v[j], _mm_loadu_si128(reinterpret_cast<const __m128i *>(sub[k] + base + j * LANES)));
        for (int j = 0; j < CHUNK / LANES; j++)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + base + j * LANES), v[j]);
    }
}

// Eight clipped lanes times their weights, added pairwise into four int32.
inline __m128i clipped_products(const int16_t *acc, const int16_t *weights)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi16(SIMD_CLIP);
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(acc));
    // The clip comes before the multiply: lanes then lie in 0 to 255, and a pair of products sums
    // to at most 2 * 255 * 127 = 64770, well inside its int32.
    x = _mm_min_epi16(_mm_max_epi16(x, zero), top);
    return _mm_madd_epi16(x, _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights)));
}

int32_t output_sse2(const int16_t *us, const int16_t *them, const int16_t *weights)
{
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < SIMD_HIDDEN; i += LANES) {
        sum = _mm_add_epi32(sum, clipped_products(us + i, weights + i));
        sum = _mm_add_epi32(sum, clipped_products(them + i, weights + SIMD_HIDDEN + i));
    }
    // Folds four lanes into one: 0x4e swaps the halves, so a, b, c, d become a+c, b+d and the same
    // again; 0xb1 swaps neighbours, leaving a+b+c+d in the lowest lane.
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4e));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xb1));
    return _mm_cvtsi128_si32(sum);
}

}  // namespace

const NetworkKernels kernels_sse2 = {"sse2", update_sse2, output_sse2};
#else
// Null pointers mark the path as absent; network_best_kernels tests update before it picks this
// table.
const NetworkKernels kernels_sse2 = {"sse2", nullptr, nullptr};
#endif
