// The element values' two extended forms: pi t by Dekker's product and the
// logarithm by the table of the binary128 build, in x87 and binary64
// operations (the binary128 build's forms are in elementvalues.quad.cpp).
#include "special/elementvalues.h"

#include "special/log_table.h"
#include "special/logconst.h"

#include <array>
#include <cstdint>

// pi t as Dekker's exact product of t and pi's head, with t times pi's
// tail joining its error.  The x87 operations are the processor's own, and
// here Dekker's product beats the integer path of the binary128
// build, whose conversions of 128-bit integers are library calls; it gives
// the same head (checked over a million t).
DWord piTimes(Real t)
{
    const DWord p = piDW();
    const DWord h = twoProd(t, p.hi);
    return fastTwoSum(h.hi, h.lo + t * p.lo);
}

namespace {

// The table in the forms it is read in here: r_i, the binary64 head of
// -log r_i, and the rest of it (the head's second binary64 and the tail)
// as one long double; log 2 the same way.
struct LogTable {
    std::array<double, logTableSize> r{}, head{};
    std::array<Real, logTableSize> rest{};
    double logTwoHead = logTwoParts[0];
    Real logTwoRest = static_cast<Real>(logTwoParts[1]) + static_cast<Real>(logTwoParts[2]);
    LogTable()
    {
        for (int i = 0; i < logTableSize; ++i) {
            const double* t = logTable[i];
            r[static_cast<std::size_t>(i)] = t[0];
            head[static_cast<std::size_t>(i)] = t[1];
            rest[static_cast<std::size_t>(i)] = static_cast<Real>(t[2]) + static_cast<Real>(t[3]);
        }
    }
};

// Made from constant data before main: nothing to order.
const LogTable logTableValues;

}  // namespace

// Tang's table method (elementvalues.h), in the 64 bits of long double.
// w exactly: the 64-bit significand of f is cut into two halves of 32 bits
// a + b, whose products with r_i (on the grid of 2^-10 in [1/2, 1]) are
// exact in binary64, a r_i - 1 exactly too (a r_i is within 2^-9 of 1);
// w then spans the bits 2^-10 ... 2^-73, which long double holds exactly.
//
// k times the binary64 head of log 2 is exact in long double (|k| < 2^11),
// and its sum with the head of -log r_i and then with w are carried as
// double words (TwoSum); the rests of the two logarithms and of the sums,
// and log(1 + w) - w = w^2 (-1/2 + w/3 - ... - w^6/8) (below 2^-19; the
// terms left out are below 2^-87), go into the low word.  What the value
// carries before its last addition is below 2^-80, 1/64 ulp of any
// |log x| >= 2^-10, and relatively as small nearer x = 1: the result is
// log x correctly rounded but for a rounding near a midpoint, and leans
// neither way.  It takes a third of the time of logDW (log2l times ln 2
// as a double word, which rounds twice), which takes over outside |k| <
// 2^10 and for any x that is not positive and normal.
Real logUnbiased(Real x)
{
    int e = 0;
    const auto m = static_cast<uint64_t>(prof::rsignificand(x, &e));  // x = m 2^e
    const int k = e + 63;
    if (!(x > 0) || (m >> 63) == 0 || k <= -1024 || k >= 1024) return logDW(x).hi;
    const LogTable& t = logTableValues;
    const auto i = static_cast<std::size_t>(((m - (uint64_t{1} << 63)) + (uint64_t{1} << 53)) >> 54);
    const double r = t.r[i];
    const double a = static_cast<double>(m >> 32) * 0x1p-31;
    const double b = static_cast<double>(m & 0xffffffffu) * 0x1p-63;
    const Real w = static_cast<Real>(a * r - 1) + static_cast<Real>(b * r);  // exact
    const Real y = w * w;
    const Real series =
        y * (RL(-0.5) +
             w * (RL(1.0) / 3 + w * (RL(-0.25) + w * (RL(0.2) + w * (RL(-1.0) / 6 + w * (RL(1.0) / 7 - w / 8))))));
    const Real kr = static_cast<Real>(k);
    const DWord h = twoSum(kr * static_cast<Real>(t.logTwoHead), static_cast<Real>(t.head[i]));
    const DWord s = twoSum(h.hi, w);
    return s.hi + (s.lo + ((h.lo + (t.rest[i] + kr * t.logTwoRest)) + series));
}
