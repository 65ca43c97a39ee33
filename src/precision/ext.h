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

inline constexpr const char* name = "runsteps-ext";
inline constexpr const char* fftwVariant = "fftwl";
inline constexpr const char* extension = ".ld";
inline constexpr const char* banner = "";  // no banner in this build
inline constexpr const char* driverName = "runComputation()";  // steps line

inline constexpr const char* forwardWisdom = "wisdom-outplace-fftwl-estimate.txt";
inline constexpr const char* inverseWisdom = "wisdom-outplace-inverse-fftwl-estimate.txt";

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

// The parts of the binary64 expansions the makers' twiddles are formed in
// before their one rounding to Real (compute/twiddletable.cpp), pairs: 106 bits against 64.
inline constexpr int twiddleParts = 2;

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
// in software here and costs some 500 ns).
inline constexpr Real splitter = 4294967297.0L;

// log x without a common bias, as rlogUnscaled(x) times logScale (a
// double word).  The library's logl is log2l(x) times ln 2 rounded to 64
// bits, so every logarithm it returns carries the relative rounding of
// ln 2 (-0.30 eps): a common factor that sums over n characters multiply
// into an error of order n eps.  log2l rounds once, without a bias, and
// ln 2 is kept to twice the working precision (logDW forms the product).
inline Real rlogUnscaled(Real x) { return log2l(x); }
inline constexpr Real logScale[2] = {0xb.17217f7d1cf79acp-4L, -0xd871319ff0342543p-130L};  // ln 2

// The element series (the log Gamma quotient's and S's, s/dword.h
// horner3) sum every term in Real, which is long double: no binary64
// pairs.  The terms below 2^-16 of the sum go to the long double tier
// all the same, whose four interleaved recurrences (interleavedHorner)
// wait less on each other than Horner's rule; the leading terms keep its
// one rounding a step.
inline constexpr int gammaSeriesPairBits = 16, gammaSeriesNarrowBits = 16;
inline constexpr int sSeriesPairBits = 16, sSeriesNarrowBits = 16;

// Number texts (see quad.h).  This build formats with L conversions and
// never leaves a number out: its buffers hold the longest extended value.
struct RealFormat {
    const char* fmt;
    int width;
    std::size_t limit;
    bool omitLong;
};
inline constexpr std::size_t longText = 8192;
inline constexpr RealFormat fstrFormat{"%+-#*.28Lf", 42, 128, false};
inline constexpr RealFormat diagFormat{"%LE", -1, longText, false};
inline constexpr RealFormat normFormat{"%32.30LE", -1, longText, false};
inline constexpr RealFormat resultFormat{"%32.30Lf", -1, longText, false};
inline constexpr RealFormat rawSumFormat{"%24.28Lf", -1, longText, false};
inline constexpr RealFormat reportFormat{"%32.30Lf", -1, longText, false};
inline constexpr RealFormat cellFormat{"%32.30Lf", -1, longText, false};
inline constexpr RealFormat precisionFormat = normFormat;  // inverse precisions
inline constexpr RealFormat recordFormat{"%Lf", -1, longText, false};
inline constexpr RealFormat dumpFormat{"%Lf", -1, longText, false};
// Hexadecimal text that keeps every bit (the companion record files).
inline constexpr RealFormat exactFormat{"%La", -1, longText, false};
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

}  // namespace prof

// --- array files, dumps and the entry: where the two programs differ ----
// (one block, so that each difference is stated once, next to its twin in
// quad.h)
namespace prof {

inline constexpr const char* buildName = "ext";
inline constexpr const char* typeName = "x87 extended";
// The series of S is summed to the bits the command line asks for.
inline constexpr int forcedPrecision = 0;
inline constexpr const char* describeAll = "";  // no such line
inline constexpr const char* describeMKS = "compute the S value from 0 to q-1.";

// x / n for many x and one n: a division per value.
class LengthDivision {
public:
    explicit LengthDivision(Real n) : n_(n) {}
    Real divide(Real x) const { return x / n_; }

private:
    Real n_;
};

// A value read from a raw Real file keeps only what a double holds.
inline Real storedValue(Real x) { return static_cast<Real>(static_cast<double>(x)); }
inline constexpr const char* storedValueName = "doubles";
inline constexpr const char* writeRealValuesName = "writeLongDoubleValues()";

inline constexpr RealFormat vectorReFormat{"%LE", -1, longText, false};
inline constexpr RealFormat vectorImFormat{"%+LE", -1, longText, false};
inline constexpr RealFormat plainDiffFormat{"%LE", -1, longText, false};
inline constexpr const char* plainDiffSeparator = ", ";
// The binary64 1e-6, widened exactly.
inline constexpr Real plainRatioThreshold = static_cast<Real>(1e-6);

}  // namespace prof

// --- Where the results and the report differ between the builds: texts,
// the sentinel of the even half's minima, the double-word constants and
// one closed form (and, in profile.h, the division by a shared divisor).
namespace prof {

// The opening of the raw sum in the result lines ("(res = ...)").
inline constexpr const char* rawSumOpening = ", (res = ";
// What line [13] of the report shows after q, and the whole text of line [14].
inline constexpr const char* residueAfterQ = ",1) = ";
inline constexpr const char* residueInverseLabel =
    "[14] Laurent series of zeta_{Q(zeta_q)} at 1: c_{-1} = Pi(q,1)^(-1) = ";
// The label of the closed-form 2-norm of AK (one blank less than in the
// quad build).
inline constexpr const char* n2AKoddLabel = "N2AKodd  = ";
// The build's Real, as the results file names it (the build is buildName).
inline constexpr const char* realName = "x87 80-bit extended";

// The largest finite x87 extended value: the even half's minima start
// there in both builds.
inline constexpr Real extendedMax = LDBL_MAX;

// Head and tail of the constants the result sums meet n times: the exact
// values rounded to 64 bits, and what is left rounded again (mpmath at
// 400 bits).  R = gamma + log(2 pi).
inline constexpr Real sharedRWord[2] = {RL(0x1.3521c234e4ce0906p+1), RL(0x1.fb375f8389850b9ep-64)};
inline constexpr Real logPiWord[2] = {RL(0x1.250d048e7a1bd0bep+0), -RL(0x1.40d5272af7816cd0p-65)};
inline constexpr Real logTwoWord[2] = {RL(0x1.62e42fefa39ef358p-1), -RL(0x1.b0e2633fe0684a86p-67)};
inline constexpr Real piWord[2] = {RL(0x1.921fb54442d1846ap+1), -RL(0x1.d9cceba3f91f1976p-65)};

// sqrt((q-2)(q-1)/(6q)), the closed-form 2-norm of the AK sequence: the
// exact product (q-2)(q-1) divided once.
inline Real akTwoNorm(Real q) { return sqrtl((q - 2) * (q - 1) / (6 * q)); }

}  // namespace prof
