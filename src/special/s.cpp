// S(x) = 2 zeta''(0) - zeta''(0,x) - zeta''(0,1-x) from its power series.
//
// Expanding zeta''(0, 1 + x) = zeta''(0) + 2 gamma_1 x + 2 sum (-1)^m c_m x^m
// (m >= 2) and using zeta''(0, x) = zeta''(0, 1 + x) + log^2 x, the odd
// powers cancel in the symmetric sum and, for 0 < u <= 1/2,
//
//     S(u) = -( log^2 u + 4 sum_{k>=1} c_{2k} u^{2k} ).
//
// Since S(x) = S(1 - x), the series is always taken at u = min(x, 1 - x),
// where the terms shrink at least like 2^-m.
#include "special/s.h"

#include "special/elementvalues.h"
#include "arith/dword.h"
#include "special/table.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

// The coefficients that s reads, c_2 ... c_{size+1}, copied from the
// built-in table by init.  It never shrinks: a larger request copies only
// the entries past the current size and then publishes the new size, so
// the entries a reader may use (below a size it has seen) are never
// written again.
struct SeriesTable {
    std::array<Real, builtInCoefficients> coefficients{};
    // The same rounded to long double, for the terms far below the working
    // precision (in the extended build an exact copy).
    std::array<long double, builtInCoefficients> narrow{};
    // And as binary64 pairs, for the terms between (horner3).
    std::array<Pair64, builtInCoefficients> pairs{};
    std::atomic<unsigned long> size{0};  // usable terms of the last build
    std::atomic<bool> built{false};
    std::mutex building;
};

// Constant-initialised: ready before any code of the program runs.
constinit SeriesTable seriesTable;

// c_2 and c_4 of the series, each the sum of three binary64 numbers
// (mpmath at 400 bits: c_m = (H_{m-1} zeta(m) + zeta'(m)) / m).  The
// rounding of c_6 moves an element by at most 0.004 eps.
constexpr int exactTerms = 2;
constexpr double exactCoefficients[exactTerms][3] = {
    {0x1.6a2e7924f641cp-2, 0x1.842f63b40df19p-56, 0x1.2b8bbbda4f6cdp-110},    // c_2
    {0x1.ea543f0ae1e54p-2, -0x1.7bf9aad25100bp-56, -0x1.07827c99e35b2p-110},  // c_4
};

// c_top y^((top-from)/2) + ... + c_from by Horner's rule (even m).
Real sumHorner(const Real* coefficients, unsigned long top, unsigned long from, Real y)
{
    Real sum = 0;
    for (unsigned long m = top; m >= from; m -= 2) sum = sum * y + coefficients[m - 2];
    return sum;
}

// The number of series terms that s asks init for at a precision of bits.
unsigned long countTerms(int bits)
{
    const Real wanted = static_cast<Real>(bits) + 10;
    return wanted > 0 ? static_cast<unsigned long>(wanted) : 0;
}

}  // namespace

unsigned long init(unsigned long n, int verbose)
{
    SeriesTable& t = seriesTable;
    // Both ways out give the caller the terms it may use: the request, or
    // fewer when the table holds fewer (the short table's count is kept
    // even, below), never the table's size when that is larger.
    const auto granted = [n](unsigned long size) { return size < n ? size : n; };
    if (t.built.load(std::memory_order_acquire) && t.size.load(std::memory_order_acquire) >= n)
        return granted(t.size.load(std::memory_order_acquire));
    const std::lock_guard<std::mutex> lock(t.building);
    const unsigned long held = t.size.load(std::memory_order_relaxed);
    if (t.built.load(std::memory_order_relaxed) && held >= n) return granted(held);

    const clock_t start = std::clock();
    // At most the built-in entries are copied, so they fit in the table
    // whatever n is; the first held of them are there already.
    std::array<Real, builtInCoefficients> loaded;
    unsigned long size = loadTable(loaded.data(), n);
    for (unsigned long i = held; i < size; ++i) {
        t.coefficients[i] = loaded[i];
        t.narrow[i] = static_cast<long double>(loaded[i]);
        t.pairs[i] = pairOf(loaded[i]);
    }
    if (size < n) {
        std::fprintf(stderr, "WARNING: read only %lu elements from table.txt (expected=%lu)\n", size, n);
        // Only even powers are summed: keep the count even.
        if (size % 2 == 1) --size;
    }
    t.size.store(size, std::memory_order_release);
    t.built.store(true, std::memory_order_release);
    if (verbose) std::puts("init() done");

    std::printf("INFO: precomputed table allocated %1lu elements\n", size);
    const clock_t end = std::clock();
    std::printf("INFO: init() time (seconds) = %lf\n", static_cast<double>(end - start) / 1000000.0);
    return granted(size);
}

Real evaluateSeries(const Real* coefficients, unsigned long count, Real u, Real L)
{
    const Real y = u * u;
    // sum c_m u^m over even m < count by Horner's rule in y = u^2 <= 1/4,
    // y (c_2 + y (c_4 + ...)): the terms shrink at least fourfold, so adding
    // from the smallest up keeps every term's digits without a compensation,
    // at two operations a term.
    const Real sum = count >= 3 ? sumHorner(coefficients, (count - 1) & ~1ul, 2, y) * y : 0;
    return -(L * L + 4 * sum);
}

namespace {

// The series over the built-in table, without an error that every element
// shares.  The terms of c_2 and c_4 reach the working precision: their
// table values, each rounded once, would add an error of one sign to every
// element (up to 0.2 eps at u = 1/2), which the sums over n characters
// multiply by n.  Their exact tails ride on the terms below them, c + (tail
// + y sum), so that the one rounding of each step leans neither way; and
// log u comes from logUnbiased, rounded without a bias (the extended
// build's logl carries the rounding of ln 2).
//
// The terms from c_pairs u^pairs on are summed in binary64 pairs, those
// from c_narrow u^narrow on in long double (horner3).  The caller picks the
// two so that 4 c_m u^m <= 2 u^m is below 2^-17 resp. 2^-56 from there on
// (every c_m <= 1/2): against an S of size >= 0.98 the two tiers add less
// than 2^-117, 1/32 eps of binary128 at worst, and no lean.  At u = 1/2
// that leaves c_2 ... c_16 to binary128 (whose operations are emulated in
// software) out of 68 terms, and ever fewer below; in the extended
// build every term is summed in long double, which is Real.
Real evaluateWithoutBias(const SeriesTable& table, unsigned long count, unsigned long pairs, unsigned long narrow,
                         Real u)
{
    const Real* coefficients = table.coefficients.data();
    const unsigned long top = count >= 3 ? (count - 1) & ~1ul : 0;
    const Real L = logUnbiased(u);
    if (top < 2 + 2 * exactTerms) return evaluateSeries(coefficients, count, u, L);
    static const std::array<DWord, exactTerms> exact = [] {
        std::array<DWord, exactTerms> a;
        for (int k = 0; k < exactTerms; ++k) {
            const double* c = exactCoefficients[k];
            a[static_cast<std::size_t>(k)] = fromBinary64(c[0], c[1], c[2]);
        }
        return a;
    }();
    const Real y = u * u;
    // c_m sits at index m - 2; the table's terms start at m = 2 + 2 exactTerms.
    Real sum = horner3(coefficients, table.pairs.data(), table.narrow.data(), 2 * exactTerms,
                       static_cast<long>(pairs) - 2, static_cast<long>(narrow) - 2, static_cast<long>(top) - 2, 2, y);
    for (int k = exactTerms - 1; k >= 0; --k) {
        const DWord& c = exact[static_cast<std::size_t>(k)];
        sum = c.hi + (c.lo + y * sum);
    }
    return -(L * L + 4 * (y * sum));
}

// The binary digits below which the terms of the series, 4 c_m u^m <=
// 2 u^m, are summed in cheaper types than Real.  In binary128: in binary64
// pairs (106 bits) from u^m below 2^-18 on, in long double (64 bits) from
// 2^-57 on (see evaluateWithoutBias).  The extended build sums every term
// in long double, which is its Real: those below 2^-16 by the interleaved
// recurrences of its tier (interleavedHorner), which wait less on each
// other than Horner's rule; the leading terms keep its one rounding a step.
constexpr double pairBelowBits = prof::isQuad ? 18 : 16;
constexpr double narrowBelowBits = prof::isQuad ? 57 : 16;

}  // namespace

namespace {

// S at u = min(x, 1 - x) <= 1/2, with v = 1 - u; both are given so that
// the caller can form them without rounding 1 - x.
Real sumSeries(int bits, int verbose, Real u, Real v)
{
    // Terms needed for 2^-(bits+1): the least n with u^n <= 2^-(bits+1) (1 - u),
    // worked out in binary64 (it only decides how many terms are summed).  The
    // sums with bits stay in floating point so that no int can overflow.
    // L is |log u| from below and V = 2 log 2 (1 - v) |log v| from above
    // (log2 v, v in [1/2, 1), lies above its chord), so the counts are never
    // short of those the two logarithms would give, and at most a tenth
    // longer; the library's two cost an eighth of the extended build's
    // element.
    // (A u below binary64's range makes L some 700 and n 1: log^2 u is all.)
    const double ln2 = 0x1.62e42fefa39efp-1;
    const double h = (static_cast<double>(bits) + 1) * ln2;
    const double L = ln2 * minusLog2FromBelow(static_cast<double>(u));
    const double V = 2 * ln2 * (1 - static_cast<double>(v));
    const double T = std::ceil((h + V) / L);

    // Since |log u| >= log 2 >= |log(1 - u)|, T never exceeds bits + 3.  The
    // table is asked for bits + 10 (the same request at every u, so that it
    // is built once); a precision below -10 asks for no terms at all.
    const unsigned long wanted = countTerms(bits);
    const unsigned long N = static_cast<double>(wanted) >= T ? wanted
                            : T > 0                         ? static_cast<unsigned long>(T)
                                                            : 0;
    const unsigned long count = init(N, verbose);
    // The sum itself stops where the terms left out, 4 c_m u^m <= 2 u^m, all
    // of one sign, add up to less than 2^-(bits+11): T' as T with 10 more
    // bits.  Left at 2^-(bits+1) they would lean (by up to 1/4 eps in the
    // extended build at its 64 bits); at u = 1/2 this is the whole table,
    // at u = 2^-k about (bits + 11)/k terms.
    const double Tsum = std::ceil((h + 10 * ln2 + V) / L);
    const unsigned long needed = Tsum > 0 ? static_cast<unsigned long>(Tsum) + 1 : 0;
    // The first even m with u^m <= 2^-bits, for the two tiers.
    const auto firstBelow = [&](double below) {
        const double m = std::ceil(below * ln2 / (2 * L)) * 2;
        return m < static_cast<double>(count) ? static_cast<unsigned long>(m) : count + 2;
    };
    return evaluateWithoutBias(seriesTable, std::min(count, needed), firstBelow(pairBelowBits),
                               firstBelow(narrowBelowBits), u);
}

}  // namespace

void prepareS(int bits, int verbose) { init(countTerms(bits), verbose); }

Real s(int bits, int verbose, Real x)
{
    const Real v = 1 - x;
    return x > RL(0.5) ? sumSeries(bits, verbose, v, x) : sumSeries(bits, verbose, x, v);
}

Real s(int bits, int verbose, int64_t e, int64_t q)
{
    // S(e/q) = S(1 - e/q): the series is taken at p/q, p = min(e, q - e),
    // and 1 - p/q is formed as (q - p)/q; both are correctly rounded.
    const int64_t p = e <= q - e ? e : q - e;
    const Real rq = static_cast<Real>(q);
    return sumSeries(bits, verbose, static_cast<Real>(p) / rq, static_cast<Real>(q - p) / rq);
}
