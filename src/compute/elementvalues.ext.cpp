// The element values' two extended forms: pi t by Dekker's product and the
// logarithm as the profile's unbiased double word (the binary128 build's
// forms are in elementvalues.quad.cpp).
#include "compute/elementvalues.h"

#include "compute/logconst.h"

// pi t as Dekker's exact product of t and pi's head, with t times pi's
// tail joining its error.  The x87 operations are the processor's own, and
// here Dekker's product (25 ns) beats the integer path of the binary128
// build, whose conversions of 128-bit integers are library calls; it gives
// the same head (checked over a million t).
DWord piTimes(Real t)
{
    const DWord p = piDW();
    const DWord h = twoProd(t, p.hi);
    return fastTwoSum(h.hi, h.lo + t * p.lo);
}

// log2l times ln 2 as a double word, its head (see the profile's
// rlogUnscaled): the library's logarithm without its lean.
Real logUnbiased(Real x) { return logDW(x).hi; }
