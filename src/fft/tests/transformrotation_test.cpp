// A transform's rotation measured on a chirp: the chirp's transform in
// closed form, and a rotation given to a transform found again.
#include "fft/transformrotation.h"

#include "fft/packedpair.h"
#include "fft/splittransform.h"
#include "fftarrays.h"
#include "type/type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// X_k = G conj(x_k), |G| = sqrt(n), arg G a multiple of pi/4.  The phases
// are mpmath's (30 digits: the argument of sum_m x_m, in eighths of a
// turn), one case for each residue class the closed form tells apart: n
// even, n = 1 and 3 mod 4 with (h|n) = 1 and -1.
TEST(Chirp, ItsTransformIsItsConjugateTimesAGaussSum)
{
    const struct {
        int64_t n;
        int eighths;
    } cases[] = {{5, 4}, {7, 2}, {9, 0}, {15, 2}, {21, 4}, {35, 6}, {45, 4}, {12, 1}, {16, 1}, {64, 1}};
    const double eps = fftarrays::num(prof::epsilon);
    for (const auto& c : cases) {
        const Chirp chirp(c.n);
        EXPECT_EQ(chirp.phaseEighths(), c.eighths) << "n = " << c.n;
        std::vector<Complex> x(static_cast<size_t>(c.n)), y(static_cast<size_t>(c.n));
        for (int64_t m = 0; m < c.n; ++m) chirp.at(m, x[static_cast<size_t>(m)]);
        fftarrays::plainDft(x.data(), y.data(), c.n);
        const Real angle = pi * static_cast<Real>(c.eighths) / 4, modulus = prof::rsqrt(static_cast<Real>(c.n));
        const Real gr = modulus * prof::rcos(angle), gi = modulus * prof::rsin(angle);
        double worst = 0;
        for (int64_t k = 0; k < c.n; ++k) {
            const Real xr = x[static_cast<size_t>(k)][0], xi = -x[static_cast<size_t>(k)][1];
            const Real er = gr * xr - gi * xi, ei = gr * xi + gi * xr;
            const Real dr = y[static_cast<size_t>(k)][0] - er, di = y[static_cast<size_t>(k)][1] - ei;
            worst = std::fmax(worst, fftarrays::num(prof::rsqrt(dr * dr + di * di)));
        }
        EXPECT_LE(worst / eps, 16 * std::sqrt(static_cast<double>(c.n))) << "n = " << c.n;
    }
}

// The in-place split, its outputs in its own order, rotated on purpose by
// beta after the transform, and one row given a gain gamma more: the
// measured rotation moves by beta and that row's deviation by gamma (less
// its share of the mean, gamma / n1), to the measurement's own rounding
// (some eps/sqrt(n)); the split's own rotation is a fraction of an eps.
// Read in natural order instead, the same outputs show no such rotation.
TEST(TransformRotation, AGivenRotationAndARowsGainAreFoundAgain)
{
    const int64_t n = 96 * 257;  // a split with a prime side
    std::unique_ptr<SplitTransform> t;
    ASSERT_TRUE(SplitTransform::make(n, 2, &t, true));
    ASSERT_TRUE(t->inPlace());
    const int64_t n1 = t->n1(), n2 = t->n2(), row = 3;
    fftarrays::Array z(n);
    const OutputOrder order{n1, n2, true};
    const auto place = [&](int64_t k) { return order.at(k); };
    const ChirpErrors own = measureChirpErrors(n, n1, z.data, [&] { t->executeInPlace(z.data); }, z.data, place);
    ASSERT_EQ(own.deviation.size(), static_cast<std::size_t>(n1));
    const double eps = fftarrays::num(prof::epsilon);
    EXPECT_LT(std::fabs(fftarrays::num(own.rotation)) / eps, 2.0);
    const Real beta = RL(0x1p-30), gamma = RL(0x1p-28);
    const auto changed = [&] {
        t->executeInPlace(z.data);
        for (int64_t k = 0; k < n; ++k) {
            Real* y = z.data[place(k)];
            const Real g = k % n1 == row ? 1 + gamma : 1;
            const Real re = y[0] * g, im = y[1] * g;
            y[0] = re - beta * im;
            y[1] = im + beta * re;
        }
    };
    const ChirpErrors found = measureChirpErrors(n, n1, z.data, changed, z.data, place);
    EXPECT_NEAR(fftarrays::num((found.rotation - own.rotation) / beta), 1.0, 1e-6);
    const Real share = RL(1.0) / static_cast<Real>(n1);
    for (int64_t r : {row, row + 1}) {
        const Real expected = r == row ? gamma * (1 - share) : -gamma * share;
        const auto& d = found.deviation[static_cast<std::size_t>(r)];
        const auto& d0 = own.deviation[static_cast<std::size_t>(r)];
        EXPECT_NEAR(fftarrays::num((d.re - d0.re) / expected), 1.0, 1e-6) << "row " << r;
        EXPECT_LT(std::fabs(fftarrays::num((d.im - d0.im) / gamma)), 1e-6) << "row " << r;
    }
    const ChirpErrors misread =
        measureChirpErrors(n, n1, z.data, changed, z.data, [](int64_t k) { return k; });
    EXPECT_GT(std::fabs(fftarrays::num((misread.rotation - own.rotation) / beta) - 1.0), 0.5);
}
