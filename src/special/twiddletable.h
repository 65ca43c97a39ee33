// The twiddles e^{-i pi m/n} of the odd sequences, 0 <= m < n.
//
// Each odd maker multiplies its n real values by them, so their cost per
// element is a maker's own, and the library's sine and cosine cost more
// than the rest of an element (in binary128 above all).  Both builds reduce
// m/n exactly, as twiddle does (below): pi m/n becomes pi b/(2n)
// with 0 <= b <= n/2, an angle of at most pi/4, whose cosine and sine are
// then exchanged or negated.  With b = b1 T + b0 (0 <= b0 < T, T about
// sqrt(n/2)) the angle is the sum of pi b1 T/(2n) and pi b0/(2n), and
//   cos(x + y) = cos x cos y - sin x sin y,
//   sin(x + y) = sin x cos y + cos x sin y
// from two tables of about sqrt(n/2) entries each, made once from the
// Taylor series.  Tables, products and sums are expansions of binary64
// numbers (Dekker's product, Knuth's sum), which the processor computes
// far faster than either build's own type: pairs (106 bits) in the
// extended build, triples (159 bits) in binary128 (twiddletable.ext.cpp,
// twiddletable.quad.cpp).  Each result is within some 2^-100 resp.
// 2^-150 of the true value before its one rounding to Real: correctly
// rounded but for a vanishing share of halfway cases.  x + y <= pi/4, so
// cos x cos y >= 1/sqrt 2 > 4 sin x sin y: the difference loses no digits.
#pragma once

#include "precision/profile.h"

#include <cstdint>
#include <vector>

// The parts of the binary64 expansions the twiddles are formed in before
// their one rounding to Real: triples (159 bits) against binary128's 113,
// pairs (106 bits) against the extended build's 64.
inline constexpr int twiddleParts = prof::isQuad ? 3 : 2;

class TwiddleTable {
public:
    // The table for the length n >= 1 (built once, before the makers'
    // parallel loop; at() only reads it).  fused: the products of at() in
    // binary64 pairs split their heads by the processor's fused
    // multiply-add, where it has one (the same bits as Dekker's product,
    // which the other form takes; see twiddletable.cpp).
    explicit TwiddleTable(int64_t n, bool fused = fusedMultiplyAdd());

    // Whether the processor has the fused multiply-add.
    static bool fusedMultiplyAdd();

    // cos(pi m/n) and sin(pi m/n) for 0 <= m < n.
    void at(int64_t m, Real* c, Real* s) const;

    // u e^{-i pi m/n}: element m of a twisted sequence whose real factor
    // is u, as the makers form it and as the pair's moments re-form it
    // (x[0] the real part, x[1] the imaginary).
    void twist(Real u, int64_t m, Real* x) const
    {
        Real cs, sn;
        at(m, &cs, &sn);
        x[0] = u * cs;
        x[1] = -u * sn;
    }

private:
    // cos and sin of pi b/(2n) for 0 <= b <= n/2.
    void ofQuarter(int64_t b, Real* c, Real* s) const;

    int64_t n_ = 0;
    bool fused_ = false;
    int64_t step_ = 1;  // b = b1 step + b0, 0 <= b0 < step
    // cos and sin of pi b0/(2n) (fine_) and of pi b1 step/(2n) (coarse_),
    // each entry the build's expansion of binary64 numbers (its width
    // binary64 numbers for the cosine, then as many for the sine).
    std::vector<double> fine_, coarse_;
};

// cos(pi m/n) and sin(pi m/n) from those of the reduced angle: the index b
// of pi b/(2n), and whether its cosine and sine are exchanged (swap) and
// the cosine negated (negate).
struct TwiddleReduction {
    int64_t b;
    bool swap, negate;

    // cos(pi m/n) and sin(pi m/n) from cs and sn, those of pi b/(2n).
    void apply(Real cs, Real sn, Real* c, Real* s) const
    {
        *c = negate ? -(swap ? sn : cs) : (swap ? sn : cs);
        *s = swap ? cs : sn;
    }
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

// cos and sin of pi m/n, 0 <= m < n, from an exact reduction of m/n to an
// argument of at most pi/4 (pi - a and pi/2 - a are taken on the
// integers), so that each is as good as the library's sine and cosine of a
// correctly rounded angle.
void twiddle(int64_t m, int64_t n, Real* c, Real* s);
