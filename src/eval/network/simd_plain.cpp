// The network's inner loops in plain C++, for any processor.
#include "eval/network/simd.h"

namespace {

void update_plain(int16_t *out, const int16_t *in, const int16_t *const *add, int adds, const int16_t *const *sub,
                  int subs)
{
    for (int i = 0; i < SIMD_HIDDEN; i++) {
        // Summed in int and cut to int16 once at the end, which gives the same lanes as the
        // wrapping 16-bit adds of the SIMD paths. in[i] is read before out[i] is written, so both
        // may be one array.
        int v = in[i];
        for (int k = 0; k < adds; k++)
            v += add[k][i];
        for (int k = 0; k < subs; k++)
            v -= sub[k][i];
        out[i] = static_cast<int16_t>(v);
    }
}

int clip(int x) { return x < 0 ? 0 : x > SIMD_CLIP ? SIMD_CLIP : x; }

int32_t output_plain(const int16_t *us, const int16_t *them, const int16_t *weights)
{
    int32_t sum = 0;
    for (int i = 0; i < SIMD_HIDDEN; i++)
        sum += clip(us[i]) * weights[i] + clip(them[i]) * weights[SIMD_HIDDEN + i];
    return sum;
}

}  // namespace

const NetworkKernels kernels_plain = {"plain", update_plain, output_plain};
