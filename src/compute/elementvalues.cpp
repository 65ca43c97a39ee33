#include "compute/elementvalues.h"

#include "compute/gammaquotient_coefficients.h"
#include "compute/logconst.h"

#include <algorithm>
#include <array>

namespace {

// The coefficients a_k as double words of this build, and how many of
// them reach the working precision at u = 1/2.
struct GammaQuotientSeries {
    std::array<DWord, gammaQuotientTerms> a{};
    int terms = gammaQuotientTerms;

    GammaQuotientSeries()
    {
        for (int k = 0; k < gammaQuotientTerms; ++k) {
            const double* c = gammaQuotientCoefficients[k];
            a[static_cast<std::size_t>(k)] = fromBinary64(c[0], c[1], c[2]);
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

DWord piTimes(Real t)
{
    const DWord p = piDW();
    const DWord h = twoProd(t, p.hi);
    return fastTwoSum(h.hi, h.lo + t * p.lo);
}

Real logGammaQuotient(int64_t p, int64_t q)
{
    const Real u = static_cast<Real>(p) / static_cast<Real>(q);
    // -log u - P(u), the tail of P by Horner's rule in y = u^2 <= 1/4 (terms
    // shrink at least fourfold) as far as u needs: a_k u^(2k+1) below
    // eps/1024 for u < 2^-e.  The exact tails of a_0 and a_1 ride on the
    // terms below them, a + (tail + y sum), so that each step's one
    // rounding leans neither way.
    const GammaQuotientSeries& s = gammaQuotientSeries();
    const auto& a = s.a;
    int e = 0;
    prof::rfrexp(u, &e);  // u < 2^e, e <= 0
    const int terms = e < -1 ? std::min(s.terms, 2 + s.terms / -e) : s.terms;
    const Real y = u * u;
    Real t = a[static_cast<std::size_t>(terms - 1)].hi;
    for (int k = terms - 2; k >= 2; --k) t = t * y + a[static_cast<std::size_t>(k)].hi;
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
