/*
 * Gives each transformed kernel element its closed-form modulus, keeping only the phase, and
 * estimates output gains from g.
 */
#include "fft/raderkernel.h"

void raderKernel(const Complex* transformed, int64_t m, int64_t L, Real* kernel, int threads)
{
    const Real modulus = raderModulus(m, L);
    kernel[0] = raderKernelFirst(m);
    kernel[1] = 0;
#pragma omp parallel for schedule(static) num_threads(threads) if (m > (int64_t{1} << 14))
    for (int64_t c = 1; c < m; ++c) raderKernelElement(transformed[c], modulus, &kernel[2 * c], &kernel[2 * c + 1]);
}

void raderGains(Real g, int64_t L, Real* gain, Real* dcCorrection)
{
    // The two differ by X[0]'s own gain, g * share: for L = 5, 2.4 g - 1.6 g = 0.8 g.
    const Real share = static_cast<Real>(L - 1) / static_cast<Real>(L);
    *gain = 3 * g * share;
    *dcCorrection = 2 * g * share;
}
