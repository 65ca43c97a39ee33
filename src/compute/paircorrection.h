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

#include "compute/gain.h"  // addOnAverage
#include "precision/profile.h"
#include "s/dword.h"

#include <cstdint>

// The three moments over j >= j0: sum |A|^2, sum |B|^2, Re sum A conj B.
struct PairMoments {
    DWord squaresA, squaresB, cross;
};

// The exact moments of the members a - shift b and b (over j >= 1 for
// withoutMean), from one pass over the inputs a and b.
PairMoments expectedMoments(const Complex* a, const Complex* b, int64_t n, Real shift, bool withoutMean);

// The moments of the computed members, over j >= 1 for withoutMean.
PairMoments measureMoments(const Complex* A, const Complex* B, int64_t n, bool withoutMean);

struct PairCorrection {
    Real gainA = 0, gainB = 0;  // A' = (1 + gainA) A - ..., B' = (1 + gainB) B + ...
    Real rotation = 0;          // beta
};
PairCorrection solvePairCorrection(const PairMoments& expected, const PairMoments& measured, Real c);

// A <- A' + beta c B' - gA A',  B <- B' - (beta / c) A' - gB B', each
// element rounded so that the mean is right (addOnAverage); then
// A <- A + shift B, which undoes the shift of the first member.
void correctPair(Complex* A, Complex* B, int64_t n, const PairCorrection& k, Real c, Real shift);
