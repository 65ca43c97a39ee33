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
#include "s/s.h"

#include "s/arith.h"

#include "table/table.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

unsigned long init(unsigned long n, int verbose)
{
    if (state == tableReady) {
        // The request, not tablesize, is what the caller gets back.
        if (tablesize >= n) return n;
        std::free(table);
        std::free(C);
    }
    const clock_t start = std::clock();

    table = static_cast<Real*>(std::malloc(n * sizeof(Real)));
    if (table == nullptr) {
        std::fputs("Unable to allocate table! Giving up\n", stderr);
        std::exit(1);
    }
    setTableDim(n);
    tablesize = loadTable(table, n);
    if (tablesize < n) {
        std::fprintf(stderr, "WARNING: read only %lu elements from table.txt (expected=%lu)\n",
                     tablesize, n);
        // Only even powers are summed: keep the count even.
        if (tablesize % 2 == 1) --tablesize;
    }
    state = tableReady;
    if (verbose) std::puts("init() done");

    // One slot past the terms; never fewer than the two that s clears.
    const unsigned long slots = tablesize + 1 > 2 ? tablesize + 1 : 2;
    C = static_cast<Real*>(std::calloc(slots, sizeof(Real)));
    if (C == nullptr) {
        std::fputs("Unable to allocate C (sum)! Giving up\n", stderr);
        std::exit(1);
    }
    std::printf("INFO: precomputed table allocated %1lu elements\n", tablesize);
    const clock_t end = std::clock();
    const double seconds = prof::relaxed ? static_cast<double>(end - start) * 1e-6
                                         : static_cast<double>(end - start) / 1000000.0;
    std::printf("INFO: init() time (seconds) = %lf\n", seconds);
    return tablesize;
}

namespace {

// The number of series terms that s asks init for at a precision of bits.
unsigned long termsFor(int bits)
{
    const Real wanted = static_cast<Real>(bits) + 10;
    return wanted > 0 ? static_cast<unsigned long>(wanted) : 0;
}

// S at u = min(x, 1 - x) <= 1/2, with v = 1 - u; both are given so that
// the caller can form them without rounding 1 - x.  Everything it writes
// is on the stack: once init has built the table (sPrepare), s only reads
// shared state and may run on many threads.
Real series(int bits, int verbose, Real u, Real v)
{
    const Real L = prof::rlog(u);
    const Real L1 = prof::rlog(v);

    // Terms needed for 2^-(bits+1): the least n with u^n <= 2^-(bits+1) (1 - u),
    // worked out in binary64 (it only decides how many terms are summed).  The
    // sums with bits stay in floating point so that no int can overflow.
    const double ln2 = 0x1.62e42fefa39efp-1;
    const Real h = (static_cast<double>(bits) + 1) * ln2;
    const Real T = prof::rceil((h + prof::rfabs(L1)) / prof::rfabs(L));

    const Real y = u * u;
    const Real P = L * L;

    // Since |log u| >= log 2 >= |log(1 - u)|, T never exceeds bits + 3 and N is
    // bits + 10.  A precision below -10 asks for no terms at all.
    const unsigned long wanted = termsFor(bits);
    const unsigned long N = static_cast<Real>(wanted) >= T ? wanted
                            : T > 0                       ? static_cast<unsigned long>(T)
                                                          : 0;
    const unsigned long count = init(N, verbose);

    // sum c_m u^m over even m < count by Horner's rule in y = u^2 <= 1/4,
    // y (c_2 + y (c_4 + ...)): the terms shrink at least fourfold, so adding
    // from the smallest up keeps every term's digits without a compensation,
    // at two operations a term.
    Real sum = 0;
    if (count >= 3) {
        for (unsigned long m = (count - 1) & ~1ul; m >= 2; m -= 2) sum = sum * y + table[m - 2];
        sum = sum * y;
    }
    return -(P + 4 * sum);
}

}  // namespace

void sPrepare(int bits, int verbose) { init(termsFor(bits), verbose); }

Real s(int bits, int verbose, Real x)
{
    const Real v = 1 - x;
    return x > RL(0.5) ? series(bits, verbose, v, x) : series(bits, verbose, x, v);
}

Real s(int bits, int verbose, int64_t e, int64_t q)
{
    // S(e/q) = S(1 - e/q): the series is taken at p/q, p = min(e, q - e),
    // and 1 - p/q is formed as (q - p)/q; both are correctly rounded.
    const int64_t p = e <= q - e ? e : q - e;
    const Real rq = static_cast<Real>(q);
    return series(bits, verbose, static_cast<Real>(p) / rq, static_cast<Real>(q - p) / rq);
}
