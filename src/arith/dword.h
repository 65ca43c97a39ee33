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

#include <cmath>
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

// --- Series far below the working precision ---------------------------
//
// The power series of the elements (log Gamma quotient, S) have terms that
// shrink at least fourfold, and past the first few they lie far below the
// working precision: a term of size 2^-k needs only 113 - k bits of its
// own for a result good to 2^-113.  binary128 emulates each operation in
// software, so those terms are summed in narrower types that
// the processor has: pairs of binary64 (106 bits, with the fused
// multiply-add) for terms below 2^-17, long double (64 bits) below 2^-56.
// Each tier's error is below 2^-103 resp. 3 2^-64 of a sum that is itself
// below 2^-17 4/3 resp. 2^-56 4/3, so both together add less than 2^-117
// to the result, and no lean (see horner3).

// A binary64 double word hi + lo, |lo| <= ulp(hi)/2.
struct Pair64 {
    double hi = 0, lo = 0;
};

// x (Real or long double) to 106 bits: its binary64 rounding and the
// rounding of what is left (exact for a long double: 64 - 53 bits).
template <class T>
inline Pair64 pairOf(T x)
{
    const double h = static_cast<double>(x);
    return {h, static_cast<double>(x - static_cast<T>(h))};
}

// a b + c, where a b and c do not cancel (of one sign, or |a b| <= |c|/2).
// The product a.hi b.hi is
// split exactly by the fused multiply-add, the cross terms join its error,
// and TwoSum adds the heads: each of the few roundings is of a low part,
// below 2^-104 of the result in all.
inline Pair64 mulAdd(Pair64 a, Pair64 b, Pair64 c)
{
    const double p = a.hi * b.hi;
    double e = std::fma(a.hi, b.hi, -p);
    e = std::fma(a.hi, b.lo, e);
    e = std::fma(a.lo, b.hi, e);
    const double s = c.hi + p;
    const double bb = s - c.hi;
    const double err = (c.hi - (s - bb)) + (p - bb);
    const double lo = err + (e + c.lo);
    const double h = s + lo;
    return {h, lo - (h - s)};
}

// sum_j c[from + j step] x^j over from + j step <= top in long double, as
// (Q_0 + x Q_1) + x^2 (Q_2 + x Q_3), Q_r(x^4) the terms with j = r (mod
// 4), each by Horner's rule in x^4: four independent recurrences, where
// the one of Horner's rule waits some 8 cycles on each step.  For x <=
// 1/4 and c_j >= 0 the chains' terms shrink 256-fold, and every term
// reaches the sum with a relative error of a few 2^-64, as with Horner's
// rule.  Fewer than 8 terms, Horner's rule.  (In the extended build,
// where long double is Real, the tier takes the terms below 2^-16 only for
// this speed, with the leading terms' roundings as they were.)
inline long double interleavedHorner(const long double* c, long from, long top, long step, long double x)
{
    const long n = (top - from) / step + 1;
    if (n < 8) {
        long double sum = 0;
        for (long i = top; i >= from; i -= step) sum = sum * x + c[i];
        return sum;
    }
    const long double x2 = x * x, x4 = x2 * x2;
    long double q[4] = {0, 0, 0, 0};
    long j = n - 1;
    for (; j % 4 != 3; --j) q[j % 4] = q[j % 4] * x4 + c[from + j * step];  // the incomplete top group
    for (; j >= 3; j -= 4) {
        q[3] = q[3] * x4 + c[from + j * step];
        q[2] = q[2] * x4 + c[from + (j - 1) * step];
        q[1] = q[1] * x4 + c[from + (j - 2) * step];
        q[0] = q[0] * x4 + c[from + (j - 3) * step];
    }
    return (q[0] + x * q[1]) + x2 * (q[2] + x * q[3]);
}

// sum_i c_i y^((i - from)/step) over i = from, from + step, ..., top by
// Horner's rule, all c_i >= 0 and y >= 0, the terms from pairFrom on in
// binary64 pairs and those from narrowFrom on in long double: c, cp and
// cn are the same coefficients in Real, as pairs and in long double.  The
// caller picks the tiers so that the terms from pairFrom on are below 2^-17
// and those from narrowFrom on below 2^-56 of (or, where the result may be
// small, absolutely) what the sum goes into; each tier's sum joins the next
// wider tier's recurrence where it left off, and the narrowed
// coefficients' roundings (2^-107 and 2^-65 of a term) are the only errors
// all arguments share.  In the extended build Real is long double and the
// callers leave the pairs out (pairFrom = narrowFrom).
inline Real horner3(const Real* c, const Pair64* cp, const long double* cn, long from, long pairFrom, long narrowFrom,
                    long top, long step, Real y)
{
    if (pairFrom < from) pairFrom = from;
    if (narrowFrom < pairFrom) narrowFrom = pairFrom;
    long i = top;
    long double tail = 0;
    if (i >= narrowFrom) {
        const long double yn = static_cast<long double>(y);
        tail = interleavedHorner(cn, narrowFrom, top, step, yn);
        i = narrowFrom - step;
    }
    if (i < pairFrom) {
        Real sum = static_cast<Real>(tail);
        for (; i >= from; i -= step) sum = sum * y + c[i];
        return sum;
    }
    const Pair64 yp = pairOf(y);
    Pair64 band = pairOf(tail);
    for (; i >= pairFrom; i -= step) band = mulAdd(band, yp, cp[i]);
    Real sum = static_cast<Real>(band.hi) + static_cast<Real>(band.lo);
    for (; i >= from; i -= step) sum = sum * y + c[i];
    return sum;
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

    // Where the sum is the larger in magnitude, as it is for nearly every
    // term of a long sum, FastTwoSum gives the same exact split as TwoSum
    // in half the operations: the bits do not depend on which was taken.
    void add(Real x)
    {
        if (prof::magnitudeAtLeast(sum, x)) {
            const Real s = sum + x;
            err += x - (s - sum);
            sum = s;
        } else {
            const DWord s = twoSum(sum, x);
            sum = s.hi;
            err += s.lo;
        }
    }
    // The same for a sum of terms that are never negative (the name says
    // so where it is used).
    void addNonNegative(Real x) { add(x); }
    void merge(const CompensatedSum& other)
    {
        add(other.sum);
        err += other.err;
    }
    DWord value() const { return twoSum(sum, err); }
};
