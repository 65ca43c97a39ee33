#include "fft/splittwiddles.h"

#include "fft/shorttransform.h"

SplitTwiddles::SplitTwiddles(int64_t n)
{
    // w_n^b for b < 2^lowBits >= sqrt(n), and w_n^(a 2^lowBits) for every
    // a that r < n can reach.
    while ((int64_t{1} << (2 * lowBits_)) < n) ++lowBits_;
    const int64_t lowCount = int64_t{1} << lowBits_;
    const int64_t highCount = ((n - 1) >> lowBits_) + 1;
    low_.resize(static_cast<size_t>(2 * lowCount));
    high_.resize(static_cast<size_t>(2 * highCount));
    for (int64_t b = 0; b < lowCount; ++b) forwardRoot(b % n, n, &low_[2 * b], &low_[2 * b + 1]);
    for (int64_t a = 0; a < highCount; ++a) forwardRoot(a << lowBits_, n, &high_[2 * a], &high_[2 * a + 1]);
}
