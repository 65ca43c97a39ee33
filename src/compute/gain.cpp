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
#include "compute/gain.h"

#include "s/dword.h"

#include <vector>

namespace {

// Elements per block (independent of the thread count).
constexpr int64_t blockLength = 1 << 14;

// sum |a_j|^2 in a double word: the sum compensated with its low part kept,
// blocks merged in block order.  Each square is rounded once, with a
// relative error of at most eps/2 and of either sign; over n terms those
// errors average out to about eps/sqrt(n) of the sum (0.01 eps at
// n = 5003), well below the gain being measured, so the squares need not
// be exact (an exact product would need a fused multiply-add, which both
// builds only have in software).
DWord sumOfSquares(const Complex* a, int64_t n)
{
    const int64_t blocks = (n + blockLength - 1) / blockLength;
    std::vector<CompensatedSum> partial(static_cast<std::size_t>(blocks));
#pragma omp parallel for schedule(static)
    for (int64_t b = 0; b < blocks; ++b) {
        const int64_t j1 = (b + 1) * blockLength < n ? (b + 1) * blockLength : n;
        CompensatedSum s;
        for (int64_t j = b * blockLength; j < j1; ++j) {
            s.add(a[j][0] * a[j][0] + a[j][1] * a[j][1]);
        }
        partial[static_cast<std::size_t>(b)] = s;
    }
    CompensatedSum total;
    for (const CompensatedSum& s : partial) total.merge(s);
    return total.value();
}

bool finitePositive(Real x) { return x > 0 && x <= prof::realMax; }

}  // namespace

Real gainCorrection(const Complex* x, const Complex* X, int64_t n)
{
    if (n <= 0) return 0;
    const DWord in = sumOfSquares(x, n);
    const DWord out = sumOfSquares(X, n);
    if (!finitePositive(in.hi) || !finitePositive(out.hi)) return 0;
    // rho - 1 = (out - n in) / (n in), with the difference of two nearly
    // equal double words formed exactly enough.
    const DWord nIn = in * static_cast<Real>(n);
    const DWord excess = out - nIn;
    const Real rhoMinus1 = (excess.hi + excess.lo) / nIn.hi;
    // 1/sqrt(1 + e) - 1 = -e/2 + 3e^2/8 - ...; e is of the order of eps,
    // so the quadratic term is far below the last bit of c.
    return -RL(0.5) * rhoMinus1 + RL(0.375) * rhoMinus1 * rhoMinus1;
}

void applyGain(Complex* X, int64_t n, Real c)
{
    if (c == 0) return;
#pragma omp parallel for schedule(static)
    for (int64_t j = 0; j < n; ++j) {
        X[j][0] += X[j][0] * c;
        X[j][1] += X[j][1] * c;
    }
}
