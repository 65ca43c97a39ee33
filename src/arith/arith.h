// Modular powers on signed 64-bit integers and summation of Real arrays.
#pragma once

#include "precision/profile.h"

// base^exponent mod m, m >= 1, exponent >= 0 (raiseMod of s/modular.h);
// the residue keeps the sign of the base, as a chain of truncating
// remainders would leave it.
long lpow_mod(long base, long exponent, long m);
// base^n mod m as a product of n factors base: lpow_mod, and 1 when n <= 0.
long pmod(long base, long n, long m);
// A running sum over one pass, compensated in both builds (Kahan): c
// carries the low-order part lost in the previous addition and is
// subtracted from the next addend, so the error stays O(eps) instead of
// growing with n.  The program is compiled without value-changing
// optimisations, so the correction is evaluated as written.
struct RunningSum {
    Real sum = 0;
    Real c = 0;

    void add(Real x)
    {
        const Real y = x - c;
        const Real t = sum + y;
        c = (t - sum) - y;
        sum = t;
    }
};

// Three sums of an array, for sums that are not taken within a pass of
// their own.  None of them has a caller in the programs today.
//
// v[0] + ... + v[n-1] as one RunningSum: error O(eps), whatever n.
Real sumKahan(const Real* v, unsigned long n);
// Recursive halving down to blocks of at most 31, each summed plainly (no
// compensation, despite the name): error O(eps log n) instead of O(eps n).
Real sumPairwiseKahan(const Real* v, unsigned long n);
// Neighbours added pairwise, pass after pass, in place (v is overwritten):
// the association of a balanced tree without recursion.
Real sumDicotomic(Real* v, long n);
