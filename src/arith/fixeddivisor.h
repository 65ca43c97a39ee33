// Division of several numerators by one divisor, as the build evaluates
// it.  The quad build's arithmetic is relaxed: the reciprocal is formed
// once and each numerator multiplied by it (one rounding more, within an
// ulp of the quotient, and an emulated division saved per numerator).  The
// extended build is strict: each numerator is divided.
#pragma once

#include "precision/profile.h"

class FixedDivisor {
public:
    explicit FixedDivisor(Real d) : by_(prof::relaxed ? 1 / d : d) {}
    Real divide(Real x) const
    {
        if constexpr (prof::relaxed) return x * by_;
        else return x / by_;
    }

private:
    Real by_;  // the reciprocal (relaxed) or the divisor itself
};
