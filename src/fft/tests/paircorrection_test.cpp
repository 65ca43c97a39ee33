// The packed pair's first-order error model: two gains and a rotation are
// recovered from the three exact second moments and taken out.
#include "fft/paircorrection.h"
#include "type/type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Two real sequences of length n with a known DFT each, the transforms
// formed directly (the O(n^2) sum in the working precision, good to a few
// ulps), the inputs kept for the moments.
// The members' sequences and transforms, in arrays of Complex (which a
// struct of vectors of arrays cannot hold).
struct Members {
    explicit Members(std::size_t n) : a(new Complex[n]), b(new Complex[n]), A(new Complex[n]), B(new Complex[n]) {}
    std::unique_ptr<Complex[]> a, b, A, B;
};

void makeMembers(int64_t n, Members& m)
{
    for (int64_t k = 0; k < n; ++k) {
        // b a generic real sequence, a = -2.4 b plus one of its own: the
        // two strongly correlated, as the odd pair's members are.
        const Real x = static_cast<Real>(k) / static_cast<Real>(n);
        const Real bv = prof::rsin(RL(7.0) * x + RL(0.3)) + RL(0.25) * prof::rcos(RL(23.0) * x);
        m.b[static_cast<std::size_t>(k)][0] = bv;
        m.b[static_cast<std::size_t>(k)][1] = 0;
        m.a[static_cast<std::size_t>(k)][0] = RL(-2.4) * bv + prof::rcos(RL(11.0) * x + RL(1.0));
        m.a[static_cast<std::size_t>(k)][1] = 0;
    }
    const Real twoPi = 2 * pi;
    for (int64_t j = 0; j < n; ++j) {
        Real ar = 0, ai = 0, br = 0, bi = 0;
        for (int64_t k = 0; k < n; ++k) {
            const Real t = -twoPi * static_cast<Real>((j * k) % n) / static_cast<Real>(n);
            const Real cs = prof::rcos(t), sn = prof::rsin(t);
            ar += m.a[static_cast<std::size_t>(k)][0] * cs;
            ai += m.a[static_cast<std::size_t>(k)][0] * sn;
            br += m.b[static_cast<std::size_t>(k)][0] * cs;
            bi += m.b[static_cast<std::size_t>(k)][0] * sn;
        }
        m.A[static_cast<std::size_t>(j)][0] = ar;
        m.A[static_cast<std::size_t>(j)][1] = ai;
        m.B[static_cast<std::size_t>(j)][0] = br;
        m.B[static_cast<std::size_t>(j)][1] = bi;
    }
}

// The moments of two given members, over j >= 1 (the run measures them
// from the packed transform as it separates the pair).
PairMoments measureMoments(const Complex* A, const Complex* B, int64_t n)
{
    return sumMoments(1, n, [&](int64_t j, Real* sa, Real* sb, Real* cr) {
        *sa = A[j][0] * A[j][0] + A[j][1] * A[j][1];
        *sb = B[j][0] * B[j][0] + B[j][1] * B[j][1];
        *cr = A[j][0] * B[j][0] + A[j][1] * B[j][1];
    });
}

}  // namespace

// A' = (1 + gA) A - beta c B and B' = (1 + gB) B + (beta / c) A, formed
// from the transforms with gA = 30 eps, gB = -20 eps, beta = 40 eps, and
// the shift that decorrelates the members: the solver finds the three to
// within the transforms' own rounding (a few eps), and the correction
// brings the members back as close.  Without the shift the members are
// too correlated for the rotation to be seen, and it is left alone.
TEST(PairCorrection, RecoversGainsAndRotation)
{
    const int64_t n = 64;
    Members m(static_cast<std::size_t>(n));
    makeMembers(n, m);
    const Real eps = prof::epsilon, c = 4, shift = RL(-2.4140625);
    const Real gA = 30 * eps, gB = -20 * eps, beta = 40 * eps;
    for (const bool shifted : {true, false}) {
        const Real l = shifted ? shift : 0;
        std::vector<Complex> A(static_cast<std::size_t>(n)), B(static_cast<std::size_t>(n));
        for (std::size_t j = 0; j < A.size(); ++j) {
            for (int p = 0; p < 2; ++p) {
                const Real a1 = m.A[j][p] - l * m.B[j][p], b1 = m.B[j][p];
                A[j][p] = (1 + gA) * a1 - beta * c * b1;
                B[j][p] = (1 + gB) * b1 + beta / c * a1;
            }
        }
        const PairMoments expected = expectedMoments(m.a.get(), m.b.get(), n, l, true, true);
        const PairMoments measured = measureMoments(A.data(), B.data(), n);
        if (!shifted) {
            EXPECT_EQ(solvePairCorrection(expected, measured, c).rotation, 0)
                << "the correlated pair's rotation cannot be measured";
            // The transform's rotation measured apart (on a chirp) is
            // taken as it is, and the gains follow from the energies.
            const Real given = 40 * eps;
            const PairCorrection k = solvePairCorrection(expected, measured, c, &given);
            EXPECT_EQ(k.rotation, given);
            EXPECT_NEAR(static_cast<double>(k.gainA / eps), 30, 3);
            EXPECT_NEAR(static_cast<double>(k.gainB / eps), -20, 3);
            continue;
        }
        const PairCorrection k = solvePairCorrection(expected, measured, c);
        EXPECT_NEAR(static_cast<double>(k.rotation / eps), 40, 3);
        EXPECT_NEAR(static_cast<double>(k.gainA / eps), 30, 3);
        EXPECT_NEAR(static_cast<double>(k.gainB / eps), -20, 3);
        const MemberCorrection correction(k, c, l);
        for (std::size_t j = 0; j < A.size(); ++j) correction.apply(A[j], B[j], 4 * j);
        double worst = 0;
        for (std::size_t j = 1; j < A.size(); ++j) {
            for (int p = 0; p < 2; ++p) {
                worst = std::fmax(worst, static_cast<double>(prof::rfabs(A[j][p] - m.A[j][p]) / eps));
                worst = std::fmax(worst, static_cast<double>(prof::rfabs(B[j][p] - m.B[j][p]) / eps));
            }
        }
        EXPECT_LE(worst, 64) << "after the correction, every element within a few ulps of its scale";
    }
}
