// What a packed transform's rounding does to its two members, measured
// and taken out.
//
// Two real sequences (or two real sequences times one twiddle) a and b go
// through one complex transform as z = a + i c b, and their transforms A,
// B are separated by the conjugate symmetry (transforms.cpp).  To first
// order, the computed transform of z is (1 + g + i beta) Z plus noise:
// a gain and a small rotation, both of the order of eps and the same for
// every element (measured in the extended build: beta = -0.008 eps at
// n = 5000009, -0.03 eps at n = 50000003).  After the separation, and with
// each member's own gain, the members are
//     A' = (1 + gA) A - beta c B,    B' = (1 + gB) B + (beta / c) A.
// The rotation moves a share of each member into the other.  It changes no
// element by as much as an ulp, but every quotient A_j / B_j by about
// -beta (c + |A_j / B_j|^2 / c) in the same direction, so that the sums of
// L'/L over n characters move by n times as much.
//
// The three second moments of the members are known exactly from the
// inputs (Parseval's identity and its polarised form):
//     sum |A_j|^2 = n sum |a|^2,  sum |B_j|^2 = n sum |b|^2,
//     Re sum A_j conj B_j = n Re sum a conj b,
// over j >= 1 when the members' element 0 is the principal character
// (the even pair: then |sum a|^2 and so on come off).  Measured on the
// computed members they give gA, gB and beta to first order, and the
// members are corrected element by element, on average to below an ulp.
// The rotation cannot be seen when the two members are balanced
// (c^2 |B|^2 = |A|^2) or fully correlated: then beta is left alone.
#pragma once

#include "fft/gain.h"  // addOnAverage
#include "parallel/threads.h"
#include "precision/profile.h"
#include "arith/dword.h"

#include <cstdint>
#include <functional>
#include <vector>

// The three moments over j >= j0: sum |A|^2, sum |B|^2, Re sum A conj B.
struct PairMoments {
    DWord squaresA, squaresB, cross;
};

// The exact moments of the members a - shift b and b (over j >= 1 for
// withoutMean), from one pass over the inputs a and b; realMembers: only
// their real parts are the sequences (the packing leaves the rest out).
PairMoments expectedMoments(const Complex* a, const Complex* b, int64_t n, Real shift, bool withoutMean,
                            bool realMembers);
// The same for members that are not stored as arrays: members(from, to,
// &a, &b) gives, for each stretch [from, to) of at most
// momentStretch elements, a and b with a[j], b[j] the members' elements
// for from <= j < to (valid until the next call on the same thread).
inline constexpr int64_t momentStretch = 1024;
using MemberStretch = std::function<void(int64_t from, int64_t to, const Complex** a, const Complex** b)>;
PairMoments expectedMoments(int64_t n, Real shift, bool withoutMean, bool realMembers, const MemberStretch& members);

// The same by its parts, for members that lie in pieces elsewhere: the
// sums of one of the fixed blocks [begin, end) of the threaded loops
// (threads.h), and the moments from the blocks' sums merged in block
// order.  expectedMoments is exactly these.
struct MomentSums {
    CompensatedSum aa, bb, ab, aRe, aIm, bRe, bIm;
    void merge(const MomentSums& later);
};
MomentSums blockMoments(int64_t begin, int64_t end, bool withoutMean, bool realMembers, const MemberStretch& members);
PairMoments finishMoments(const MomentSums& total, int64_t n, Real shift, bool withoutMean);

// The three moments of terms(j, &|A_j|^2, &|B_j|^2, &Re A_j conj B_j)
// over j0 <= j < n: compensated sums in the fixed blocks of the threaded
// loops, combined in block order, so that they do not depend on the
// thread count.
template <class Terms>
PairMoments sumMoments(int64_t j0, int64_t n, Terms terms);

struct PairCorrection {
    Real gainA = 0, gainB = 0;  // A' = (1 + gainA) A - ..., B' = (1 + gainB) B + ...
    Real rotation = 0;          // beta
};
// rotation: the transform's own, measured on a chirp (transformrotation.h),
// or null to take it from the moments.
PairCorrection solvePairCorrection(const PairMoments& expected, const PairMoments& measured, Real c,
                                   const Real* rotation = nullptr);

// One element of each member, corrected: a <- a + beta c b - gA a,
// b <- b - (beta / c) a - gB b, each part rounded so that the mean is right
// (addOnAverage, from the keys key ... key + 3); then a <- a + shift b,
// which undoes the shift of the first member.  The pass that separates the
// pair applies it once to each conjugate pair of elements.
struct MemberCorrection {
    MemberCorrection(const PairCorrection& k, Real c, Real shift)
        : toA(static_cast<double>(k.rotation * c)), toB(static_cast<double>(-k.rotation / c)),
          gainA(static_cast<double>(k.gainA)), gainB(static_cast<double>(k.gainB)), shift(shift),
          correct(k.gainA != 0 || k.gainB != 0 || k.rotation != 0)
    {
    }
    void apply(Real* a, Real* b, uint64_t key) const
    {
        Real ar = a[0], ai = a[1], br = b[0], bi = b[1];
        if (correct) {
            // The corrections are of the size of an ulp of the elements:
            // binary64 forms them closely enough (see addOnAverage).
            const double xr = static_cast<double>(ar), xi = static_cast<double>(ai);
            const double yr = static_cast<double>(br), yi = static_cast<double>(bi);
            ar = addOnAverage(ar, toA * yr - gainA * xr, key);
            ai = addOnAverage(ai, toA * yi - gainA * xi, key + 1);
            br = addOnAverage(br, toB * xr - gainB * yr, key + 2);
            bi = addOnAverage(bi, toB * xi - gainB * yi, key + 3);
        }
        a[0] = ar + shift * br;
        a[1] = ai + shift * bi;
        b[0] = br;
        b[1] = bi;
    }
    double toA, toB, gainA, gainB;
    Real shift;
    bool correct;
};

// The three sums of sumMoments in one block [begin, end) (from j0 on),
// and merged in block order.
struct SquareSums {
    CompensatedSum a, b, c;
    void merge(const SquareSums& later)
    {
        a.merge(later.a);
        b.merge(later.b);
        c.merge(later.c);
    }
    PairMoments value() const { return {a.value(), b.value(), c.value()}; }
};
template <class Terms>
SquareSums blockSquares(int64_t j0, int64_t begin, int64_t end, Terms terms)
{
    SquareSums p;  // a local, which no load of a term can alias
    for (int64_t j = begin > j0 ? begin : j0; j < end; ++j) {
        Real sa, sb, cr;
        terms(j, &sa, &sb, &cr);
        p.a.addNonNegative(sa);
        p.b.addNonNegative(sb);
        p.c.add(cr);
    }
    return p;
}

template <class Terms>
PairMoments sumMoments(int64_t j0, int64_t n, Terms terms)
{
    std::vector<SquareSums> partial(static_cast<std::size_t>(blockCount(n)));
    forEachBlock(n, [&](int64_t block, int64_t begin, int64_t end) {
        partial[static_cast<std::size_t>(block)] = blockSquares(j0, begin, end, terms);
    });
    SquareSums all;
    for (const SquareSums& p : partial) all.merge(p);
    return all.value();
}
