#include "arith/dword.h"

#include <gtest/gtest.h>

#include <vector>

// A series summed in three precisions: sum_{i=0}^{80} y^i / (i + 1) at y =
// 3/10 rounded to Real, against the finite sum by mpmath at 400 bits (for
// y rounded to 113 and to 64 bits).  The tiers start earlier than the
// element series' would, where a tier one precision short shows: from i =
// 26 (terms below 2^-49) long double errs by 2^-113 at most, binary64 by
// 2^-102; from i = 4 (below 2^-8) pairs by 2^-112, long double by 2^-72.
TEST(SeriesTiers, SumAsInTheWorkingPrecision)
{
    const Real y = RL(3.0) / 10;
    const int count = 81;
    std::vector<Real> c(count);
    std::vector<Pair64> cp(count);
    std::vector<long double> cn(count);
    for (int i = 0; i < count; ++i) {
        c[i] = RL(1.0) / (i + 1);
        cp[i] = pairOf(c[i]);
        cn[i] = static_cast<long double>(c[i]);
    }
    // The binary128 build's tiers as described above; the extended build
    // sums every term in its own precision.
    const long pairFrom = prof::select(4, 0), narrowFrom = prof::select(26, 0);
    const Real got = horner3(c.data(), cp.data(), cn.data(), 0, pairFrom, narrowFrom, count - 1, 1, y);
    const Real head = prof::parseReal(prof::select("0x982e6a4b32fb6277d4a098737dfbp-111", "0x1305cd49665f6c4fp-60"), nullptr);
    const Real rest = prof::parseReal(prof::select("4.5381340634799034307e-35", "-9.7078946475205369107e-21"), nullptr);
    // The sum is 1.19: an ulp is 2 eps.  The Real coefficients' roundings
    // and the Horner steps' own: a few ulps.
    EXPECT_LE(prof::rfabs((got - head) - rest), 4 * prof::epsilon);
    // Every tier empty but the widest, and a series with no long double
    // tier, give the same value to the same few ulps.
    const Real wide = horner3(c.data(), cp.data(), cn.data(), 0, count, count, count - 1, 1, y);
    const Real noTail = horner3(c.data(), cp.data(), cn.data(), 0, pairFrom, count, count - 1, 1, y);
    EXPECT_LE(prof::rfabs((wide - head) - rest), 4 * prof::epsilon);
    EXPECT_LE(prof::rfabs((noTail - head) - rest), 4 * prof::epsilon);
}
