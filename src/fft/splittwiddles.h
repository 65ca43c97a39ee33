// The twiddles of a split transform of length n = n1 n2 (splittransform.h):
// w_n^r = e^{-2 pi i r/n} for 0 <= r < n, each the product of two table
// entries, w_n^(r - b) w_n^b with b the low bits of r, each from an exactly
// reduced angle (sequences.h, twiddle): within about one unit of the last
// place, and without a common lean.  The two tables hold about 2 sqrt(n)
// entries; a transform that runs on one process or on many uses the same
// tables, and so the same bits.
#pragma once

#include "precision/profile.h"

#include <cstdint>
#include <vector>

class SplitTwiddles {
public:
    explicit SplitTwiddles(int64_t n);

    // w_n^r, 0 <= r < n.
    void root(int64_t r, Real* c, Real* s) const
    {
        const Real* h = &high_[static_cast<size_t>(2 * (r >> lowBits_))];
        const Real* l = &low_[static_cast<size_t>(2 * (r & ((int64_t{1} << lowBits_) - 1)))];
        *c = h[0] * l[0] - h[1] * l[1];
        *s = h[0] * l[1] + h[1] * l[0];
    }

    // column[k1] *= w_n^(j2 k1) for 1 <= k1 < n1: the twiddles of column
    // j2 < n / n1 after its short transform.
    void applyToColumn(int64_t j2, int64_t n1, Complex* column) const
    {
        // r = j2 k1 < n1 n2: never reduced.
        int64_t r = j2;
        for (int64_t k1 = 1; k1 < n1; ++k1, r += j2) {
            Real c, s;
            root(r, &c, &s);
            const Real a = column[k1][0], b = column[k1][1];
            column[k1][0] = a * c - b * s;
            column[k1][1] = a * s + b * c;
        }
    }

private:
    int lowBits_ = 0;
    // w_n^(a 2^lowBits) and w_n^b, re and im interleaved.
    std::vector<Real> high_, low_;
};
