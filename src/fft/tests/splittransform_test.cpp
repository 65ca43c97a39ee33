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
#include <utility>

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

// Every n from minLength on is this transform's, split or not; a shorter
// one only where FFTW's plan of it would take Bluestein's algorithm.  An n
// without a split is Rader's (a prime) or rows of its largest prime
// factor on all the threads, or below minThreaded one short transform
// (and rows of a prime below it, one to a thread).
TEST(SplitTransform, TakesEveryLengthWhoseLibraryPlanWouldLean)
{
    EXPECT_TRUE(SplitTransform::takes(5003));
    EXPECT_TRUE(SplitTransform::takes(4096));
    EXPECT_TRUE(SplitTransform::takes(1523));   // FFTW: Bluestein's
    EXPECT_FALSE(SplitTransform::takes(4095));  // 3^2 5 7 13: FFTW's own steps
    EXPECT_FALSE(SplitTransform::takes(21));
    // (131100 = 2^2 3 5^2 19 23, 131220 = 2^2 3^8 5; 43711, 131101 and
    // 131221 prime.)
    const struct {
        int64_t n;
        const char* starts;
    } cases[] = {
        {5003, "short(rader(5003: "},
        {1523, "short(rader(1523: split(1522 = 2 x 761: fftw(2), rader(761: fftw(760)))))"},
        // 131100 has a prime factor above the short transforms' 17: a
        // zero-padded convolution of 262440 = 2^3 3^8 5 >= 2 131100 - 1.
        {131101, "rader(131101: padded(262440))"},
        {2 * 131101, "rows(262202 = 2 x 131101: fftw(2), rader(131101: padded(262440)))"},
        {131221, "rader(131221: split(131220 = "},
        {3 * 43711, "rows(131133 = 3 x 43711: fftw(3), rader(43711: "},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SplitTransform> t;
        ASSERT_TRUE(SplitTransform::make(c.n, 1, &t).ok()) << c.n;
        EXPECT_EQ(t->describe().rfind(c.starts, 0), 0u) << t->describe();
    }
}

// The split transform agrees with the whole plan's to the rounding of
// either (their difference, relative to the transform's 2-norm, a few
// units of eps: each has about sqrt(log n) eps of its own), and gives the
// same bits on one thread as on three: every column, row and element of
// Rader's walks is one thread's whole work.  The lengths: splits, short
// transforms, Rader's of a whole prime and rows of a prime (above).
TEST(SplitTransform, AgreesWithTheWholePlanAndDoesNotDependOnTheThreadCount)
{
    for (int64_t n : {int64_t{4096}, int64_t{4913}, int64_t{50001}, int64_t{5003}, int64_t{1523}, int64_t{131101},
                      int64_t{2 * 131101}, int64_t{3 * 43711}, int64_t{131221}}) {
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
