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

// The constants as double words, for the sums that meet them n times: head
// and tail of each, the exact value rounded to the build's Real (113 or
// 64 bits) and what is left rounded again (mpmath at 400 bits).
// R = gamma + log(2 pi).
namespace logconst {
struct Word {
    __float128 quad[2];
    long double ext[2];
};
inline constexpr Word sharedR{{0x1.3521c234e4ce0906fd9bafc1c4c3p+1Q, -0x1.e8c37da02955c63052966cddb54ap-113Q},
                              {0x1.3521c234e4ce0906p+1L, 0x1.fb375f8389850b9ep-64L}};
inline constexpr Word logPi{{0x1.250d048e7a1bd0bd5f956c6a843fp+0Q, 0x1.266179b76fcecfc981b8ce00bb2cp-114Q},
                            {0x1.250d048e7a1bd0bep+0L, -0x1.40d5272af7816cd0p-65L}};
inline constexpr Word logTwo{{0x1.62e42fefa39ef35793c7673007e6p-1Q, -0x1.2a17e1979b31ace93a4ebe5d148fp-117Q},
                             {0x1.62e42fefa39ef358p-1L, -0x1.b0e2633fe0684a86p-67L}};
inline constexpr Word pi{{0x1.921fb54442d18469898cc51701b8p+1Q, 0x1.cd129024e088a67cc74020bbea64p-114Q},
                         {0x1.921fb54442d1846ap+1L, -0x1.d9cceba3f91f1976p-65L}};
inline DWord asDWord(const Word& w)
{
    const auto& v = prof::select(w.quad, w.ext);
    return {static_cast<Real>(v[0]), static_cast<Real>(v[1])};
}
}  // namespace logconst

inline DWord sharedRdw() { return logconst::asDWord(logconst::sharedR); }
inline DWord logPiDW() { return logconst::asDWord(logconst::logPi); }
inline DWord logTwoDW() { return logconst::asDWord(logconst::logTwo); }
inline DWord piDW() { return logconst::asDWord(logconst::pi); }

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
