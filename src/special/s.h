// S(x) = 2 zeta''(0) - zeta''(0,x) - zeta''(0,1-x), 0 < x < 1, from its
// power series at u = min(x, 1-x) with the built-in coefficient table.
//
// s may be called from many threads at once.  The table it reads is built
// on first use (and grown when more terms are asked for) under a lock, and
// only ever grows, so a call never reads an entry that is being written.
#pragma once

#include "precision/profile.h"

#include <cstdint>

// Makes sure the table of s holds n coefficients (announcing a build on
// standard output, and a request beyond the built-in table on standard
// error); returns the number of terms the caller may use.
unsigned long init(unsigned long n, int verbose);
// S(x) to bits binary digits.
Real s(int bits, int verbose, Real x);
// S(e/q) to bits binary digits, 0 < e < q, without rounding 1 - e/q.
Real s(int bits, int verbose, int64_t e, int64_t q);
// Builds the table that s needs at bits digits (and prints its set-up
// lines) before a parallel loop calls s, so that the lines come first.
void prepareS(int bits, int verbose);
// -(L^2 + 4 sum c_m u^m) over the even m < count, 0 < u <= 1/2, L = log u,
// with coefficients[m - 2] = c_m: the series that s sums, for any table.
Real evaluateSeries(const Real* coefficients, unsigned long count, Real u, Real L);
