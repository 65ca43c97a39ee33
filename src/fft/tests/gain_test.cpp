// The gain correction: a transform with a known common bias is brought
// back to Parseval's identity, and an exact one is left alone.
#include "fft/gain.h"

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
        const Real c = gainCorrection(x.data(), X.data(), 4, false);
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
    EXPECT_EQ(gainCorrection(one.data(), one.data(), 1, false), 0);

    const std::vector<Complex> constant = filled(8, RL(0.75), RL(0.25));
    std::vector<Complex> X = filled(8, 0, 0);
    X[0][0] = 6;
    X[0][1] = 2;
    EXPECT_EQ(gainCorrection(constant.data(), X.data(), 8, false), 0);

    const std::vector<Complex> zero = filled(8, 0, 0);
    EXPECT_EQ(gainCorrection(zero.data(), zero.data(), 8, false), 0);
    EXPECT_EQ(gainCorrection(zero.data(), zero.data(), 0, false), 0);
}

// A correction far below half an ulp must still reach the elements on
// average: rounded to nearest, x + x c would give x back every time and the
// bias would stay.  4096 elements in [1, 2) (ulp = eps) corrected by
// c = 0.1 eps must move up by 0.1 eps on average; the dither's own noise
// (0.29 ulp rms per element) averages to 0.005 eps.
TEST(Gain, CorrectsBelowHalfAnUlpOnAverage)
{
    const int n = 4096;
    const auto element = [&](int j, int part) {
        return part == 0 ? 1 + static_cast<Real>(j) / n : -(1 + static_cast<Real>(n - 1 - j) / n);
    };
    std::vector<Complex> Y(static_cast<std::size_t>(n));
    for (Real c : {RL(0.1) * prof::epsilon, RL(-0.3) * prof::epsilon}) {
        for (int j = 0; j < n; ++j) {
            Y[j][0] = element(j, 0);
            Y[j][1] = element(j, 1);
        }
        applyGain(Y.data(), n, c);
        double shift = 0;
        for (int j = 0; j < n; ++j) {
            for (int part = 0; part < 2; ++part) {
                const Real d = (Y[j][part] - element(j, part)) / element(j, part);
                EXPECT_LE(prof::rfabs(d), 2 * prof::epsilon);
                shift += static_cast<double>(d / prof::epsilon);
            }
        }
        EXPECT_NEAR(shift / (2 * n), static_cast<double>(c / prof::epsilon), 0.02);
    }
}

// The dither spans exactly one ulp of x: with t = 0 every result is x
// itself, and with t = ulp/4 each is x or the next number up, the next one
// a quarter of the time (to 0.02 over 4096 keys).  The ulp is that of x's
// own binade also where x is the largest number below a power of two,
// which binary64 rounds up to that power (a dither of two ulps would move
// some results down by one).
TEST(Gain, AddOnAverageDithersByOneUlp)
{
    const Real eps = prof::epsilon;
    const struct {
        Real x, ulp;
    } cases[] = {{2 - eps, eps}, {1 + eps, eps}, {RL(0.75), eps / 2}, {-(4 - 2 * eps), 2 * eps}};
    for (const auto& c : cases) {
        int up = 0;
        for (uint64_t key = 0; key < 4096; ++key) {
            EXPECT_EQ(addOnAverage(c.x, 0, key), c.x) << static_cast<double>(c.x);
            const Real r = addOnAverage(c.x, static_cast<double>(c.ulp / 4), key);
            EXPECT_TRUE(r == c.x || r == c.x + c.ulp) << static_cast<double>(c.x);
            up += r != c.x;
        }
        EXPECT_NEAR(up / 4096.0, 0.25, 0.02) << static_cast<double>(c.x);
    }
}

// The even sequences' element 0 (the principal character) is left out of
// the identity: x = (6, 5, 5, 5, 5, 5, 5, 5) has X = (41, 1, ..., 1) and
// sum_{j>0} |X_j|^2 = 8 sum |x|^2 - |sum x|^2 = 7.  A transform whose
// X_0 is far off and whose other elements carry a gain of 1 + 2 eps gets
// the correction -2 eps from the others alone.
TEST(Gain, LeavesThePrincipalElementOut)
{
    std::vector<Complex> x = filled(8, 5, 0);
    x[0][0] = 6;
    std::vector<Complex> X = filled(8, 1 + 2 * prof::epsilon, 0);
    X[0][0] = 41 * (1 + 4096 * prof::epsilon);
    const Real c = gainCorrection(x.data(), X.data(), 8, true);
    EXPECT_NEAR(static_cast<double>(c / prof::epsilon), -2, 1e-6);
    // With element 0 in the identity, its error would decide the correction.
    EXPECT_LT(static_cast<double>(gainCorrection(x.data(), X.data(), 8, false) / prof::epsilon), -100);
}
