/* sinf, cosf and sincosf for the Windows build, in place of mingw's: the
 * game's rounds (humans' turns, the guns' spread) must come out bit for bit as
 * on Linux, where glibc computes them. windows/build-deps.sh builds glibc's
 * algorithm twice into libarmsincosf.a; this picks the build glibc would pick
 * on this CPU: the one with fused multiply-adds where FMA and AVX2 are usable,
 * the plain one elsewhere. */
#include <stdbool.h>

float gravenfold_sinf_sse2(float x);
float gravenfold_cosf_sse2(float x);
void gravenfold_sincosf_sse2(float x, float* s, float* c);
float gravenfold_sinf_fma(float x);
float gravenfold_cosf_fma(float x);
void gravenfold_sincosf_fma(float x, float* s, float* c);

static bool useFma(void) {
    /* Cached by the compiler's runtime; cheap after the first call. */
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2");
}

float sinf(float x) {
    return useFma() ? gravenfold_sinf_fma(x) : gravenfold_sinf_sse2(x);
}

float cosf(float x) {
    return useFma() ? gravenfold_cosf_fma(x) : gravenfold_cosf_sse2(x);
}

void sincosf(float x, float* s, float* c) {
    if (useFma()) {
        gravenfold_sincosf_fma(x, s, c);
    } else {
        gravenfold_sincosf_sse2(x, s, c);
    }
}
