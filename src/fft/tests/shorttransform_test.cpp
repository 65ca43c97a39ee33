// The transform of one length: against a plain DFT, by the properties
// every DFT has (impulses, linearity, shifts), without a Bluestein step of
// FFTW's at any level.
#include "fft/shorttransform.h"

#include "arith/dword.h"
#include "fftarrays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

using fftarrays::Array;
using fftarrays::num;

namespace {

void fillInput(Complex* x, int64_t n, uint64_t seed = 0x2545F4914F6CDD1Dull) { fftarrays::fillInput(x, n, seed); }

std::unique_ptr<ShortTransform> made(int64_t L, bool inPlace, int64_t batch = 1)
{
    std::unique_ptr<ShortTransform> t;
    const Status s = ShortTransform::make(L, inPlace, &t, batch);
    EXPECT_TRUE(s.ok()) << L;
    return t;
}


// Every FFTW plan inside t, by its length, as describe() names them.
std::vector<int64_t> libraryLengths(const ShortTransform& t)
{
    std::vector<int64_t> lengths;
    const std::string text = t.describe();
    const std::regex fftw("fftw\\(([0-9]+)\\)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), fftw); it != std::sregex_iterator(); ++it)
        lengths.push_back(std::stoll((*it)[1]));
    return lengths;
}

// Lengths for every kind and nesting: FFTW's (21, 2380), Rader's of a
// smooth L - 1 (17, 491, 2381), Rader's where FFTW would take Bluestein's
// algorithm (107; 1523, whose 1522 = 2 761 is a split with Rader's 761 in
// it), splits of Bluestein-prone composites (214 = 2 107, 1967 = 7 281,
// 12469 = 37 337, 25252 = 4 59 107), and a few drawn at random.
std::vector<int64_t> lengthsToTest()
{
    std::vector<int64_t> lengths = {1, 2, 21, 2380, 17, 491, 2381, 107, 1523, 214, 1967, 12469, 25252};
    std::mt19937_64 draw(20261225);
    for (int k = 0; k < 6; ++k) lengths.push_back(static_cast<int64_t>(100 + draw() % 1900));
    return lengths;
}

}  // namespace

// No plan of FFTW's left anywhere inside a transform takes Bluestein's
// algorithm, and where FFTW's own plan has none it is FFTW's plan that is
// taken (so those transforms keep the library's bits).
TEST(ShortTransform, NoBluesteinStepAtAnyLevel)
{
    for (const int64_t L : lengthsToTest()) {
        auto t = made(L, false);
        ASSERT_TRUE(t) << L;
        for (const int64_t inner : libraryLengths(*t)) {
            EXPECT_FALSE(libraryTakesBluestein(inner)) << L << ": " << t->describe();
        }
        if (libraryTakesBluestein(L)) {
            EXPECT_NE(t->kind(), ShortTransform::Kind::library) << t->describe();
        } else if (t->kind() != ShortTransform::Kind::rader) {
            EXPECT_EQ(t->kind(), ShortTransform::Kind::library) << t->describe();
        }
    }
    // The lengths above that FFTW takes by Bluestein's algorithm are what
    // this test is about: were the planner to stop doing so, the cases
    // would need new lengths.
    for (const int64_t L : {int64_t{107}, int64_t{1523}, int64_t{12469}}) EXPECT_TRUE(libraryTakesBluestein(L)) << L;
    EXPECT_EQ(made(1523, true)->describe(), "rader(1523: split(1522 = 2 x 761: fftw(2), rader(761: fftw(760))))");
}

// Against the plain DFT on random input (rms relative to the 2-norm, in
// eps), in place and out of place alike; an impulse at s
// gives the roots w^(s k); a shift by s multiplies X[k] by w^(s k); and
// the transform is linear.  A wrong index table, twiddle or kernel breaks
// the first by far more than an eps; the others hold each part of the
// transform to its algebra.
TEST(ShortTransform, AgreesWithThePlainTransformAndItsProperties)
{
    for (const int64_t L : lengthsToTest()) {
        if (L > 2000) continue;  // the plain DFT's L^2 terms
        auto outward = made(L, false), within = made(L, true);
        ASSERT_TRUE(outward && within) << L;
        std::vector<Complex> scratch(static_cast<size_t>(outward->scratchElements() + within->scratchElements() + 1));
        Array x(L), y(L), tx(L), ty(L), plain(L), work(L), combined(L);
        fillInput(x.data, L);
        fillInput(y.data, L, 0x9E3779B97F4A7C15ull);
        fftarrays::plainDft(x.data, plain.data, L);
        outward->execute(x.data, tx.data, scratch.data());
        EXPECT_LT(fftarrays::rmsDifferenceInEps(tx.data, plain.data, L), 8.0) << within->describe();
        for (int64_t k = 0; k < L; ++k)
            for (int p = 0; p < 2; ++p) work.data[k][p] = x.data[k][p];
        within->execute(work.data, work.data, scratch.data());
        // FFTW's plans in place and out of place are two plans; the others
        // are the same steps either way.
        if (within->kind() == ShortTransform::Kind::library) {
            EXPECT_LT(fftarrays::rmsDifferenceInEps(work.data, tx.data, L), 8.0) << within->describe();
        } else {
            for (int64_t k = 0; k < L; ++k)
                for (int p = 0; p < 2; ++p) ASSERT_TRUE(work.data[k][p] == tx.data[k][p]) << L << ": element " << k;
        }

        // An impulse at s: X[k] = w^(s k), each within a few eps.
        const int64_t s = (L * 2) / 7;
        for (int64_t k = 0; k < L; ++k) work.data[k][0] = work.data[k][1] = 0;
        work.data[s][0] = 1;
        outward->execute(work.data, ty.data, scratch.data());
        double worst = 0;
        for (int64_t k = 0; k < L; ++k) {
            Real c, sn;
            forwardRoot(s * k % L, L, &c, &sn);
            worst = std::max({worst, std::fabs(num(ty.data[k][0] - c)), std::fabs(num(ty.data[k][1] - sn))});
        }
        EXPECT_LT(worst / num(prof::epsilon), 16.0) << within->describe() << ": impulse at " << s;

        // A cyclic shift by s: x[(j - s) mod L] has the transform w^(s k) X[k].
        for (int64_t j = 0; j < L; ++j)
            for (int p = 0; p < 2; ++p) work.data[(j + s) % L][p] = x.data[j][p];
        outward->execute(work.data, ty.data, scratch.data());
        for (int64_t k = 0; k < L; ++k) {
            Real c, sn;
            forwardRoot(s * k % L, L, &c, &sn);
            combined.data[k][0] = tx.data[k][0] * c - tx.data[k][1] * sn;
            combined.data[k][1] = tx.data[k][0] * sn + tx.data[k][1] * c;
        }
        EXPECT_LT(fftarrays::rmsDifferenceInEps(ty.data, combined.data, L), 8.0) << within->describe() << ": shift";

        // Linearity: T(x + 3 y) = T(x) + 3 T(y).
        outward->execute(y.data, ty.data, scratch.data());
        for (int64_t k = 0; k < L; ++k)
            for (int p = 0; p < 2; ++p) {
                work.data[k][p] = x.data[k][p] + 3 * y.data[k][p];
                combined.data[k][p] = tx.data[k][p] + 3 * ty.data[k][p];
            }
        outward->execute(work.data, ty.data, scratch.data());
        EXPECT_LT(fftarrays::rmsDifferenceInEps(ty.data, combined.data, L), 8.0) << within->describe() << ": linearity";
    }
}

// X[0] carries the gain of the other outputs.  Rader's X[0] = x[0] + U[0]
// skips the kernel and the second transform, so uncorrected its gain
// differs from the others' by about twice that of the transform of L - 1
// (131: 0.59 eps, 263: 1.6, 1543: 2.7, 1967 = 7 281: 0.43, each measured
// with the correction taken out).  The correction takes X[0]'s own gain
// from the transform's kind, not from a measurement: this holds that to
// what X[0] does on many rounds.  The inputs have every bit of Real: with
// the 53 of a double, the sums that make X[0] would be exact in either
// build, and X[0]'s gain that of the correction alone.  Measured here on
// inputs other
// than the ones the transform was calibrated on, both gains in double
// words: the gain of X[0] against sum x, the others' by Parseval's
// identity.
TEST(ShortTransform, TheFirstOutputHasTheGainOfTheOthers)
{
    for (const int64_t L : {int64_t{131}, int64_t{263}, int64_t{1543}, int64_t{1967}}) {
        auto t = made(L, false);
        ASSERT_TRUE(t) << L;
        std::vector<Complex> scratch(static_cast<size_t>(t->scratchElements() + 1));
        const int64_t rounds = std::max<int64_t>(16, (int64_t{1} << 16) / L);
        CompensatedSum restComputed, restExact, dcError, dcSquare;
        Array x(L), tx(L), low(L);
        for (int64_t round = 0; round < rounds; ++round) {
            fillInput(x.data, L, 0xD1B54A32D192ED03ull + static_cast<uint64_t>(round));
            fillInput(low.data, L, 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(round));
            for (int64_t j = 0; j < L; ++j)
                for (int p = 0; p < 2; ++p) x.data[j][p] += low.data[j][p] * RL(0x1p-53);
            t->execute(x.data, tx.data, scratch.data());
            CompensatedSum re, im, energy;
            for (int64_t j = 0; j < L; ++j)
                for (int p = 0; p < 2; ++p) {
                    (p == 0 ? re : im).add(x.data[j][p]);
                    const DWord square = twoProd(x.data[j][p], x.data[j][p]);
                    energy.add(square.hi);
                    energy.add(square.lo);
                    if (j > 0) {
                        const DWord out = twoProd(tx.data[j][p], tx.data[j][p]);
                        restComputed.add(out.hi);
                        restComputed.add(out.lo);
                    }
                }
            const DWord sr = re.value(), si = im.value();
            const DWord dc = sr * sr + si * si, total = energy.value() * static_cast<Real>(L);
            for (const Real part : {total.hi, total.lo, -dc.hi, -dc.lo}) restExact.add(part);
            const DWord cross = (DWord{tx.data[0][0], 0} - sr) * sr + (DWord{tx.data[0][1], 0} - si) * si;
            dcError.add(cross.hi);
            dcError.add(cross.lo);
            dcSquare.add(dc.hi);
            dcSquare.add(dc.lo);
        }
        const double eps = num(prof::epsilon);
        const double rest = num((restComputed.value() - restExact.value()).hi / restExact.value().hi) / 2 / eps;
        const double first = num(dcError.value().hi / dcSquare.value().hi) / eps;
        EXPECT_LT(std::fabs(first - rest), 0.25) << t->describe() << ": X[0] " << first << " eps, the others " << rest;
    }
}

// A batch of neighbouring sequences, a full one (one plan of all of them)
// and a shorter last one (each on its own), gives every sequence its own
// transform, for FFTW's lengths and the others alike; a batch read or
// written at the wrong distance would not agree to within an eps.
TEST(ShortTransform, ABatchTransformsEverySequenceOfIt)
{
    constexpr int64_t batch = 4;
    for (const int64_t L : {int64_t{21}, int64_t{17}, int64_t{214}}) {
        auto one = made(L, false), many = made(L, false, batch);
        ASSERT_TRUE(one && many) << L;
        std::vector<Complex> scratch(static_cast<size_t>(one->scratchElements() + 1));
        for (const int64_t count : {batch, batch - 1}) {
            Array in(L * count), out(L * count), expected(L * count);
            fillInput(in.data, L * count);
            for (int64_t k = 0; k < count; ++k) one->execute(in.data + k * L, expected.data + k * L, scratch.data());
            many->executeMany(in.data, out.data, count, scratch.data());
            for (int64_t k = 0; k < count; ++k)
                EXPECT_LT(fftarrays::rmsDifferenceInEps(out.data + k * L, expected.data + k * L, L), 1.0)
                    << L << ": sequence " << k << " of " << count;
        }
    }
}

