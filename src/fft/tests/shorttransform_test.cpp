// A short transform against FFTW's plan of the same length: Rader's
// algorithm where it is the cheaper, FFTW's own plan elsewhere.
#include "fft/shorttransform.h"

#include "fftarrays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using fftarrays::Array;

namespace {
void fillInput(Complex* x, int64_t n) { fftarrays::fillInput(x, n, 0x2545F4914F6CDD1Dull); }
}  // namespace

// Rader's algorithm is taken for a prime length whose length - 1 has only
// small factors (2381 - 1 = 2^2 5 7 17, 491 - 1 = 2 5 7^2), never for a
// composite one, and not where length - 1 has a large prime factor of its
// own (1523 - 1 = 2 761: slower; 4243 - 1 = 2 3 7 101: cheaper, but less
// accurate).  Either way the transform agrees with FFTW's plan
// to a few eps (rms, relative to its 2-norm), in place and out of place
// alike, and the two placements give the same bits.
TEST(ShortTransform, RaderWhereItPaysAndAgreesWithTheLibrary)
{
    const struct {
        int64_t length;
        bool rader;
    } cases[] = {{2381, true}, {491, true}, {17, true}, {1523, false}, {4243, false}, {21, false}, {2380, false}};
    for (const auto& c : cases) {
        const int64_t L = c.length;
        Array in(L), expected(L), out(L), inPlace(L);
        fillInput(in.data, L);
        Plan plan = X(plan_dft_1d)(static_cast<int>(L), in.data, expected.data, FFTW_FORWARD, FFTW_ESTIMATE);
        ASSERT_NE(plan, nullptr);
        X(execute)(plan);
        X(destroy_plan)(plan);

        std::unique_ptr<ShortTransform> outward, within;
        ASSERT_TRUE(ShortTransform::make(L, false, &outward).ok()) << L;
        ASSERT_TRUE(ShortTransform::make(L, true, &within).ok()) << L;
        EXPECT_EQ(outward->rader(), c.rader) << L;
        EXPECT_EQ(within->rader(), c.rader) << L;
        std::vector<Complex> scratch(static_cast<size_t>(outward->scratchElements() + 1));
        outward->execute(in.data, out.data, scratch.data());
        for (int64_t k = 0; k < L; ++k)
            for (int p = 0; p < 2; ++p) inPlace.data[k][p] = in.data[k][p];
        within->execute(inPlace.data, inPlace.data, scratch.data());

        for (int64_t k = 0; k < L; ++k)
            for (int p = 0; p < 2; ++p)
                EXPECT_TRUE(out.data[k][p] == inPlace.data[k][p]) << L << ": element " << k;
        const double relative = fftarrays::rmsDifferenceInEps(out.data, expected.data, L);
        EXPECT_LT(relative, 8.0) << L << ": rms difference in eps";
        // Rader's algorithm is not FFTW's: the two cannot agree to the bit
        // throughout (that would mean it was never run).
        if (c.rader) {
            EXPECT_GT(relative, 0.01) << L;
        } else {
            EXPECT_EQ(relative, 0.0) << L;
        }
    }
}

// A batch of neighbouring sequences, a full one (one plan of all of them)
// and a shorter last one (each on its own), gives every sequence its own
// transform, for FFTW's lengths and Rader's alike; a batch read or
// written at the wrong distance would not agree to within an eps.
TEST(ShortTransform, ABatchTransformsEverySequenceOfIt)
{
    constexpr int64_t batch = 4;
    for (const int64_t L : {int64_t{21}, int64_t{17}}) {
        std::unique_ptr<ShortTransform> one, many;
        ASSERT_TRUE(ShortTransform::make(L, false, &one).ok()) << L;
        ASSERT_TRUE(ShortTransform::make(L, false, &many, batch).ok()) << L;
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
