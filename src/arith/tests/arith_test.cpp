#include "arith/arith.h"
#include "arith/dword.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ModularPowers, Cases)
{
    const struct {
        long base, exponent, m, expected;
    } lpow[] = {
        {3, 0, 7, 1},   {5, 0, 1, 1},   {2, 10, 1000, 24},
        {-3, 3, 7, -6},  // the residue keeps the sign of the base
        {2, 1000002, 1000003, 1},  // Fermat
        {3037000498, 2, 3037000499, 1},  // the largest modulus of a run: (-1)^2
        // Beyond it the products still do not overflow: 2^64 = 2^3 2^61 = 8
        // modulo the Mersenne prime 2^61 - 1, and (-2)^61 = -1 there.
        {2, 64, 2305843009213693951, 8},
        {-2, 61, 2305843009213693951, -1},
    };
    for (const auto& c : lpow) EXPECT_EQ(lpow_mod(c.base, c.exponent, c.m), c.expected);
}

TEST(Sums, RunningSumCompensatesInBothBuilds)
{
    EXPECT_EQ(RunningSum{}.sum, RL(0.0));
    // The tiny addend sits just below half an ulp of 1 in each build, so a
    // plain sum loses all of them.
    const Real tiny = prof::epsilon / 256;
    RunningSum sum;
    sum.add(1);
    for (int i = 0; i < 1000; ++i) sum.add(tiny);
    EXPECT_EQ(sum.sum, RL(1.0) + 1000 * tiny);
}

// The compensated sum that keeps its low word.  Ones added to 2^p (p the
// working precision: each one is half an ulp there, so a plain sum keeps
// none of them) survive in the low word; quarter-ulp addends to 1 survive
// the cancellation of the 1, and the merge of two blocks keeps both.
TEST(Sums, CompensatedSumKeepsItsLowWord)
{
    const Real big = 2 / prof::epsilon;
    CompensatedSum a;
    a.add(big);
    for (int i = 0; i < 1001; ++i) a.add(1);
    const DWord v = a.value();
    EXPECT_EQ((v.hi - big) + v.lo, RL(1001.0));

    const Real quarter = prof::epsilon / 4;
    CompensatedSum b, c;
    b.add(1);
    for (int i = 0; i < 1000; ++i) b.add(quarter);
    c.add(-1);
    for (int i = 0; i < 1000; ++i) c.add(quarter);
    b.merge(c);
    EXPECT_EQ(b.value().hi, 2000 * quarter);
    EXPECT_EQ(b.value().lo, 0);
}

// The sum takes FastTwoSum where its running value is the larger in
// magnitude and TwoSum elsewhere; both splits are exact, so its words are
// those of TwoSum at every step, whatever the signs and sizes of the terms
// (here a walk that keeps crossing zero and terms far above and below the
// running sum).  The magnitude test itself, on the cases that matter.
TEST(Sums, CompensatedSumSplitsAsTwoSumOnEveryPath)
{
    EXPECT_TRUE(prof::magnitudeAtLeast(RL(-2.0), RL(1.0)));
    EXPECT_FALSE(prof::magnitudeAtLeast(RL(1.0), RL(-2.0)));
    EXPECT_TRUE(prof::magnitudeAtLeast(RL(-3.0), RL(3.0)));
    EXPECT_TRUE(prof::magnitudeAtLeast(RL(0.0), -RL(0.0)));
    EXPECT_FALSE(prof::magnitudeAtLeast(RL(0.0), prof::epsilon * prof::epsilon));
    EXPECT_TRUE(prof::magnitudeAtLeast(RL(1.0) + prof::epsilon, -RL(1.0)));
    EXPECT_FALSE(prof::magnitudeAtLeast(-RL(1.0), RL(1.0) + prof::epsilon));

    CompensatedSum sum;
    Real hi = 0, lo = 0;
    uint64_t state = 12345;
    int larger = 0;  // terms larger than the running sum: TwoSum's path
    const auto uniform = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<Real>(static_cast<double>(state >> 11) * 0x1p-53 - 0.5);
    };
    for (int k = 0; k < 20000; ++k) {
        // Terms with every bit of Real set at random, of sizes 2^-64 ...
        // 2^60 rising through each run of 32 terms (a span wider than
        // either precision, so that the sum rounds), and the sum taken
        // back near zero at the start of each run.
        Real x = uniform() + uniform() * RL(0x1p-50) + uniform() * RL(0x1p-100);
        const int scale = 4 * (k % 32) - 64;
        for (int e = 0; e < (scale < 0 ? -scale : scale); ++e) x = scale < 0 ? x * RL(0.5) : x * 2;
        if (k % 32 == 0) x -= hi;
        if (!prof::magnitudeAtLeast(hi, x)) ++larger;
        sum.add(x);
        const DWord s = twoSum(hi, x);
        hi = s.hi;
        lo += s.lo;
        ASSERT_TRUE(sum.sum == hi && sum.err == lo) << "term " << k;
    }
    EXPECT_GT(larger, 5000);
}
