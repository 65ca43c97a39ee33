// The forward transform in two rounds against FFTW's plan of the whole
// length, and its bits for different thread counts.
#include "fft/splittransform.h"

#include "fftarrays.h"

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
// factor, nested as deep as the factors of p - 1 make them.
TEST(SplitTransform, TakesEveryLengthWhoseLibraryPlanWouldLean)
{
    EXPECT_TRUE(SplitTransform::takes(5003));
    EXPECT_TRUE(SplitTransform::takes(4096));
    EXPECT_TRUE(SplitTransform::takes(1523));   // FFTW: Bluestein's
    EXPECT_FALSE(SplitTransform::takes(4095));  // 3^2 5 7 13: FFTW's own steps
    EXPECT_FALSE(SplitTransform::takes(21));
    const struct {
        int64_t n;
        const char* structure;
    } cases[] = {
        {5003, "rader(5003: split(5002 = 61 x 82: rader(61: fftw(60)), fftw(82)))"},
        {2 * 4999, "rows(9998 = 2 x 4999: fftw(2), rader(4999: split(4998 = 51 x 98: fftw(51), fftw(98))))"},
        {8423, "rader(8423: rows(8422 = 2 x 4211: fftw(2), rader(4211: rows(4210 = 10 x 421: fftw(10), "
               "short(rader(421: fftw(420)))))))"},
        {1523, "short(rader(1523: split(1522 = 2 x 761: fftw(2), rader(761: fftw(760)))))"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SplitTransform> t;
        ASSERT_TRUE(SplitTransform::make(c.n, &t).ok()) << c.n;
        EXPECT_EQ(t->describe(), c.structure);
    }
}

// The split transform agrees with the whole plan's to the rounding of
// either (their difference, relative to the transform's 2-norm, a few
// units of eps: each has about sqrt(log n) eps of its own), and gives the
// same bits on one thread as on three: every column, row and element of
// Rader's walks is one thread's whole work.  The lengths: splits, Rader's
// of a whole prime, rows of a prime, and their nesting (above).
TEST(SplitTransform, AgreesWithTheWholePlanAndDoesNotDependOnTheThreadCount)
{
    for (int64_t n : {int64_t{4096}, int64_t{4913}, int64_t{50001}, int64_t{5003}, int64_t{9998}, int64_t{8423},
                      int64_t{1523}}) {
        Array in(n), whole(n), one(n), three(n);
        fillInput(in.data, n);
        Plan plan = X(plan_dft_1d)(static_cast<int>(n), in.data, whole.data, FFTW_FORWARD, FFTW_ESTIMATE);
        ASSERT_NE(plan, nullptr);
        X(execute)(plan);
        X(destroy_plan)(plan);

        const int saved = omp_get_max_threads();
        for (auto [threads, out] : {std::pair{1, one.data}, std::pair{3, three.data}}) {
            omp_set_num_threads(threads);
            std::unique_ptr<SplitTransform> split;
            ASSERT_TRUE(SplitTransform::make(n, &split).ok()) << n;
            split->execute(in.data, out);
        }
        omp_set_num_threads(saved);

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
