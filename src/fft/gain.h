// The gain of a computed transform, measured by Parseval's identity and
// taken out.
#pragma once

#include "precision/profile.h"
#include "arith/dword.h"

#include <bit>
#include <cmath>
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

namespace gain_detail {

// A number in [-1/2, 1/2) that looks random, from an index alone
// (SplitMix64's finaliser): the same for every thread count.
inline double dither(uint64_t key)
{
    uint64_t z = key + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1p-53 - 0.5;
}

// The spacing of Real above |x|, as a binary64 number: 2^(e - p) for |x|
// in [2^(e-1), 2^e), p the bits of Real's significand (0 for x = 0, and
// where it lies below binary64's range, which no transform reaches).  From
// the bits of |x| rounded to binary64: its biased exponent is e + 1022,
// and the spacing's e - p + 1023.  The separation calls this four times an
// element, so it is inline and makes no library call where the spacing is
// a normal binary64 number.
inline double spacingAbove(Real x)
{
    const double a = std::fabs(static_cast<double>(x));
    if (!(a > 0) || !std::isfinite(a)) return 0;
    const auto bits = std::bit_cast<uint64_t>(a);
    int64_t biased = static_cast<int64_t>(bits >> 52);
    // |x| just below a power of two may round up to it in binary64: its
    // binade is then the one below.
    if ((bits & ((uint64_t{1} << 52) - 1)) == 0 && static_cast<Real>(a) > prof::rfabs(x)) --biased;
    const int64_t spacing = biased + 1 - prof::mantissaBits;
    if (biased > 0 && spacing > 0) return std::bit_cast<double>(static_cast<uint64_t>(spacing) << 52);
    // Subnormal a or spacing: the same from the library.
    int e = 0;
    if (std::frexp(a, &e) == 0.5 && static_cast<Real>(a) > prof::rfabs(x)) --e;
    return std::ldexp(1.0, e - prof::mantissaBits);
}

}  // namespace gain_detail

// x + t for |t| that may be far below half an ulp of x, rounded so that the
// mean over many elements is right: a dither of one ulp, uniform and taken
// from key alone (the same for every thread count), goes in before the
// rounding.  Rounded to nearest, x + t would give x back for every element.
// t and the dither are of the size of x's ulp, so binary64 holds them
// closely enough (to 2^-53 of an ulp): only the one addition to x is in
// Real, which in the binary128 build saves most of the cost.
//
// Adding a uniform dither of one ulp before the rounding gives x + t's
// neighbours with the probabilities that make the expected result x + t,
// at the cost of a random error of 0.29 ulp rms per element.
inline Real addOnAverage(Real x, double t, uint64_t key)
{
    return x + static_cast<Real>(t + gain_detail::dither(key) * gain_detail::spacingAbove(x));
}

// X_j <- X_j + c X_j for every j, each element by addOnAverage.
void applyGain(Complex* X, int64_t n, Real c);
