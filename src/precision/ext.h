// Precision profile of runsteps-ext: x87 80-bit extended (the platform's
// long double, in a 16-byte slot) through the C math library and FFTW's
// long-double variant.
#pragma once

#include <fftw3.h>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>

// Every constant, ε and the array files' 10 significant bytes in 16 are
// those of the x87 format's 64-bit significand: where long double is
// another format (binary64 on ARM and MSVC, binary128 on AArch64 Linux),
// this build would be silently wrong, so it does not build there.
static_assert(LDBL_MANT_DIG == 64, "runsteps-ext needs long double to be the x87 80-bit extended format");

using Real = long double;
using Complex = fftwl_complex;  // long double[2]: re, im
using Plan = fftwl_plan;

#define X(name) fftwl_##name
#define RL(x) x##L
#define ARRAY_SUFFIX(stem) stem ".ld"

namespace prof {

inline constexpr bool isQuad = false;
// Strict evaluation: divisions stay divisions, compensated sums compensate.
inline constexpr bool relaxed = false;

// The prefix of the FFTW variant, as the library names its functions
// and as the wisdom files and timing lines carry it.
inline constexpr const char* fftwVariant = "fftwl";

// Spacing of Real at 1: 2^-112 (binary128) or 2^-63 (x87 extended).
inline constexpr Real epsilon = LDBL_EPSILON;

// Largest finite value of Real (sentinel of running minima).
inline constexpr Real realMax = LDBL_MAX;

// The sign bit of a Real in the upper 64-bit word of its 16-byte slot
// (x87 extended: bit 79 of its slot, little-endian).
inline constexpr unsigned long long slotSignBit = 1ull << 15;

// Bytes of a 16-byte slot that are no part of its Real: an x87 value takes
// 10, and a copy of one may carry whatever the other 6 held where it came
// from.  A buffer written to a file has them cleared first, so that a file
// holds the same bytes every time the same values go in.
inline constexpr std::size_t slotValueBytes = 10;

inline Real rlog(Real x) { return logl(x); }
inline Real rexp(Real x) { return expl(x); }
inline Real rlgamma(Real x) { return lgammal(x); }
inline Real rsin(Real x) { return sinl(x); }
inline Real rcos(Real x) { return cosl(x); }
inline void rsincos(Real x, Real* s, Real* c) { sincosl(x, s, c); }
inline Real rsqrt(Real x) { return sqrtl(x); }
inline Real rfabs(Real x) { return fabsl(x); }
// |a| >= |b|, for the compensated sums' choice of split: one comparison
// of the x87 unit.
inline bool magnitudeAtLeast(Real a, Real b) { return fabsl(a) >= fabsl(b); }
inline Real rfmin(Real a, Real b) { return fminl(a, b); }
inline Real rfmax(Real a, Real b) { return fmaxl(a, b); }
inline Real rceil(Real x) { return ceill(x); }
// x = m 2^e with m in [1/2, 1).
inline Real rfrexp(Real x, int* e) { return frexpl(x, e); }

// The significand as an integer: a positive normal x is m 2^e exactly with
// 2^63 <= m < 2^64, read from the x87 encoding (64 significand bits with
// the leading one explicit, then sign and 15 exponent bits).  rscalbn is
// x 2^e, exact while the result stays normal.
inline constexpr int mantissaBits = 64;
inline unsigned __int128 rsignificand(Real x, int* e)
{
    unsigned long long m;
    unsigned short top;
    __builtin_memcpy(&m, &x, sizeof m);
    __builtin_memcpy(&top, reinterpret_cast<const char*>(&x) + sizeof m, sizeof top);
    *e = static_cast<int>(top & 0x7fff) - 16383 - 63;
    return m;
}
inline Real rscalbn(Real x, int e) { return scalbnl(x, e); }
// The inverse: m 2^e for 2^63 <= m <= 2^64 (the top value carries into
// the exponent), a normal result, written as its encoding.
inline Real rfromSignificand(unsigned __int128 m, int e)
{
    if (m >> 64) {
        m >>= 1;
        ++e;
    }
    const unsigned long long bits = static_cast<unsigned long long>(m);
    const unsigned short top = static_cast<unsigned short>(e + 16383 + 63);
    Real x = 0;
    __builtin_memcpy(&x, &bits, sizeof bits);
    __builtin_memcpy(reinterpret_cast<char*>(&x) + sizeof bits, &top, sizeof top);
    return x;
}

// Veltkamp's splitting constant 2^32 + 1 for the 64-bit significand: the
// exact product of two Real in a handful of operations (fmal is emulated
// in software here, and costs a hundred times as much).
inline constexpr Real splitter = 4294967297.0L;

// log x without a common bias, as rlogUnscaled(x) times logScale (a
// double word).  The library's logl is log2l(x) times ln 2 rounded to 64
// bits, so every logarithm it returns carries the relative rounding of
// ln 2 (-0.30 eps): a common factor that sums over n characters multiply
// into an error of order n eps.  log2l rounds once, without a bias, and
// ln 2 is kept to twice the working precision (logDW forms the product).
inline Real rlogUnscaled(Real x) { return log2l(x); }
inline constexpr Real logScale[2] = {0xb.17217f7d1cf79acp-4L, -0xd871319ff0342543p-130L};  // ln 2

// Text to Real with the end of the number (strtold, hexadecimal too).
inline Real parseReal(const char* text, char** end) { return std::strtold(text, end); }

// Formats a Real with an L-conversion format ("%32.30Lf" and the like).
// width < 0: the format has no '*'.  Returns what snprintf returns.
int formatReal(char* buf, std::size_t size, const char* fmt, int width, Real x);

// Where the builds differ in a value rather than in a function (see quad.h).
template <class Quad, class Ext>
constexpr const Ext& select(const Quad&, const Ext& ext)
{
    return ext;
}

// The build's name: the manifests, the companion record files and the
// results file name the build that wrote them.
inline constexpr const char* buildName = "ext";

}  // namespace prof
