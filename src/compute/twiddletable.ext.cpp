// The extended build's twiddles: products of two table entries in binary64
// pairs, rounded once.
//
// With b = b1 T + b0 (0 <= b0 < T, T about sqrt(n/2)), the angle
// pi b/(2n) is the sum of pi b1 T/(2n) and pi b0/(2n), and
//   cos(x + y) = cos x cos y - sin x sin y,
//   sin(x + y) = sin x cos y + cos x sin y.
// The tables hold the cosines and sines of those two angles for every b0
// and b1 as binary64 pairs (106 bits), from their Taylor series in pairs:
// about 2 sqrt(n/2) entries, made in well under a millisecond per thousand.
// The products and sums are formed in pairs too (Dekker's product, Knuth's
// sum), so that each result is within some 2^-100 of the true value before
// the one rounding to 64 bits: within half an ulp and a hair, a little
// better than the library's sincosl of a rounded angle (up to an ulp), and
// some five times cheaper.  x + y <= pi/4, so cos x cos y >= 1/sqrt 2 >
// 4 sin x sin y: the difference loses no digits.
#include "compute/twiddletable.h"

#include <cmath>

namespace {

// a b exactly as hi + lo (Dekker's product with Veltkamp's split of each
// factor into 26- and 27-bit halves; no fused multiply-add is needed).
Pair64 exactProduct(double a, double b)
{
    constexpr double split = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ca = split * a, a1 = ca - (ca - a), a2 = a - a1;
    const double cb = split * b, b1 = cb - (cb - b), b2 = b - b1;
    return {p, ((a1 * b1 - p) + a1 * b2 + a2 * b1) + a2 * b2};
}

Pair64 normalized(double hi, double lo)
{
    const double s = hi + lo;
    return {s, lo - (s - hi)};
}

// a + b (any magnitudes): the heads by Knuth's TwoSum, the tails added.
Pair64 add(Pair64 a, Pair64 b)
{
    const double s = a.hi + b.hi;
    const double bb = s - a.hi;
    const double e = (a.hi - (s - bb)) + (b.hi - bb);
    return normalized(s, e + (a.lo + b.lo));
}

Pair64 negated(Pair64 a) { return {-a.hi, -a.lo}; }

// a b: the heads' product exactly, the cross terms added to its error.
Pair64 multiply(Pair64 a, Pair64 b)
{
    const Pair64 p = exactProduct(a.hi, b.hi);
    return normalized(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a / d for a small whole number d (exact in binary64): the head's
// quotient, and the remainder's (exact by Dekker's product) over d.
Pair64 divide(Pair64 a, double d)
{
    const double q = a.hi / d;
    const Pair64 back = exactProduct(q, d);
    return normalized(q, (((a.hi - back.hi) - back.lo) + a.lo) / d);
}

// pi as a binary64 pair (its first 106 bits).
constexpr Pair64 piPair{3.141592653589793116, 1.2246467991473532072e-16};

// Terms of the two series in u = x^2, alternating and falling at least
// sixfold: x^(2k) / (2k)! and x^(2k) / (2k+1)! for k <= 15 are below
// 2^-118 for x <= pi/4.
constexpr int seriesTerms = 16;

struct Series {
    Pair64 cosine[seriesTerms], sine[seriesTerms];  // (-1)^k / (2k)!, (-1)^k / (2k+1)!
    Series()
    {
        Pair64 f{1, 0};
        for (int k = 0; k < seriesTerms; ++k) {
            if (k > 0) f = divide(f, 2.0 * k);  // 1/(2k)!
            cosine[k] = k % 2 ? negated(f) : f;
            f = divide(f, 2.0 * k + 1);  // 1/(2k+1)!
            sine[k] = k % 2 ? negated(f) : f;
        }
    }
};

// cos x and sin x, 0 <= x <= pi/4, by Horner's rule in u = x^2: each step
// adds a term to at most a third of it of the other sign, so no step
// cancels.
void cosSin(Pair64 x, const Series& series, Pair64* c, Pair64* s)
{
    const Pair64 u = multiply(x, x);
    Pair64 pc = series.cosine[seriesTerms - 1], ps = series.sine[seriesTerms - 1];
    for (int k = seriesTerms - 2; k >= 0; --k) {
        pc = add(series.cosine[k], multiply(u, pc));
        ps = add(series.sine[k], multiply(u, ps));
    }
    *c = pc;
    *s = multiply(x, ps);
}

// pi b/(2n) as a pair: b/(2n) is b's quotient by 2n (both below 2^53)
// with its remainder's share, times pi.
Pair64 angle(int64_t b, int64_t n)
{
    const double twoN = 2.0 * static_cast<double>(n);
    return multiply(piPair, divide(Pair64{static_cast<double>(b), 0}, twoN));
}

Real toReal(Pair64 x) { return static_cast<Real>(x.hi) + static_cast<Real>(x.lo); }

}  // namespace

TwiddleTable::TwiddleTable(int64_t n) : n_(n)
{
    const int64_t top = n / 2;  // the largest b
    while (step_ * step_ <= top) ++step_;
    const int64_t coarse = top / step_ + 1;
    const Series series;
    fineCos_.resize(static_cast<std::size_t>(step_));
    fineSin_.resize(fineCos_.size());
    coarseCos_.resize(static_cast<std::size_t>(coarse));
    coarseSin_.resize(coarseCos_.size());
    for (int64_t b0 = 0; b0 < step_; ++b0)
        cosSin(angle(b0, n), series, &fineCos_[static_cast<std::size_t>(b0)], &fineSin_[static_cast<std::size_t>(b0)]);
    for (int64_t b1 = 0; b1 < coarse; ++b1)
        cosSin(angle(b1 * step_, n), series, &coarseCos_[static_cast<std::size_t>(b1)],
               &coarseSin_[static_cast<std::size_t>(b1)]);
}

void TwiddleTable::ofQuarter(int64_t b, Real* c, Real* s) const
{
    const auto b1 = static_cast<std::size_t>(b / step_), b0 = static_cast<std::size_t>(b % step_);
    const Pair64 cx = coarseCos_[b1], sx = coarseSin_[b1], cy = fineCos_[b0], sy = fineSin_[b0];
    *c = toReal(add(multiply(cx, cy), negated(multiply(sx, sy))));
    *s = toReal(add(multiply(sx, cy), multiply(cx, sy)));
}

void TwiddleTable::at(int64_t m, Real* c, Real* s) const
{
    const TwiddleReduction r = reduceTwiddle(m, n_);
    Real cs, sn;
    ofQuarter(r.b, &cs, &sn);
    *c = r.negate ? -(r.swap ? sn : cs) : (r.swap ? sn : cs);
    *s = r.swap ? cs : sn;
}
