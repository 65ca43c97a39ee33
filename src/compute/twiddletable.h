// The twiddles e^{-i pi m/n} of the odd sequences, 0 <= m < n.
//
// Each odd maker multiplies its n real values by them, so their cost per
// element is a maker's own.  Both builds reduce m/n exactly, as twiddle
// does (sequences.h): pi m/n becomes pi b/(2n) with 0 <= b <= n/2, an
// angle of at most pi/4, whose cosine and sine are then exchanged or
// negated.  How the cosine and sine of that angle are found is the
// build's own (twiddletable.ext.cpp, twiddletable.quad.cpp).
#pragma once

#include "precision/profile.h"
#include "s/dword.h"

#include <cstdint>
#include <vector>

class TwiddleTable {
public:
    // The table for the length n >= 1 (built once, before the makers'
    // parallel loop; at() only reads it).
    explicit TwiddleTable(int64_t n);

    // cos(pi m/n) and sin(pi m/n) for 0 <= m < n.
    void at(int64_t m, Real* c, Real* s) const;

private:
    // cos and sin of pi b/(2n) for 0 <= b <= n/2.
    void ofQuarter(int64_t b, Real* c, Real* s) const;

    int64_t n_ = 0;
    int64_t step_ = 1;  // b = b1 step + b0, 0 <= b0 < step
    // cos and sin of pi b0/(2n) and of pi b1 step/(2n), as binary64
    // pairs, where the build forms the angles' sums from them.
    std::vector<Pair64> fineCos_, fineSin_, coarseCos_, coarseSin_;
};

// cos(pi m/n) and sin(pi m/n) from those of the reduced angle: the index b
// of pi b/(2n), and whether its cosine and sine are exchanged (swap) and
// the cosine negated (negate).
struct TwiddleReduction {
    int64_t b;
    bool swap, negate;
};
inline TwiddleReduction reduceTwiddle(int64_t m, int64_t n)
{
    // pi m/n = pi - pi (n - m)/n: cos changes sign, sin stays.
    int64_t a = m;
    const bool negate = 2 * a > n;
    if (negate) a = n - a;
    // Now pi a/n <= pi/2; with b/(2n) = a/n or 1/2 - a/n, b <= n/2.
    const bool swap = 4 * a > n;
    return {swap ? n - 2 * a : 2 * a, swap, negate};
}
