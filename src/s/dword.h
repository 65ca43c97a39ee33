// Double-word numbers: an unevaluated sum hi + lo of two Real with
// |lo| <= ulp(hi)/2, good to about twice the working precision.
//
// Sums over n characters are cancelled against constants multiplied by n
// (n R, n log q, ...).  A constant rounded to Real carries a relative error
// of up to eps/2 that n multiplies into an absolute error of n eps/2 -- far
// more than the sqrt(n) eps that the summation itself costs.  Such
// constants are therefore kept as double words, and the sums that meet
// them are compensated sums whose low part is kept too.
//
// The error-free transformations (Knuth's TwoSum, Dekker's FastTwoSum and
// Dekker's product) are exact in round-to-nearest; the
// program is built without value-changing optimisations, so they are
// evaluated as written.
#pragma once

#include "precision/profile.h"

#include <cstdint>

struct DWord {
    Real hi = 0, lo = 0;
};

// a + b exactly as s + e (any magnitudes).
inline DWord twoSum(Real a, Real b)
{
    const Real s = a + b;
    const Real bb = s - a;
    const Real e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// a + b exactly as s + e, for |a| >= |b| (or a == 0).
inline DWord fastTwoSum(Real a, Real b)
{
    const Real s = a + b;
    return {s, b - (s - a)};
}

// a b exactly as p + e: Dekker's product, with each factor split by
// Veltkamp's constant into two halves whose products are exact (both
// builds emulate the fused multiply-add in software, at hundreds of ns).
inline DWord twoProd(Real a, Real b)
{
    const Real p = a * b;
    const Real c = prof::splitter * a, a1 = c - (c - a), a2 = a - a1;
    const Real d = prof::splitter * b, b1 = d - (d - b), b2 = b - b1;
    return {p, ((a1 * b1 - p) + a1 * b2 + a2 * b1) + a2 * b2};
}

// A constant given as the sum of three binary64 numbers (159 bits, from a
// high-precision evaluation), as a double word of this build.
inline DWord fromBinary64(double a, double b, double c)
{
    const DWord s = twoSum(static_cast<Real>(a), static_cast<Real>(b));
    const DWord t = twoSum(s.lo, static_cast<Real>(c));
    const DWord u = fastTwoSum(s.hi, t.hi);
    return fastTwoSum(u.hi, u.lo + t.lo);
}

// log x as a double word without a common bias: the profile's unbiased
// logarithm times its scale (see prof::rlogUnscaled), the product exact.
inline DWord logDW(Real x)
{
    const Real l = prof::rlogUnscaled(x);
    if constexpr (prof::logScale[0] == 1 && prof::logScale[1] == 0) {
        return {l, 0};  // nothing to scale
    } else {
        const DWord p = twoProd(l, prof::logScale[0]);
        return fastTwoSum(p.hi, p.lo + l * prof::logScale[1]);
    }
}

inline DWord operator-(DWord a) { return {-a.hi, -a.lo}; }

inline DWord operator+(DWord a, DWord b)
{
    DWord s = twoSum(a.hi, b.hi);
    const DWord t = twoSum(a.lo, b.lo);
    s = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(s.hi, s.lo + t.lo);
}
inline DWord operator-(DWord a, DWord b) { return a + (-b); }

inline DWord operator*(DWord a, Real b)
{
    const DWord p = twoProd(a.hi, b);
    return fastTwoSum(p.hi, p.lo + a.lo * b);
}

inline DWord operator*(DWord a, DWord b)
{
    const DWord p = twoProd(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DWord operator/(DWord a, Real b)
{
    const Real h = a.hi / b;
    const DWord p = twoProd(h, b);
    return fastTwoSum(h, (((a.hi - p.hi) - p.lo) + a.lo) / b);
}

// A compensated running sum that keeps its low part (Ogita, Rump and
// Oishi's Sum2): each addition is split by TwoSum into the rounded sum and
// its exact error, and the errors are added up separately.  The result,
// hi + lo, is as accurate as a sum in twice the working precision rounded
// to a double word, for addends of any sign and size.  Sums of blocks are
// combined with merge, in block order.
struct CompensatedSum {
    Real sum = 0;
    Real err = 0;

    void add(Real x)
    {
        const DWord s = twoSum(sum, x);
        sum = s.hi;
        err += s.lo;
    }
    // The same for a sum of terms that are never negative: once the sum is
    // the larger, FastTwoSum gives the same split in half the operations.
    void addNonNegative(Real x)
    {
        if (sum >= x) {
            const Real s = sum + x;
            err += x - (s - sum);
            sum = s;
        } else {
            add(x);
        }
    }
    void merge(const CompensatedSum& other)
    {
        add(other.sum);
        err += other.err;
    }
    DWord value() const { return twoSum(sum, err); }
};
