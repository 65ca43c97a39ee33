// Precision profile of runsteps-quad: IEEE binary128 through libquadmath
// and FFTW's quad-precision variant.
#pragma once

#include <quadmath.h>
#include <fftw3.h>
#include <cstddef>

using Real = __float128;
using Complex = fftwq_complex;  // __float128[2]: re, im
using Plan = fftwq_plan;

#define X(name) fftwq_##name
#define RL(x) x##Q
#define ARRAY_SUFFIX(stem) stem ".qd"

namespace prof {

inline constexpr bool isQuad = true;
// Floating point is evaluated in relaxed form: a division by a divisor
// shared by many quotients becomes a multiplication by its reciprocal.
// (Compensated sums compensate in both builds.)
inline constexpr bool relaxed = true;

// The prefix of the FFTW variant, as the library names its functions
// and as the wisdom files and timing lines carry it.
inline constexpr const char* fftwVariant = "fftwq";

// Spacing of Real at 1: 2^-112 (binary128) or 2^-63 (x87 extended).
inline constexpr Real epsilon = FLT128_EPSILON;

// Largest finite value of Real (sentinel of running minima).
inline constexpr Real realMax = FLT128_MAX;

// The sign bit of a Real in the upper 64-bit word of its 16-byte slot
// (binary128: bit 127 of its slot, little-endian).
inline constexpr unsigned long long slotSignBit = 1ull << 63;

// Bytes of a 16-byte slot that are its Real: every one.
inline constexpr std::size_t slotValueBytes = 16;

inline Real rlog(Real x) { return logq(x); }
inline Real rexp(Real x) { return expq(x); }
inline Real rlgamma(Real x) { return lgammaq(x); }
inline Real rsin(Real x) { return sinq(x); }
inline Real rcos(Real x) { return cosq(x); }
// One reduction for both: sincosq returns the bits of sinq and cosq (the
// profile's tests compare them) for less than the cost of the two calls.
inline void rsincos(Real x, Real* s, Real* c) { sincosq(x, s, c); }
inline Real rsqrt(Real x) { return sqrtq(x); }
inline Real rfabs(Real x) { return fabsq(x); }
// |a| >= |b|, for the compensated sums' choice of split: the magnitudes of
// binary128 numbers (not NaN) order as their bits with the sign cleared,
// so one integer comparison does what a call of the emulated comparison
// would, at a small part of its cost.
inline bool magnitudeAtLeast(Real a, Real b)
{
    const unsigned __int128 sign = static_cast<unsigned __int128>(1) << 127;
    return (__builtin_bit_cast(unsigned __int128, a) & ~sign) >= (__builtin_bit_cast(unsigned __int128, b) & ~sign);
}
inline Real rfmin(Real a, Real b) { return fminq(a, b); }
inline Real rfmax(Real a, Real b) { return fmaxq(a, b); }

// Veltkamp's splitting constant 2^57 + 1 for the 113-bit significand (the
// exact product of two Real without the emulated fmaq).
inline constexpr Real splitter = 144115188075855873.0Q;

// log x without a common bias, as rlogUnscaled(x) times logScale: logq
// rounds without one (measured over 20001 arguments p/q: mean error
// +0.0035 eps, rms 0.44), so the scale is 1.
inline Real rlogUnscaled(Real x) { return logq(x); }
inline constexpr Real logScale[2] = {1, 0};
inline Real rceil(Real x) { return ceilq(x); }
// x = m 2^e with m in [1/2, 1).
inline Real rfrexp(Real x, int* e) { return frexpq(x, e); }

// The significand as an integer: a positive normal x is m 2^e exactly with
// 2^112 <= m < 2^113, read from the binary128 encoding (no library call,
// no rounding).  rscalbn is x 2^e, exact while the result stays normal.
inline constexpr int mantissaBits = 113;
inline unsigned __int128 rsignificand(Real x, int* e)
{
    unsigned __int128 bits;
    __builtin_memcpy(&bits, &x, sizeof bits);
    const unsigned __int128 hidden = static_cast<unsigned __int128>(1) << 112;
    *e = static_cast<int>((bits >> 112) & 0x7fff) - 16383 - 112;
    return (bits & (hidden - 1)) | hidden;
}
inline Real rscalbn(Real x, int e) { return scalbnq(x, e); }
// The inverse: m 2^e for 2^112 <= m <= 2^113 (the top value carries into
// the exponent), a normal result, written as its encoding.
inline Real rfromSignificand(unsigned __int128 m, int e)
{
    const unsigned __int128 hidden = static_cast<unsigned __int128>(1) << 112;
    const unsigned __int128 bits = (static_cast<unsigned __int128>(e + 16383 + 112) << 112) + (m - hidden);
    Real x;
    __builtin_memcpy(&x, &bits, sizeof x);
    return x;
}

// Text to Real with the end of the number (strtoflt128, hexadecimal too).
inline Real parseReal(const char* text, char** end) { return strtoflt128(text, end); }

// Formats a Real with a Q-conversion format ("%+-#*.30Qf" and the like).
// width < 0: the format has no '*'.  Returns what quadmath_snprintf returns.
int formatReal(char* buf, std::size_t size, const char* fmt, int width, Real x);

// Where the builds differ in a value rather than in a function.
//
// Of a value given in both builds' forms (binary128 first, x87 extended
// second), the one of this build: data generated for both types, such as
// the coefficient table, is written once and each build takes its own.
template <class Quad, class Ext>
constexpr const Quad& select(const Quad& quad, const Ext&)
{
    return quad;
}

// The build's name: the manifests, the companion record files and the
// results file name the build that wrote them.
inline constexpr const char* buildName = "quad";

}  // namespace prof
