// The forward transform in two rounds against FFTW's plan of the whole
// length, and its bits for different thread counts.
#include "fft/splittransform.h"

#include "fftarrays.h"

#include "support/threads.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <memory>

using fftarrays::Array;

namespace {
void fillInput(Complex* x, int64_t n) { fftarrays::fillInput(x, n, 0x9E3779B97F4A7C15ull); }
}  // namespace

// The factor is the divisor nearest sqrt(n) from below, and there is none
// below the shortest split length or when that divisor is small.
TEST(SplitTransform, SplitsOnlyWhereItPays)
{
    const struct {
        int64_t n, n1;
    } cases[] = {
        {4095, 0},        // shorter than the shortest split
        {4096, 64},       // 64 * 64
        {5003, 0},        // prime
        {2 * 4999, 0},    // 2 * prime: factor 2 < 16
        {50001, 21},      // 3 * 7 * 2381
        {4913, 17},       // 17^3: 17 * 289
        {5000009, 1523},  // 7^2 * 67 * 1523: 1523 * 3283
    };
    for (const auto& c : cases) EXPECT_EQ(SplitTransform::splitFactor(c.n), c.n1) << c.n;
}

// The split transform agrees with the whole plan's to the rounding of
// either (their difference, relative to the transform's 2-norm, a few
// units of eps: each has about sqrt(log n) eps of its own), and gives the
// same bits on one thread as on three: every column and row is one
// thread's whole work.
TEST(SplitTransform, AgreesWithTheWholePlanAndDoesNotDependOnTheThreadCount)
{
    for (int64_t n : {int64_t{4096}, int64_t{4913}, int64_t{50001}}) {
        Array in(n), whole(n), one(n), three(n);
        fillInput(in.data, n);
        ASSERT_TRUE(fftarrays::wholePlan(in.data, whole.data, n));

        for (auto [threads, out] : {std::pair{1, one.data}, std::pair{3, three.data}}) {
            const ThreadCount count(threads);
            std::unique_ptr<SplitTransform> split;
            ASSERT_TRUE(SplitTransform::make(n, threads, &split).ok()) << n;
            split->execute(in.data, out);
        }

        for (int64_t k = 0; k < n; ++k)
            for (int c = 0; c < 2; ++c)
                EXPECT_TRUE(one.data[k][c] == three.data[k][c]) << n << ": element " << k;
        const double relative = fftarrays::rmsDifferenceInEps(one.data, whole.data, n);
        EXPECT_LT(relative, 8.0) << n << ": rms difference in eps";
        // Not the same algorithm: the two must not agree to the last bit
        // everywhere (this would mean the split was never taken).
        EXPECT_GT(relative, 0.01) << n;
    }
}
