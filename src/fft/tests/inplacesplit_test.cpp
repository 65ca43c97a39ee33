// The split transform in place: the bits of the out-of-place form in the
// split's own order; long prime rows by Rader's algorithm against FFTW's
// plan of the whole length; and the inverse back to n times the input.
#include "fft/splittransform.h"

#include "fftarrays.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <memory>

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
// twiddles as in the out-of-place form: the same bits, in the other order.
TEST(SplitTransformInPlace, GivesTheOutOfPlaceBitsInTheSplitsOrder)
{
    for (int64_t n : {int64_t{4096}, int64_t{4913}, int64_t{50001}}) {
        Array in(n), out(n), z(n), natural(n);
        fillInput(in.data, n);
        std::unique_ptr<SplitTransform> outOfPlace, inPlace;
        ASSERT_TRUE(SplitTransform::make(n, &outOfPlace).ok());
        ASSERT_TRUE(SplitTransform::make(n, &inPlace, true).ok());
        outOfPlace->execute(in.data, out.data);
        std::memcpy(z.data, in.data, sizeof(Complex) * static_cast<size_t>(n));
        inPlace->executeInPlace(z.data);
        naturalOrder(z.data, inPlace->n1(), inPlace->n2(), natural.data);
        EXPECT_TRUE(sameValues(natural.data, out.data, n)) << n;
        EXPECT_LT(roundTripInEps(*inPlace, in.data, z.data, n), 8.0) << n;
    }
}

// A long prime side by PrimeRows (taken here from 4096 on instead of its
// usual bound): n = 16 * 4111, 4110 = 2 * 3 * 5 * 137 with the split 30 *
// 137.  It agrees with FFTW's plan of the whole length to a few eps,
// transforms back to the input, gives the same bits on one thread as on
// three, and the same bits as the out-of-place transform, whose rows take
// PrimeRows too (the memory and the files mode give the same results).
TEST(SplitTransformInPlace, LongPrimeRowsByRader)
{
    const int64_t n = 16 * 4111;
    Array in(n), whole(n), one(n), three(n), natural(n), apart(n);
    fillInput(in.data, n);
    ASSERT_TRUE(fftarrays::wholePlan(in.data, whole.data, n));

    const int saved = omp_get_max_threads();
    std::unique_ptr<SplitTransform> split;
    for (auto [threads, z] : {std::pair{1, one.data}, std::pair{3, three.data}}) {
        omp_set_num_threads(threads);
        ASSERT_TRUE(SplitTransform::make(n, &split, true, 4096).ok());
        ASSERT_EQ(split->n2(), 4111);
        ASSERT_TRUE(split->primeRows());
        std::memcpy(z, in.data, sizeof(Complex) * static_cast<size_t>(n));
        split->executeInPlace(z);
    }
    std::unique_ptr<SplitTransform> outOfPlace;
    ASSERT_TRUE(SplitTransform::make(n, &outOfPlace, false, 4096).ok());
    ASSERT_TRUE(outOfPlace->primeRows());
    outOfPlace->execute(in.data, apart.data);
    omp_set_num_threads(saved);
    EXPECT_TRUE(sameValues(one.data, three.data, n));
    naturalOrder(one.data, split->n1(), split->n2(), natural.data);
    EXPECT_TRUE(sameValues(natural.data, apart.data, n));
    const double relative = fftarrays::rmsDifferenceInEps(natural.data, whole.data, n);
    EXPECT_LT(relative, 8.0);
    EXPECT_LT(roundTripInEps(*split, in.data, one.data, n), 8.0);
}
