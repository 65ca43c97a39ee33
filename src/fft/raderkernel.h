// What Rader's algorithm of a prime L knows in closed form.
//
// With h a generator of the units modulo L, the convolution's kernel is
// v[c] = w_L^(h^-c), c < m = L - 1, and its transform
//
//   DFT(v)[c] = sum_r chi_c(r) e^{-2 pi i r/L},   chi_c(h^-b) = e^{-2 pi i b c/m},
//
// is a Gauss sum: of modulus sqrt(L) for c != 0 (chi_c a character other
// than the principal one), and the sum of the L-th roots of unity other
// than 1, -1, for c = 0.  The computed transform of v carries the gain of
// the transform that made it; setting each element to its known modulus
// leaves only its phase error, which has no sign, and the kernel no gain.
//
// The gains of Rader's outputs are measured where the transform is short
// enough to be run once more at plan time (shorttransform.cpp,
// splittransform.cpp).  Above that, the measured rule of thumb: the
// outputs other than X[0] carry about three times the gain g of the
// transform of m (1543: -0.83 eps against g = -0.26 for FFTW's 1542, 263:
// 0.54), X[0] = x[0] + U[0] once; with the energy of random input, a share
// (L - 1)/L of each output's.
#pragma once

#include "precision/profile.h"

#include <cstdint>

// kernel[c] (re, im interleaved) = transformed[c] / m given its modulus,
// sqrt(L)/m for c != 0 and -1/m at c = 0, on `threads` threads for a
// long m.
void raderKernel(const Complex* transformed, int64_t m, int64_t L, Real* kernel, int threads = 1);

// The same one element at a time, for a kernel spread over processes:
// element c != 0 is transformed given the modulus raderModulus(m, L),
// element 0 is raderKernelFirst(m), bit for bit those of raderKernel.
inline Real raderModulus(int64_t m, int64_t L) { return prof::rsqrt(static_cast<Real>(L)) / static_cast<Real>(m); }
inline Real raderKernelFirst(int64_t m) { return -1 / static_cast<Real>(m); }
inline void raderKernelElement(const Complex& transformed, Real modulus, Real* re, Real* im)
{
    const Real a = transformed[0], b = transformed[1];
    const Real scale = modulus / prof::rsqrt(a * a + b * b);
    *re = a * scale;
    *im = b * scale;
}

// The gain common to the outputs other than X[0] and the correction that
// gives it to X[0], for a convolution by a transform of gain g, by that
// rule of thumb.
void raderGains(Real g, int64_t L, Real* gain, Real* dcCorrection);
