// The gain correction: a transform with a known common bias is brought
// back to Parseval's identity, and an exact one is left alone.
#include "compute/gain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<Complex> filled(std::size_t n, Real re, Real im)
{
    std::vector<Complex> v(n);
    for (Complex& z : v) {
        z[0] = re;
        z[1] = im;
    }
    return v;
}

}  // namespace

// The DFT of the unit impulse (1, 0, 0, 0) is (1, 1, 1, 1), exactly.  The
// same array scaled by 1 + k eps (exact for these k) has gain 1 + k eps,
// which the correction must take out to the last bit: every element comes
// back to 1 within half an ulp.
TEST(Gain, TakesOutAKnownBias)
{
    std::vector<Complex> x = filled(4, 0, 0);
    x[0][0] = 1;
    for (int k : {-6, -1, 1, 2, 8}) {
        const Real gain = 1 + k * prof::epsilon;
        std::vector<Complex> X = filled(4, gain, 0);
        const Real c = gainCorrection(x.data(), X.data(), 4);
        EXPECT_NEAR(static_cast<double>(c / prof::epsilon), -k, 1e-6) << k;
        applyGain(X.data(), 4, c);
        for (const Complex& z : X) {
            EXPECT_LE(prof::rfabs(z[0] - 1), prof::epsilon / 2) << k;
            EXPECT_EQ(z[1], 0) << k;
        }
    }
}

// An exact transform (n = 1: X = x; a constant of length 8: X = (8c, 0, ...))
// gets no correction at all, and an empty or zero array none either.
TEST(Gain, LeavesAnExactTransformAlone)
{
    const std::vector<Complex> one = filled(1, RL(0.3), RL(-1.7));
    EXPECT_EQ(gainCorrection(one.data(), one.data(), 1), 0);

    const std::vector<Complex> constant = filled(8, RL(0.75), RL(0.25));
    std::vector<Complex> X = filled(8, 0, 0);
    X[0][0] = 6;
    X[0][1] = 2;
    EXPECT_EQ(gainCorrection(constant.data(), X.data(), 8), 0);

    const std::vector<Complex> zero = filled(8, 0, 0);
    EXPECT_EQ(gainCorrection(zero.data(), zero.data(), 8), 0);
    EXPECT_EQ(gainCorrection(zero.data(), zero.data(), 0), 0);
}
