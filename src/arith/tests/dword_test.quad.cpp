#include "arith/dword.h"

#include <gtest/gtest.h>

#include <cmath>

// a b + c in binary64 pairs: within 2^-104 of the exact value, formed in
// the working precision from the exact products of the parts.  (Only the
// binary128 build's series use the pairs, and the extended build's 64 bits
// could not hold the check.)
TEST(SeriesTiers, PairMultiplyAddKeeps104Bits)
{
    const Real xs[] = {RL(1.0) / 3, RL(2.0) / 7, RL(5.0) / 11, RL(0x1p-20) / 3, RL(9.0) / 13};
    for (const Real a : xs)
        for (const Real b : xs)
            for (const Real c : xs) {
                const Pair64 pa = pairOf(a), pb = pairOf(b), pc = pairOf(c);
                const Pair64 r = mulAdd(pa, pb, pc);
                // The exact value of the pairs' a b + c, to far below 2^-104.
                const Real ah = pa.hi, al = pa.lo, bh = pb.hi, bl = pb.lo;
                const DWord prod = twoProd(ah, bh);
                const Real exact = prod.hi + (prod.lo + (ah * bl + al * bh + al * bl) + (static_cast<Real>(pc.hi) + pc.lo));
                const Real got = static_cast<Real>(r.hi) + static_cast<Real>(r.lo);
                EXPECT_LE(prof::rfabs(got - exact), RL(0x1p-104) * exact) << static_cast<double>(a) << " " << static_cast<double>(b);
                EXPECT_LE(std::fabs(r.lo), std::fabs(r.hi) * 0x1p-53);
            }
}
