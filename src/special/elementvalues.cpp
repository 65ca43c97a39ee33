#include "special/elementvalues.h"

#include "special/gammaquotient_coefficients.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>

namespace {

// The coefficients a_k as double words of this build, and how many of
// them reach the working precision at u = 1/2.
struct GammaQuotientSeries {
    std::array<DWord, gammaQuotientTerms> a{};
    std::array<Real, gammaQuotientTerms> heads{};  // a[k].hi
    // The heads rounded to long double, for the terms far below the
    // working precision (an exact copy in the extended build).
    std::array<long double, gammaQuotientTerms> narrow{};
    // And to 106 bits, as binary64 pairs (the first two of the three).
    std::array<Pair64, gammaQuotientTerms> pairs{};
    int terms = gammaQuotientTerms;

    GammaQuotientSeries()
    {
        for (int k = 0; k < gammaQuotientTerms; ++k) {
            const double* c = gammaQuotientCoefficients[k];
            a[static_cast<std::size_t>(k)] = fromBinary64(c[0], c[1], c[2]);
            narrow[static_cast<std::size_t>(k)] = static_cast<long double>(a[static_cast<std::size_t>(k)].hi);
            pairs[static_cast<std::size_t>(k)] = {c[0], c[1]};
            heads[static_cast<std::size_t>(k)] = a[static_cast<std::size_t>(k)].hi;
        }
        // a_k u^(2k+1) <= a_k 2^-(2k+1): stop below eps/1024 (the terms
        // left out all have one sign: what they add up to is a lean).
        Real power = RL(0.5);
        for (int k = 0; k < gammaQuotientTerms; ++k, power *= RL(0.25)) {
            if (a[static_cast<std::size_t>(k)].hi * power < prof::epsilon / 1024) {
                terms = k + 1;
                break;
            }
        }
    }
};

const GammaQuotientSeries& gammaQuotientSeries()
{
    static const GammaQuotientSeries series;
    return series;
}

// The least whole number >= x, without the library's call (x well inside
// the range of long).
long ceilOf(double x)
{
    const auto k = static_cast<long>(x);  // x rounded toward zero
    return static_cast<double>(k) < x ? k + 1 : k;
}

}  // namespace

// With x = f 2^E, f in [1, 2), -log2 x = -E - log2 f, and log2 f lies
// below both of its tangents at f = 1 and f = 2 (it is concave), the
// lesser of the two at most 0.086 above it: a bound that needs no call of
// the library's log2, whose cost the extended build would feel in every
// element.
double minusLog2FromBelow(double x)
{
    const auto bits = std::bit_cast<uint64_t>(x);
    const int E = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
    const double f = std::bit_cast<double>((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1023} << 52));
    const double atOne = 1.4426950408889634 * (f - 1), atTwo = 1 + 0.7213475204444817 * (f - 2);
    return -E - (atOne < atTwo ? atOne : atTwo);
}

// The binary digits below which a term a_k u^(2k+1) < u^(2k+1) is summed
// in cheaper types than Real (see logGammaQuotient): in binary128 in
// binary64 pairs (106 bits) from 2^-17 on and in long double (64 bits)
// from 2^-56 on; in the extended build every term in long double, its
// Real, those below 2^-16 by the interleaved recurrences of its tier.
constexpr int pairBelowBits = prof::isQuad ? 17 : 16;
constexpr int narrowBelowBits = prof::isQuad ? 56 : 16;

Real logGammaQuotient(int64_t p, int64_t q)
{
    const Real u = static_cast<Real>(p) / static_cast<Real>(q);
    // -log u - P(u), the tail of P by Horner's rule in y = u^2 <= 1/4 (terms
    // shrink at least fourfold) as far as u needs: a_k u^(2k+1) below
    // eps/1024 for u < 2^-e.  The exact tails of a_0 and a_1 ride on the
    // terms below them, a + (tail + y sum), so that each step's one
    // rounding leans neither way.
    //
    // The terms with u^(2k+1) below 2^-17 are summed in binary64 pairs,
    // those below 2^-56 in long double (horner3; a_k < 1 for k >= 1): they
    // add less than 2^-117 to the value, 1/32 eps of binary128 against its
    // max(1, |v|), and no lean.  At u near 1/2 that leaves a_0 ... a_8 to
    // binary128, whose operations are emulated in software, out of
    // 58 terms, and ever fewer below.  In the extended build every term
    // from a_2 on is summed in long double, which is Real (the terms below
    // 2^-16 in the tier's interleaved recurrences, for speed).
    const GammaQuotientSeries& s = gammaQuotientSeries();
    const auto& a = s.a;
    int e = 0;
    prof::rsignificand(u, &e);  // u = m 2^e, m below 2^mantissaBits
    e += prof::mantissaBits;    // u < 2^e, e <= 0
    const int terms = e < -1 ? std::min(s.terms, 2 + s.terms / -e) : s.terms;
    // The least k with u^(2k+1) <= 2^-bits, worked out in binary64 (it only
    // decides where the tiers start) from a lower bound of -log2 u: a tier
    // may start a term late, never early.
    long pairFrom = 2, narrowFrom = 2;
    if constexpr (narrowBelowBits > 0) {
        const double below = minusLog2FromBelow(static_cast<double>(u));
        pairFrom = ceilOf((pairBelowBits / below - 1) / 2);
        narrowFrom = ceilOf((narrowBelowBits / below - 1) / 2);
    }
    const Real y = u * u;
    Real t = horner3(s.heads.data(), s.pairs.data(), s.narrow.data(), 2, pairFrom, narrowFrom, terms - 1, 1, y);
    t = a[1].hi + (a[1].lo + y * t);
    if (u < RL(0.25)) {
        t = a[0].hi + (a[0].lo + y * t);
        return -(logUnbiased(u) + u * t);
    }
    // From u = 1/4 on, the last steps in double words.  Toward u = 1/2 the
    // value is the small difference of log u and u (a_0 + y t), both near
    // log 2: each step rounded to Real, their roundings did not average
    // out but leaned, by -0.06 eps (absolute) at u from 0.4 to 0.5 (the
    // extended build against mpmath; below 1/4 a few thousandths), and
    // the odd sums of L'/L, which are about -n R, carried that share of
    // them n times: at q = 964477901, a goal.  Formed exactly up to the
    // one rounding of the sum, the lean is gone.
    const DWord yt = twoProd(y, t);
    const DWord whole = a[0] + yt;
    DWord ut = twoProd(u, whole.hi);
    ut.lo += u * whole.lo;
    const DWord sum = DWord{logUnbiased(u), 0} + ut;
    return -(sum.hi + sum.lo);
}

Real minusLogSinPi(const TwiddleTable& sines, int64_t p)
{
    // sin(pi p/q) from the table of q: the angle is reduced exactly (past
    // p/q = 1/4 to cos pi (q - 2p)/(2q)) and the value correctly rounded
    // but for a vanishing share of halfway cases, without the roundings of
    // p/q and of pi times it that the library's sine would start from.
    // It takes half the time of piTimes and sinl in the extended build,
    // and a fraction of sinq's in binary128.
    Real c, s;
    sines.at(p, &c, &s);
    return -logUnbiased(s);
}
