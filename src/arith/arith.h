// The modular power on signed 64-bit integers and the compensated running sum.
#pragma once

#include "precision/profile.h"

// base^exponent mod m, m >= 1, exponent >= 0 (raiseMod of s/modular.h);
// the residue keeps the sign of the base, as a chain of truncating
// remainders would leave it.
long lpow_mod(long base, long exponent, long m);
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
