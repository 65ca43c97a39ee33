// Logarithms of the constants that the results and the report share.
//
// Every one is the value of Real nearest to the exact logarithm.  The quad
// build takes them from logq at run time (logq is correctly rounded at these
// arguments, and pi is the binary128 value nearest to pi, so log(2 pi) comes
// out as the nearest binary128 value).  The extended build holds them as
// literals: the exact logarithms to 50 digits, which the compiler rounds to
// the nearest 64-bit significand (0xeb3f8e4325f5a535p-63, 0x928682473d0de85fp-63
// and 0xb17217f7d1cf79acp-64).
#pragma once

#include "precision/profile.h"
#include "type/type.h"

// log(2 pi)
inline Real logTwoPi()
{
    if constexpr (prof::isQuad) return prof::rlog(pi + pi);
    else return RL(1.8378770664093454835606594728112352797227949472756);
}

// log(pi)
inline Real logPi()
{
    if constexpr (prof::isQuad) return prof::rlog(pi);
    else return RL(1.1447298858494001741434273513530587116472948129153);
}

// log(2)
inline Real logTwo()
{
    if constexpr (prof::isQuad) return prof::rlog(RL(2.0));
    else return RL(0.69314718055994530941723212145817656807550013436026);
}

// R = log(2 pi) + gamma.  For a character chi != chi_0 modulo q the value
// L'/L(1, chi) splits as R plus a ratio of two character sums (of log Gamma
// and of a/q or zeta''(0, a/q)); R is the part all characters share.
inline Real sharedR() { return logTwoPi() + Eulergamma; }
