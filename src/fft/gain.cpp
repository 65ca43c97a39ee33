// A computed FFT is not only noisy: its rounding errors have a mean.  The
// twiddle factors, the constants of the prime-length algorithms and the
// butterflies round the same way over and over, so every output carries a
// common relative bias of the order of eps (measured: about 2 eps in the
// extended build at n = 5003, 0.6 eps at n = 50001; a few tenths of eps in
// the quad build).  Each element is right to its rounding, but the results
// that add up n logarithms of |X_j| -- log r, log Pi, the Kummer ratio, the
// residue c_-1 -- turn a common bias b into an error of n b, which grows
// with n instead of sqrt(n).
//
// The unnormalised DFT satisfies Parseval's identity exactly,
//     sum_j |X_j|^2 = n sum_m |x_m|^2,
// so the ratio of the two sides, formed to twice the working precision,
// measures the transform's mean gain (1 + b)^2 up to the random part of the
// errors, which averages out as 1/sqrt(n).  Dividing the gain out leaves
// the random errors alone and removes the bias.  The quotients of two
// transforms of one pair (L'/L) are not changed by it: both carry the same
// gain.
#include "fft/gain.h"

#include "parallel/threads.h"

#include "arith/dword.h"

#include <cmath>
#include <vector>

namespace {

// The sums of a block: |a_j|^2 and, when asked for, Re a_j and Im a_j,
// compensated with their low parts kept.
struct BlockSums {
    CompensatedSum squares, re, im;
    void merge(const BlockSums& o)
    {
        squares.merge(o.squares);
        re.merge(o.re);
        im.merge(o.im);
    }
};

// The sums over j0 <= j < n, blocks merged in block order.  Each square is
// rounded once, with a relative error of at most eps/2 and of either sign;
// over n terms those errors average out to about eps/sqrt(n) of the sum
// (0.01 eps at n = 5003), well below the gain being measured, so the
// squares need not be exact.
BlockSums sums(const Complex* a, int64_t j0, int64_t n, bool withElements)
{
    std::vector<BlockSums> partial(static_cast<std::size_t>(blockCount(n)));
    forEachBlock(n, [&](int64_t block, int64_t begin, int64_t end) {
        BlockSums s;  // a local, which no load of an element can alias
        for (int64_t j = begin > j0 ? begin : j0; j < end; ++j) {
            s.squares.addNonNegative(a[j][0] * a[j][0] + a[j][1] * a[j][1]);
            if (!withElements) continue;
            s.re.add(a[j][0]);
            if (a[j][1] != 0) s.im.add(a[j][1]);  // 0 throughout for a real sequence
        }
        partial[static_cast<std::size_t>(block)] = s;
    });
    BlockSums total;
    for (const BlockSums& s : partial) total.merge(s);
    return total;
}

bool finitePositive(Real x) { return x > 0 && x <= prof::realMax; }

// What the identity needs of an input x: sum |x_m|^2 and sum x_m, as
// double words.
struct ParsevalInput {
    DWord squares, sumRe, sumIm;
    bool withoutMean = false;
};

ParsevalInput measureInput(const Complex* x, int64_t n, bool withoutMean)
{
    if (n <= 0) return {};
    const BlockSums s = sums(x, 0, n, withoutMean);
    return {s.squares.value(), s.re.value(), s.im.value(), withoutMean};
}

Real gainCorrection(const ParsevalInput& in, const Complex* X, int64_t n)
{
    if (n <= 1) return 0;
    // Without the mean, element 0 is left out on both sides:
    //     sum_{j>0} |X_j|^2 = n sum |x|^2 - |sum x|^2.
    // X_0 = sum x is the principal character of an even sequence and can
    // carry half of all the power (the mean of -log sin(pi x) is log 2): its
    // own rounding would otherwise decide the correction of all the others.
    DWord expected = in.squares * static_cast<Real>(n);
    if (in.withoutMean) expected = expected - (in.sumRe * in.sumRe + in.sumIm * in.sumIm);
    const DWord out = sums(X, in.withoutMean ? 1 : 0, n, false).squares.value();
    if (!finitePositive(expected.hi) || !finitePositive(out.hi)) return 0;
    // rho - 1 = (out - expected) / expected, with the difference of two
    // nearly equal double words formed exactly enough.
    const DWord excess = out - expected;
    const Real rhoMinus1 = (excess.hi + excess.lo) / expected.hi;
    // 1/sqrt(1 + e) - 1 = -e/2 + 3e^2/8 - ...; e is of the order of eps,
    // so the quadratic term is far below the last bit of c.
    return -RL(0.5) * rhoMinus1 + RL(0.375) * rhoMinus1 * rhoMinus1;
}

}  // namespace

Real gainCorrection(const Complex* x, const Complex* X, int64_t n, bool withoutMean)
{
    return gainCorrection(measureInput(x, n, withoutMean), X, n);
}

namespace {

// x (1 + c), |c| far below eps, rounded so that the mean is right.
Real scaleOnAverage(Real x, Real c, uint64_t key)
{
    return addOnAverage(x, static_cast<double>(x) * static_cast<double>(c), key);
}

}  // namespace

void applyGain(Complex* X, int64_t n, Real c)
{
    if (c == 0) return;
#pragma omp parallel for schedule(static)
    for (int64_t j = 0; j < n; ++j) {
        const uint64_t key = 2 * static_cast<uint64_t>(j);
        X[j][0] = scaleOnAverage(X[j][0], c, key);
        X[j][1] = scaleOnAverage(X[j][1], c, key + 1);
    }
}
