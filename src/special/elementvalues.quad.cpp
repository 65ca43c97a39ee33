// The element values' two binary128 forms: pi t in integer arithmetic
// and the logarithm by a table, each far cheaper than its form in emulated
// binary128 operations (the extended build's forms are in
// elementvalues.ext.cpp).
#include "special/elementvalues.h"

#include "special/log_table.h"
#include "special/logconst.h"

#include <array>

namespace {

using U128 = unsigned __int128;

// floor(pi 2^190) in three 64-bit limbs, least significant first (mpmath
// at 400 bits).
constexpr uint64_t piFixed[3] = {0x29024e088a67cc74, 0xc4c6628b80dc1cd1, 0xc90fdaa22168c234};

// Bits [pos, pos + 128) of a number held in 64-bit limbs, least
// significant first (the limbs up to pos/64 + 2 must exist).
U128 bitsAt(const uint64_t* r, int pos)
{
    const int limb = pos / 64, off = pos % 64;
    const U128 a = static_cast<U128>(r[limb]) | (static_cast<U128>(r[limb + 1]) << 64);
    return off == 0 ? a : (a >> off) | (static_cast<U128>(r[limb + 2]) << (128 - off));
}

}  // namespace

// pi t in integer arithmetic.  t = M 2^e with an integer significand M
// below 2^113, and P = floor(pi 2^190), so the product R = M P (at most
// 305 bits) is exact, and M P differs from M pi 2^190 by less than M <
// 2^113.  R has its leading bit at position mantissaBits + 190 or + 191;
// its top mantissaBits bits, rounded to nearest (ties to even) on the
// bits below, are the head, and the bits below, less the rounding, the
// tail.  Since R is within 2^113 of the exact M pi 2^190 and the head's
// unit in R is 2^191 or more, the head is pi t correctly rounded unless
// pi t lies within 2^-78 of its ulp of a midpoint, and the tail is pi t -
// head to the same 2^-78 ulp (rounded to Real once).  A handful of
// 64-bit multiplications, where Dekker's product costs some 17 emulated
// binary128 operations.
DWord piTimes(Real t)
{
    if (t == 0) return {0, 0};
    int e = 0;
    const U128 m = prof::rsignificand(t, &e);
    constexpr int limbs = (prof::mantissaBits + 63) / 64;
    const uint64_t ml[2] = {static_cast<uint64_t>(m), static_cast<uint64_t>(m >> 64)};
    uint64_t r[6] = {};
    for (int i = 0; i < limbs; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < 3; ++j) {
            const U128 x = static_cast<U128>(ml[i]) * piFixed[j] + r[i + j] + carry;
            r[i + j] = static_cast<uint64_t>(x);
            carry = static_cast<uint64_t>(x >> 64);
        }
        r[i + 3] = carry;
    }
    const int top = prof::mantissaBits + 191;
    const int shift = (r[top / 64] >> (top % 64)) & 1 ? 192 : 191;  // unit of the head in R
    U128 head = bitsAt(r, shift);
    // The 127 bits below the head, and whether any bit below those is set.
    const U128 half = static_cast<U128>(1) << 126;
    const U128 below = bitsAt(r, shift - 127) & ((half << 1) - 1);
    const bool sticky = r[0] != 0 || (shift == 192 && (r[1] & 1) != 0);
    const bool up = below > half || (below == half && (sticky || (head & 1) != 0));
    // The tail as a signed 127-bit count of units 2^(shift - 127) of R.
    // (below - 2^127 after rounding up: modulo 2^128, then read as signed.)
    const __int128 tail = static_cast<__int128>(up ? below - (half << 1) : below);
    if (up) ++head;
    return {prof::rfromSignificand(head, shift + e - 190),
            prof::rscalbn(static_cast<Real>(tail), shift - 127 + e - 190)};
}

namespace {

// The table of logUnbiased in the forms it is read in: r_i, the head of
// -log r_i as one Real (exact: at most 100 bits) and its tail; log 2 the
// same way; and the coefficients (-1)^(j+1)/j of log(1 + w) - w = w^2 (-1/2
// + w/3 - ...) as binary64 pairs.
struct LogTable {
    std::array<double, logTableSize> r{}, tail{};
    std::array<Real, logTableSize> head{};
    Real logTwoHead = 0;
    double logTwoTail = 0;
    std::array<Pair64, 15> series{};  // series[j] = (-1)^(j+1)/j, j = 2 ... 14

    LogTable()
    {
        for (int i = 0; i < logTableSize; ++i) {
            const double* t = logTable[i];
            r[static_cast<std::size_t>(i)] = t[0];
            head[static_cast<std::size_t>(i)] = static_cast<Real>(t[1]) + static_cast<Real>(t[2]);
            tail[static_cast<std::size_t>(i)] = t[3];
        }
        logTwoHead = static_cast<Real>(logTwoParts[0]) + static_cast<Real>(logTwoParts[1]);
        logTwoTail = logTwoParts[2];
        for (int j = 2; j < 15; ++j)
            series[static_cast<std::size_t>(j)] = pairOf((j % 2 == 0 ? RL(-1.0) : RL(1.0)) / static_cast<Real>(j));
    }
};

const LogTable& logTableValues()
{
    static const LogTable table;
    return table;
}

}  // namespace

// log x = k log 2 + log f, x = 2^k f, f in [1, 2), by Tang's table method
// with every step but the last exact or far below the last's rounding.
//
// With i the nearest integer to 512 (f - 1), c_i = 1 + i/512 and r_i = 1/c_i
// to 10 significant bits (spacing 2^-10 in [1/2, 1], so |c_i r_i - 1| <=
// 2^-11 / r_i), w = f r_i - 1 has |w| <= 2^-10 r_i + 2^-11 / r_i <= 1.5
// 2^-10 (|f - c_i| <= 2^-10), and
//
//     log x = (k log 2 - log r_i) + w + (log(1 + w) - w).
//
// w exactly: the 113-bit significand of f is cut into 41, 36 and 36 bits
// a + b + c, whose products with r_i (at most 51 bits) are exact in
// binary64, a r_i - 1 exactly too (a r_i is within 2^-9 of 1); w has its
// leading bit at 2^-10 or below and its last at 2^-122 or above, so the
// three add up exactly in binary128.
//
// The heads of k log 2 and -log r_i lie on the grid of 2^-100 with at most
// 100 bits, so for |k| <= 2^12 their sum is exact in binary128 too; their
// tails (below 2^-100, k times) are added in binary64, at an error below
// 2^-124.  log(1 + w) - w = w^2 (-1/2 + w/3 - w^2/4 + ...), at most 2^-19,
// is summed in binary64 pairs from w as a pair (to 2^-104 of itself), the
// terms past w^6 in binary64 (the series stops at w^14: the rest is below
// 2^-140).  So the value before the last addition, head + (w + rest),
// carries less than 2^-120 besides that addition's one rounding: the
// result is log x correctly rounded but for a rounding near a midpoint,
// and leans neither way.  It takes 7 emulated binary128 operations where
// logq takes about 20.  Beyond |k| = 2^12 (x below 2^-4096, never an
// element's argument) the library's logarithm takes over.
Real logUnbiased(Real x)
{
    int e = 0;
    const U128 m = prof::rsignificand(x, &e);  // x = m 2^e, 2^112 <= m < 2^113
    const int k = e + 112;
    if (k < -4096 || k > 4096) return logDW(x).hi;
    const LogTable& t = logTableValues();
    const U128 hidden = static_cast<U128>(1) << 112;
    const std::size_t i = static_cast<std::size_t>(((m - hidden) + (static_cast<U128>(1) << 102)) >> 103);
    const double r = t.r[i];
    const uint64_t low36 = (uint64_t{1} << 36) - 1;
    const double a = static_cast<double>(static_cast<uint64_t>(m >> 72)) * 0x1p-40;
    const double b = static_cast<double>(static_cast<uint64_t>(m >> 36) & low36) * 0x1p-76;
    const double c = static_cast<double>(static_cast<uint64_t>(m) & low36) * 0x1p-112;
    const double w1 = a * r - 1, w2 = b * r, w3 = c * r;  // each exact
    const Real w = (static_cast<Real>(w1) + static_cast<Real>(w2)) + static_cast<Real>(w3);  // exact
    // w as a pair: the three summed by TwoSum.
    const double s = w2 + w3;
    const double sErr = (w2 - (s - (s - w2))) + (w3 - (s - w2));
    const double h = w1 + s;
    const double hErr = (w1 - (h - (h - w1))) + (s - (h - w1));
    const double hl = h + (hErr + sErr);
    const Pair64 wp{hl, (hErr + sErr) - (hl - h)};
    // -1/2 + w/3 - ...: the terms past w^6 in binary64, then pairs.
    double small = 0;
    for (int j = 14; j >= 8; --j) small = small * wp.hi + t.series[static_cast<std::size_t>(j)].hi;
    Pair64 p{small, 0};
    for (int j = 7; j >= 2; --j) p = mulAdd(p, wp, t.series[static_cast<std::size_t>(j)]);
    const Pair64 rest = mulAdd(mulAdd(wp, wp, Pair64{}), p, Pair64{});
    const double tails = static_cast<double>(k) * t.logTwoTail + t.tail[i];
    const Real low = static_cast<Real>(rest.hi) + static_cast<Real>(rest.lo + tails);
    const Real head = static_cast<Real>(k) * t.logTwoHead + t.head[i];  // exact
    return head + (w + low);
}
