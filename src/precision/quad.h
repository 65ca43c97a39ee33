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

inline constexpr const char* name = "runsteps-quad";
inline constexpr const char* fftwVariant = "fftwq";
inline constexpr const char* extension = ".qd";
inline constexpr const char* banner =
    "*****  Quadruple precision version: precision forced to 128 bits";
inline constexpr const char* driverName = "runComputation";  // steps line

inline constexpr const char* forwardWisdom = "wisdom-outplace-fftwq-estimate.txt";
inline constexpr const char* inverseWisdom = "wisdom-outplace-inverse-fftwq-estimate.txt";

// Spacing of Real at 1: 2^-112 (binary128) or 2^-63 (x87 extended).
inline constexpr Real epsilon = FLT128_EPSILON;

// Largest finite value of Real (sentinel of running minima).
inline constexpr Real realMax = FLT128_MAX;

// The sign bit of a Real in the upper 64-bit word of its 16-byte slot
// (binary128: bit 127 of its slot, little-endian).
inline constexpr unsigned long long slotSignBit = 1ull << 63;

// Bytes of a 16-byte slot that are its Real: every one.
inline constexpr std::size_t slotValueBytes = 16;

// The parts of the binary64 expansions the makers' twiddles are formed in
// before their one rounding to Real (compute/twiddletable.cpp), triples: 159 bits against 113 (pairs hold fewer).
inline constexpr int twiddleParts = 3;

inline Real rlog(Real x) { return logq(x); }
inline Real rexp(Real x) { return expq(x); }
inline Real rlgamma(Real x) { return lgammaq(x); }
inline Real rsin(Real x) { return sinq(x); }
inline Real rcos(Real x) { return cosq(x); }
// One reduction for both: sincosq returns the bits of sinq and cosq (the
// profile's tests compare them) at about 60% of their cost.
inline void rsincos(Real x, Real* s, Real* c) { sincosq(x, s, c); }
inline Real rsqrt(Real x) { return sqrtq(x); }
inline Real rfabs(Real x) { return fabsq(x); }
// |a| >= |b|, for the compensated sums' choice of split: the magnitudes of
// binary128 numbers (not NaN) order as their bits with the sign cleared,
// so one integer comparison does what a call of the emulated comparison
// would (some 10 ns, a third of an emulated addition).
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

// The element series (the log Gamma quotient's and S's, s/dword.h
// horner3) sum their far terms in cheaper types: a term below
// 2^-pairBits of what the sum goes into in binary64 pairs (106 bits), one
// below 2^-narrowBits in long double (64 bits).  The log Gamma quotient's
// terms a_k u^(2k+1) < u^(2k+1) from 2^-17 and 2^-56 on, S's terms
// 4 c_m u^m <= 2 u^m from u^m below 2^-18 and 2^-57.
inline constexpr int gammaSeriesPairBits = 17, gammaSeriesNarrowBits = 56;
inline constexpr int sSeriesPairBits = 18, sSeriesNarrowBits = 57;

// Number texts.  A family is a conversion, its field width (-1: none), the
// buffer it is formatted into and what happens to text that does not fit:
// cut at the buffer (fstr) or left out altogether (the 512-character rule
// of the headline numbers).
struct RealFormat {
    const char* fmt;
    int width;
    std::size_t limit;
    bool omitLong;
};
inline constexpr RealFormat fstrFormat{"%+-#*.28Qf", 42, 128, false};
inline constexpr RealFormat diagFormat = fstrFormat;    // diagnostic values
inline constexpr RealFormat normFormat = fstrFormat;    // norms, a-priori norms
inline constexpr RealFormat resultFormat{"%+-#*.30Qf", 46, 512, true};  // result lines
inline constexpr RealFormat rawSumFormat = resultFormat;  // "(res = ...)"
inline constexpr RealFormat reportFormat{"%-#*.30Qf", 46, 512, true};   // "[1]".."[27]"
inline constexpr RealFormat cellFormat{"%+-#*.30Qf", 46, 512, true};    // csv cells
// Inverse precisions (values near 1e-34): exponent form, sign and 28
// decimals of the significand, padded like fstr.
inline constexpr RealFormat precisionFormat{"%+-#*.28QE", 42, 128, false};
inline constexpr RealFormat recordFormat = fstrFormat;  // record files
inline constexpr RealFormat dumpFormat = fstrFormat;    // array dumps
// Hexadecimal text that keeps every bit (the companion record files).
inline constexpr RealFormat exactFormat{"%Qa", -1, 128, false};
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

}  // namespace prof

// --- array files, dumps and the entry: where the two programs differ ----
// (one block, so that each difference is stated once, next to its twin in
// ext.h)
namespace prof {

// The build's name in the manifest and the companion record files.
inline constexpr const char* buildName = "quad";
// The working type as --version names it.
inline constexpr const char* typeName = "binary128";
// The bits the series of S is summed to: always 128 here, whatever the
// command line asks (0 would mean: as asked).
inline constexpr int forcedPrecision = 128;
// The lines of --describe that only this build prints or words its own way.
inline constexpr const char* describeAll = " All the following: ALL";
inline constexpr const char* describeMKS = "compute the S values [(even) decimated in frequencies].";

// x / n for many x and one n: one division in all, the reciprocal, then a
// product per value (each may differ from the quotient in the last bit).
class LengthDivision {
public:
    explicit LengthDivision(Real n) : inverse_(RL(1.0) / n) {}
    Real divide(Real x) const { return x * inverse_; }

private:
    Real inverse_;
};

// A value read from a raw Real file is kept as it is.
inline Real storedValue(Real x) { return x; }
inline constexpr const char* storedValueName = "float128";  // "Read <count> float128"
inline constexpr const char* writeRealValuesName = "writeFloat128Values()";

// An element of printcomplexvector: re, a blank, im and "i".
inline constexpr RealFormat vectorReFormat = fstrFormat;
inline constexpr RealFormat vectorImFormat = fstrFormat;
// The plain norms: each difference as "re + imi" and this after it, and
// the ratio threshold at the build's precision.
inline constexpr RealFormat plainDiffFormat = fstrFormat;
inline constexpr const char* plainDiffSeparator = " ";
inline constexpr Real plainRatioThreshold = RL(1e-6);

}  // namespace prof

// --- Where the results and the report differ between the builds: texts,
// the sentinel of the even half's minima, the double-word constants and
// one closed form (and, in profile.h, the division by a shared divisor).
namespace prof {

// The opening of the raw sum in the result lines ("(res = ...)").
inline constexpr const char* rawSumOpening = ",  (res = ";
// What line [13] of the report shows after q, and the whole text of line [14].
inline constexpr const char* residueAfterQ = ",1.0Q) = ";
inline constexpr const char* residueInverseLabel =
    "[14] Laurent series of zeta_{Q(zeta_q)} at 1: c_{-1} = Pi(q,1)^(-1.0Q) = ";
// The label of the closed-form 2-norm of AK.
inline constexpr const char* n2AKoddLabel = "N2AKodd   = ";
// The build's Real, as the results file names it (the build is buildName).
inline constexpr const char* realName = "IEEE binary128";

// The largest finite x87 extended value, widened exactly: the even half's
// minima start there in both builds.
inline constexpr Real extendedMax = RL(0x1.fffffffffffffffep+16383);

// Head and tail of the constants the result sums meet n times: the exact
// values rounded to 113 bits, and what is left rounded again (mpmath at
// 400 bits).  R = gamma + log(2 pi).
inline constexpr Real sharedRWord[2] = {RL(0x1.3521c234e4ce0906fd9bafc1c4c3p+1),
                                        -RL(0x1.e8c37da02955c63052966cddb54ap-113)};
inline constexpr Real logPiWord[2] = {RL(0x1.250d048e7a1bd0bd5f956c6a843fp+0),
                                      RL(0x1.266179b76fcecfc981b8ce00bb2cp-114)};
inline constexpr Real logTwoWord[2] = {RL(0x1.62e42fefa39ef35793c7673007e6p-1),
                                       -RL(0x1.2a17e1979b31ace93a4ebe5d148fp-117)};
inline constexpr Real piWord[2] = {RL(0x1.921fb54442d18469898cc51701b8p+1),
                                   RL(0x1.cd129024e088a67cc74020bbea64p-114)};

// sqrt((q-2)(q-1)/(6q)), the closed-form 2-norm of the AK sequence, in
// this build's relaxed form: the division by 6 is a multiplication by 1/6.
inline Real akTwoNorm(Real q) { return sqrtq((q - 2) * (RL(1.0) / RL(6.0)) * ((q - 1) / q)); }

}  // namespace prof
