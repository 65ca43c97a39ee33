// The gain of a computed transform, measured by Parseval's identity and
// taken out.
#pragma once

#include "precision/profile.h"
#include "s/dword.h"

#include <cstdint>

// The relative correction c that brings the computed unnormalised DFT X of
// x (n elements each) back to Parseval's identity
//     sum |X_j|^2 = n sum |x_m|^2:
// with rho = sum |X|^2 / (n sum |x|^2), X (1 + c) satisfies it for
// c = 1/sqrt(rho) - 1.  Both sums are formed in double words over fixed
// blocks combined in block order, so c does not depend on the thread count.
// 0 when either sum is 0 or not finite.
// withoutMean leaves element 0 out of the identity (see gain.cpp): for the
// even sequences, whose element 0 is the principal character.
Real gainCorrection(const Complex* x, const Complex* X, int64_t n, bool withoutMean);

// x + t for |t| that may be far below half an ulp of x, rounded so that the
// mean over many elements is right: a dither of one ulp, uniform and taken
// from key alone (the same for every thread count), goes in before the
// rounding.  Rounded to nearest, x + t would give x back for every element.
// t and the dither are of the size of x's ulp, so binary64 holds them
// closely enough (to 2^-53 of an ulp): only the one addition to x is in
// Real, which in the binary128 build saves most of the cost.
Real addOnAverage(Real x, double t, uint64_t key);

// X_j <- X_j + c X_j for every j, each element by addOnAverage.
void applyGain(Complex* X, int64_t n, Real c);
