/* sinf, cosf and sincosf for the browser build, in place of musl's: the
 * game's rounds (humans' turns, the guns' spread) must come out bit for bit as
 * on Linux, where glibc computes them. tools/build-sincosf.sh builds glibc's
 * algorithm into libarmsincosf.a; WebAssembly has no fused multiply-add, so
 * this is its plain build, the one glibc takes on CPUs without FMA. */

float gravenfold_sinf_plain(float x);
float gravenfold_cosf_plain(float x);
void gravenfold_sincosf_plain(float x, float* s, float* c);

float sinf(float x) {
    return gravenfold_sinf_plain(x);
}

float cosf(float x) {
    return gravenfold_cosf_plain(x);
}

void sincosf(float x, float* s, float* c) {
    gravenfold_sincosf_plain(x, s, c);
}
