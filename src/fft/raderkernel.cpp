#include "fft/raderkernel.h"

void raderKernel(const Complex* transformed, int64_t m, int64_t L, Real* kernel, int threads)
{
    const Real length = static_cast<Real>(m);
    const Real modulus = prof::rsqrt(static_cast<Real>(L)) / length;
    kernel[0] = -1 / length;
    kernel[1] = 0;
#pragma omp parallel for schedule(static) num_threads(threads) if (m > (int64_t{1} << 14))
    for (int64_t c = 1; c < m; ++c) {
        const Real re = transformed[c][0], im = transformed[c][1];
        const Real scale = modulus / prof::rsqrt(re * re + im * im);
        kernel[2 * c] = re * scale;
        kernel[2 * c + 1] = im * scale;
    }
}

void raderGains(Real g, int64_t L, Real* gain, Real* dcCorrection)
{
    const Real share = static_cast<Real>(L - 1) / static_cast<Real>(L);
    *gain = 3 * g * share;
    *dcCorrection = 2 * g * share;
}
