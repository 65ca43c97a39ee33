// The split transform in place: the bits of the out-of-place form in the
// split's own order, and the inverse back to n times the input.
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

void fillInput(Complex* x, int64_t n) { fftarrays::fillInput(x, n, 0x2545F4914F6CDD1Dull); }

// z in the split's order (X[k1 + n1 k2] at k1 n2 + k2) back to natural order.
void naturalOrder(const Complex* z, int64_t n1, int64_t n2, Complex* out)
{
    for (int64_t k1 = 0; k1 < n1; ++k1)
        for (int64_t k2 = 0; k2 < n2; ++k2) std::memcpy(out[k1 + n1 * k2], z[k1 * n2 + k2], sizeof(Complex));
}

// The elements of a and b are the same numbers (compared as values: the
// extended build's slots hold six bytes of padding).
bool sameValues(const Complex* a, const Complex* b, int64_t n)
{
    for (int64_t k = 0; k < n; ++k)
        if (!(a[k][0] == b[k][0] && a[k][1] == b[k][1])) return false;
    return true;
}

// The rms of inverse(forward x) / n - x relative to x, in eps.
double roundTripInEps(const SplitTransform& split, const Complex* x, Complex* z, int64_t n)
{
    split.inverseInPlace(z);
    const Real rn = static_cast<Real>(n);
    for (int64_t k = 0; k < n; ++k)
        for (int c = 0; c < 2; ++c) z[k][c] = z[k][c] / rn;
    return fftarrays::rmsDifferenceInEps(z, x, n);
}

}  // namespace

// Each column and row goes through the same short transforms with the same
// twiddles as in the out-of-place form, and Rader's algorithm of a prime n
// the same walks and convolutions: the same bits, in the split's order, on
// three threads as on the run's.  The lengths: splits (50001 = 21 x 2381
// and 65776 = 16 x 4111 with prime rows, Rader's in ShortTransform), and
// the prime 131101 whole by Rader's algorithm.
TEST(SplitTransformInPlace, GivesTheOutOfPlaceBitsInTheSplitsOrder)
{
    for (int64_t n : {int64_t{4096}, int64_t{4913}, int64_t{50001}, int64_t{16 * 4111}, int64_t{131101}}) {
        Array in(n), out(n), z(n), natural(n);
        fillInput(in.data, n);
        std::unique_ptr<SplitTransform> outOfPlace, inPlace;
        ASSERT_TRUE(SplitTransform::make(n, omp_get_max_threads(), &outOfPlace).ok());
        outOfPlace->execute(in.data, out.data);
        {
            const ThreadCount count(3);
            ASSERT_TRUE(SplitTransform::make(n, 3, &inPlace, true).ok());
            ASSERT_TRUE(inPlace->inPlace()) << inPlace->describe();
            std::memcpy(z.data, in.data, sizeof(Complex) * static_cast<size_t>(n));
            inPlace->executeInPlace(z.data);
        }
        naturalOrder(z.data, inPlace->n1(), inPlace->n2(), natural.data);
        EXPECT_TRUE(sameValues(natural.data, out.data, n)) << inPlace->describe();
        EXPECT_LT(roundTripInEps(*inPlace, in.data, z.data, n), 8.0) << n;
    }
}

// A prime long side from minThreaded on (n = 16 x 131101) goes through
// Rader's algorithm of it, a row at a time on all the threads, in place
// and out of place alike: the two give the same bits (the memory and the
// files mode give the same results), the same on one thread as on three;
// it agrees with FFTW's plan of the whole length to a few eps and
// transforms back to the input.
TEST(SplitTransformInPlace, LongPrimeRowsByRader)
{
    const int64_t n = 16 * 131101;
    Array in(n), out(n), one(n), three(n), natural(n), whole(n);
    fillInput(in.data, n);
    ASSERT_TRUE(fftarrays::wholePlan(in.data, whole.data, n));
    std::unique_ptr<SplitTransform> outOfPlace, split;
    ASSERT_TRUE(SplitTransform::make(n, omp_get_max_threads(), &outOfPlace).ok());
    ASSERT_TRUE(SplitTransform::longSideByRader(n));
    outOfPlace->execute(in.data, out.data);
    for (auto [threads, z] : {std::pair{1, one.data}, std::pair{3, three.data}}) {
        const ThreadCount count(threads);
        ASSERT_TRUE(SplitTransform::make(n, threads, &split, true).ok());
        ASSERT_EQ(split->describe().rfind("split(2097616 = 16 x 131101: fftw(16), rader(131101: ", 0), 0u)
            << split->describe();
        std::memcpy(z, in.data, sizeof(Complex) * static_cast<size_t>(n));
        split->executeInPlace(z);
    }
    EXPECT_TRUE(sameValues(one.data, three.data, n));
    naturalOrder(one.data, split->n1(), split->n2(), natural.data);
    EXPECT_TRUE(sameValues(natural.data, out.data, n));
    EXPECT_LT(fftarrays::rmsDifferenceInEps(natural.data, whole.data, n), 8.0);
    EXPECT_LT(roundTripInEps(*split, in.data, one.data, n), 8.0);
}

// Rows of a prime (131133 = 3 x 43711) and a single short transform (5003)
// have no in-place form: the memory mode gives them a second array.
TEST(SplitTransformInPlace, RowsOfAPrimeAndShortTransformsStayOutOfPlace)
{
    for (int64_t n : {int64_t{3 * 43711}, int64_t{5003}}) {
        std::unique_ptr<SplitTransform> t;
        ASSERT_TRUE(SplitTransform::make(n, 1, &t, true).ok());
        EXPECT_FALSE(t->inPlace()) << t->describe();
    }
}
