#include "compute/elementvalues.h"

#include "compute/gammaquotient_coefficients.h"
#include "compute/logconst.h"

#include <algorithm>
#include <array>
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

}  // namespace

namespace {

using U128 = unsigned __int128;

// floor(pi 2^190) in three 64-bit limbs, least significant first (mpmath
// at 400 bits).
constexpr uint64_t piFixed[3] = {0x29024e088a67cc74, 0xc4c6628b80dc1cd1, 0xc90fdaa22168c234};

// Bits [pos, pos + 128) of a number held in 64-bit limbs, least
// significant first (the limbs up to pos/64 + 2 must exist).
U128 bitsAt(const uint64_t* r, int pos)
{
    const int limb = pos / 64, off = pos % 64;
    const U128 a = static_cast<U128>(r[limb]) | (static_cast<U128>(r[limb + 1]) << 64);
    return off == 0 ? a : (a >> off) | (static_cast<U128>(r[limb + 2]) << (128 - off));
}

}  // namespace

// pi t in integer arithmetic.  t = M 2^e with an integer significand M
// below 2^113, and P = floor(pi 2^190), so the product R = M P (at most
// 305 bits) is exact, and M P differs from M pi 2^190 by less than M <
// 2^113.  R has its leading bit at position mantissaBits + 190 or + 191;
// its top mantissaBits bits, rounded to nearest (ties to even) on the
// bits below, are the head, and the bits below, less the rounding, the
// tail.  Since R is within 2^113 of the exact M pi 2^190 and the head's
// unit in R is 2^191 or more, the head is pi t correctly rounded unless
// pi t lies within 2^-78 of its ulp of a midpoint, and the tail is pi t -
// head to the same 2^-78 ulp (rounded to Real once).  A handful of
// 64-bit multiplications: Dekker's product costs some 17 emulated
// binary128 operations (400 ns against 40 here).  The extended build's
// operations are the processor's own, and there Dekker's product (25 ns)
// beats the integer path, whose conversions of 128-bit integers are
// library calls; it gives the same head (checked over a million t).
DWord piTimes(Real t)
{
    if constexpr (!prof::isQuad) {
        const DWord p = piDW();
        const DWord h = twoProd(t, p.hi);
        return fastTwoSum(h.hi, h.lo + t * p.lo);
    }
    if (t == 0) return {0, 0};
    int e = 0;
    const U128 m = prof::rsignificand(t, &e);
    constexpr int limbs = (prof::mantissaBits + 63) / 64;
    const uint64_t ml[2] = {static_cast<uint64_t>(m), static_cast<uint64_t>(m >> 64)};
    uint64_t r[6] = {};
    for (int i = 0; i < limbs; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < 3; ++j) {
            const U128 x = static_cast<U128>(ml[i]) * piFixed[j] + r[i + j] + carry;
            r[i + j] = static_cast<uint64_t>(x);
            carry = static_cast<uint64_t>(x >> 64);
        }
        r[i + 3] = carry;
    }
    const int top = prof::mantissaBits + 191;
    const int shift = (r[top / 64] >> (top % 64)) & 1 ? 192 : 191;  // unit of the head in R
    U128 head = bitsAt(r, shift);
    // The 127 bits below the head, and whether any bit below those is set.
    const U128 half = static_cast<U128>(1) << 126;
    const U128 below = bitsAt(r, shift - 127) & ((half << 1) - 1);
    const bool sticky = r[0] != 0 || (shift == 192 && (r[1] & 1) != 0);
    const bool up = below > half || (below == half && (sticky || (head & 1) != 0));
    // The tail as a signed 127-bit count of units 2^(shift - 127) of R.
    // (below - 2^127 after rounding up: modulo 2^128, then read as signed.)
    const __int128 tail = static_cast<__int128>(up ? below - (half << 1) : below);
    if (up) ++head;
    return {prof::rfromSignificand(head, shift + e - 190),
            prof::rscalbn(static_cast<Real>(tail), shift - 127 + e - 190)};
}

// The binary digits below which a term a_k u^(2k+1) < u^(2k+1) is summed
// in binary64 pairs and in long double (see logGammaQuotient); in the
// extended build every term in long double.
constexpr int pairBelowBits = prof::isQuad ? 17 : 0;
constexpr int narrowBelowBits = prof::isQuad ? 56 : 0;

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
    // binary128, whose operations are emulated at some 45 ns each, out of
    // 58 terms, and ever fewer below.  In the extended build every term
    // from a_2 on is summed in long double, which is Real.
    const GammaQuotientSeries& s = gammaQuotientSeries();
    const auto& a = s.a;
    int e = 0;
    prof::rfrexp(u, &e);  // u < 2^e, e <= 0
    const int terms = e < -1 ? std::min(s.terms, 2 + s.terms / -e) : s.terms;
    // The least k with u^(2k+1) <= 2^-bits, worked out in binary64 (it only
    // decides where the tiers start).
    long pairFrom = 2, narrowFrom = 2;
    if constexpr (narrowBelowBits > 0) {
        const double below = -std::log2(static_cast<double>(u));
        pairFrom = static_cast<long>(std::ceil((pairBelowBits / below - 1) / 2));
        narrowFrom = static_cast<long>(std::ceil((narrowBelowBits / below - 1) / 2));
    }
    const Real y = u * u;
    Real t = horner3(s.heads.data(), s.pairs.data(), s.narrow.data(), 2, pairFrom, narrowFrom, terms - 1, 1, y);
    t = a[1].hi + (a[1].lo + y * t);
    t = a[0].hi + (a[0].lo + y * t);
    return -(logDW(u).hi + u * t);
}

Real minusLogSinPi(int64_t p, int64_t q)
{
    // sin at pi p/q correctly rounded: its rounding, like that of p/q,
    // has no bias.
    const Real u = static_cast<Real>(p) / static_cast<Real>(q);
    const DWord l = logDW(prof::rsin(piTimes(u).hi));
    return -(l.hi + l.lo);
}
