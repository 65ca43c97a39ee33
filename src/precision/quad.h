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

// This build's names of the operations whose name carries the type.
#define runComputation runComputationq
#define writeRealValues writeFloat128Values
#define readComplexArray read_FFTWQ_Complex_Array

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
inline Real rfmin(Real a, Real b) { return fminq(a, b); }
inline Real rfmax(Real a, Real b) { return fmaxq(a, b); }
inline Real rceil(Real x) { return ceilq(x); }
// x = m 2^e with m in [1/2, 1).
inline Real rfrexp(Real x, int* e) { return frexpq(x, e); }
// a b + c with one rounding (the exact products of double words).
inline Real rfma(Real a, Real b, Real c) { return fmaq(a, b, c); }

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

// Text to Real: strtoflt128; text without a number gives 0.
int readReal(const char* text, Real* out);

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

// Quad-only printer: x as "%+-#*.30Qf" in 92 columns and a line end, or
// "--error--: n = <length>" when the text does not fit in 511 characters.
// Returns what printf returns.
int printFloat128(Real x);
