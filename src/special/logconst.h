// Logarithms of the constants that the results and the report share.
//
// Every one is the value of Real nearest to the exact logarithm.
#pragma once

#include "precision/profile.h"
#include "arith/dword.h"
#include "type/type.h"

#include <cstdint>

// log(2 pi) and log(2): the exact logarithms to 50 digits, which the
// compiler rounds to the nearest Real (0xeb3f8e4325f5a535p-63 and
// 0xb17217f7d1cf79acp-64 in the extended build; in the quad build the same
// values logq gives at 2 pi and 2, logq being correctly rounded there).
inline Real logTwoPi() { return RL(1.8378770664093454835606594728112352797227949472756); }
inline Real logTwo() { return RL(0.69314718055994530941723212145817656807550013436026); }

// The constants as double words, for the sums that meet them n times; the
// profile holds each build's head and tail.
inline DWord sharedRdw() { return {prof::sharedRWord[0], prof::sharedRWord[1]}; }
inline DWord logPiDW() { return {prof::logPiWord[0], prof::logPiWord[1]}; }
inline DWord logTwoDW() { return {prof::logTwoWord[0], prof::logTwoWord[1]}; }
inline DWord piDW() { return {prof::piWord[0], prof::piWord[1]}; }

// log x as a double word, for an integer 1 <= x < 2^62 (the prime q).
// With x = 2^k m, m in [1/sqrt 2, sqrt 2), log x = k log 2 + 2 atanh t,
// t = (m - 1)/(m + 1), |t| < 0.172.  m - 1 and m + 1 are exact, t is
// formed as a double word, and the series t (1 + u/3 + u^2/5 + ...),
// u = t^2 < 0.0295, is summed by Horner's rule in double words, far enough
// (u^48 < 2^-240) that the next term is below the double word's precision.
inline DWord logOfInteger(int64_t x)
{
    Real m = static_cast<Real>(x);
    int k = 0;
    const Real root2 = RL(1.41421356237309504880168872420969807856967187537694);
    while (m >= root2) {
        m = m * RL(0.5);
        ++k;
    }
    const DWord t = DWord{m - 1, 0} / (m + 1);
    const DWord u = t * t;
    const DWord one{1, 0};
    DWord p{0, 0};
    for (int i = 47; i >= 0; --i) p = p * u + one / static_cast<Real>(2 * i + 1);
    return logTwoDW() * static_cast<Real>(k) + (t * p) * RL(2.0);
}

// R = log(2 pi) + gamma.  For a character chi != chi_0 modulo q the value
// L'/L(1, chi) splits as R plus a ratio of two character sums (of log Gamma
// and of a/q or zeta''(0, a/q)); R is the part all characters share.
inline Real sharedR() { return sharedRdw().hi; }
